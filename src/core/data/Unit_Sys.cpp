/*
 * Loads the system record and writes its text columns back one at a time. The settings and states
 * views receive their texts on load and call SaveColumn themselves when they store, so their
 * changes bypass the SettingText and StatesText members. The other texts are members of the
 * record, which the caller changes first and then saves with the matching SaveToDB method.
 */
#include "core/data/Unit_Sys.h"

#include "core/data/Unit_EntityList.h"

namespace {
// The SysID that SaveColumn writes to; loading does not filter by it but takes the first row of
// t_Sys.
constexpr std::int32_t SystemRowID = 1;
}

TSys::TSys() : FSetting(std::make_unique<TSettingField>()), FStates(std::make_unique<TStatesField>()) {
  // The callback captures nothing, as SaveColumn is static, so it does not depend on the address
  // or lifetime of this TSys.
  FSetting->SetStore([](const std::string& AText) { return SaveColumn("SettingText", AText); });
  FStates->SetStore([](const std::string& AText) { return SaveColumn("StatesText", AText); });
}

TSys::~TSys() {
  // A tick after shutdown then finds no settings instead of freed ones.
  if (FindActiveSetting() == FSetting.get()) SetActiveSetting(nullptr);
}

bool TSys::LoadFromDB_AndAssignToOther() {
  LastActiveBoardID = 1;
  bool Loaded = false;
  if (TAnyDB* DB = ActiveAnyDB()) {
    const auto Set = DB->DoSelect_DataSet("select * from t_Sys");
    if (Set->Active() && !Set->Eof()) {
      ReadFromDataset(*Set);
      Loaded = true;
    }
  }
  // Runs after the read, so the views see the loaded texts, or whatever the members held before
  // when there was no row.
  FSetting->SetBlobText(SettingText);
  FStates->SetBlobText(StatesText);
  return Loaded;
}

// True also when the row does not exist, because an update that matches 0 rows counts as done.
bool TSys::SaveColumn(const std::string& AColumn, const std::string& AText) {
  return TEntityDB::UpdateColumn("t_Sys", AColumn, AText, "SysID", SystemRowID);
}

bool TSys::SaveToDB_BoardSortText() { return SaveColumn("BoardSortText", BoardSortText); }
bool TSys::SaveToDB_PublicPhrasesText() { return SaveColumn("PublicPhrasesText", PublicPhrasesText); }
bool TSys::SaveToDB_QuickPhrasesText() { return SaveColumn("QuickPhrasesText", QuickPhrasesText); }
bool TSys::SaveToDB_PublicImagesText() { return SaveColumn("PublicImagesText", PublicImagesText); }
bool TSys::SaveToDB_PublicAttachmentsText() { return SaveColumn("PublicAttachmentsText", PublicAttachmentsText); }
