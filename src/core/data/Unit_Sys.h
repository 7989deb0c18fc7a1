#pragma once
#include <cstdint>
#include <memory>

#include "core/data/Entity_Sys.h"
#include "core/settings/Unit_SettingField.h"
#include "core/settings/Unit_StatesField.h"

// The system record with its settings and state views.
class TSys : public TEntity_Sys {
 public:
  // The views save into this record's row; the record's own copies of
  // SettingText and StatesText are not refreshed by that.
  TSys();
  // Withdraws the settings from the adapters when they are the ones in force.
  ~TSys();
  TSys(const TSys&) = delete;
  TSys& operator=(const TSys&) = delete;

  // The board the panel activates at start; 1 after every load.
  std::int32_t LastActiveBoardID = 0;
  std::unique_ptr<TSettingField> FSetting;
  std::unique_ptr<TStatesField> FStates;

  // Reads the record (true when a row was there) and hands the settings and
  // state texts to their views in any case, so a missing row gives defaults.
  bool LoadFromDB_AndAssignToOther();

  // Each writes its one column where SysID = 1.
  bool SaveToDB_BoardSortText();
  bool SaveToDB_PublicPhrasesText();
  bool SaveToDB_QuickPhrasesText();
  bool SaveToDB_PublicImagesText();
  bool SaveToDB_PublicAttachmentsText();

  // Updates one text column of the system row.
  static bool SaveColumn(const std::string& AColumn, const std::string& AText);
};
