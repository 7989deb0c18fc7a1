/*
 * Keeps replies in memory and in their table, with the same split as for folders: team keys go to
 * the team store, the rest to t_Knowledge. A reply stores just its folder, so its board is looked
 * up through the global FolderList whenever it is asked for; the folders must therefore be loaded
 * before anything here selects by board. New replies, typed or copied, pass through
 * InsertAndAppend, which writes the row and then hands the object to the global list.
 */
#include "core/data/Unit_Knowledge.h"

#include "core/data/Unit_AttachmentText.h"
#include "core/data/Unit_Board.h"
#include "core/data/Unit_DataGlobals.h"
#include "core/data/Unit_Folder.h"
#include "core/data/Unit_SortText.h"
#include "core/data/Unit_TeamKeys.h"
#include "core/data/Unit_TeamStore.h"

// Searches the folder list on every call, so moving a folder to another board moves its replies
// along without touching them.
std::int32_t TKnowledge::BoardID() const { return FolderList ? FolderList->GetBoardID_ByFolderID(FolderID) : 0; }

int TKnowledge::GetAttachmentCount() const { return AttachmentCount(AttachmentFilePath); }

std::string TKnowledge::MakeHintText_Files() const { return MakeAttachmentHintText(AttachmentFilePath); }

// A reply in a team folder is the team server's.
bool TKnowledge::DB_Insert() {
  // The folder's key decides, because KnowledgeID is not assigned until the insert has been made.
  if (TTeamKeys::IsTeam(FolderID)) return TeamInsert(*this, "T_KNOWLEDGE", "KnowledgeID", KnowledgeID);
  // The key member is left out here; DoInsert_ReturnNewNextID adds it with the new value.
  KnowledgeID = TEntityDB::InsertWithNewKey(*this, "t_Knowledge", "KnowledgeID", "all,-KnowledgeID");
  return KnowledgeID > 0;
}

bool TKnowledge::DB_Update() {
  if (TTeamKeys::IsTeam(KnowledgeID)) return TeamUpdate(*this, "T_KNOWLEDGE", "KnowledgeID", KnowledgeID);
  return TEntityDB::UpdateByKey(*this, "t_Knowledge", "KnowledgeID", KnowledgeID, "all,-KnowledgeID");
}

bool TKnowledge::DB_Delete() {
  if (TTeamKeys::IsTeam(KnowledgeID)) return TeamDelete("T_KNOWLEDGE", KnowledgeID);
  return TEntityDB::DeleteByKey("t_Knowledge", "KnowledgeID", KnowledgeID);
}

bool TKnowledgeList::LoadRecords_All() { return LoadRecords("select * from t_Knowledge order by KnowledgeID"); }

TKnowledge* TKnowledgeList::Find_ByKnowledgeID(std::int32_t AKnowledgeID) const {
  return FindFirst([&](const TKnowledge& K) { return K.KnowledgeID == AKnowledgeID; });
}

int TKnowledgeList::GetCount_ByBoardID(std::int32_t ABoardID) const {
  return static_cast<int>(PickKnowledgeList_ByBoardID(ABoardID).size());
}

// Costs one folder search per item. An item whose folder is gone reports board 0 and so matches no
// board with a key from 1 up.
std::vector<TKnowledge*> TKnowledgeList::PickKnowledgeList_ByBoardID(std::int32_t ABoardID) const {
  std::vector<TKnowledge*> Picked;
  for (const auto& K : FItems)
    if (K->BoardID() == ABoardID) Picked.push_back(K.get());
  return Picked;
}

// Unlike folders, replies keep their present order when AText is empty.
void TKnowledgeList::SortItems_ByText(const std::string& AText) {
  SortByText(FItems, AText, TSortTextVariant::stvKnowledge, [](const auto& K) { return K->KnowledgeID; });
}

void TKnowledgeList::SortItems_InOneBoard(std::int32_t ABoardID) {
  const TBoard* Board = BoardList ? BoardList->Find_ByBoardID(ABoardID) : nullptr;
  if (Board) SortItems_ByText(Board->KnowledgeSortText);
}

namespace {
// Takes ownership of the item. With no global list the item is freed on return, while its row
// stays in the table.
std::int32_t InsertAndAppend(std::unique_ptr<TKnowledge> AItem) {
  AItem->DB_Insert();
  // Must be read before the move below empties AItem.
  const std::int32_t Key = AItem->KnowledgeID;
  if (KnowledgeList) KnowledgeList->Add(std::move(AItem));
  return Key;
}
}  // namespace

std::int32_t TKnowledgeProccedue::DB_CreateOnePhrase(std::int32_t AFolderID, const std::string& APhraseText) {
  auto Item = std::make_unique<TKnowledge>();
  Item->FolderID = AFolderID;
  Item->SetContentTypeT(TKnowledgeContentType::ctPhrase);
  Item->Phrase = APhraseText;
  return InsertAndAppend(std::move(Item));
}

// KnowledgeID is not copied, as the copy gets its own key on insert. The source is only read, so a
// team reply can be copied into an own folder: the target folder's key alone decides where the row
// goes.
std::int32_t TKnowledgeProccedue::DB_CreateOne_CopyFrom(std::int32_t AFolderID, const TKnowledge& AKnowledge) {
  auto Item = std::make_unique<TKnowledge>();
  Item->FolderID = AFolderID;
  // Copied as the raw number, so a value outside TKnowledgeContentType survives unchanged.
  Item->ContentType = AKnowledge.ContentType;
  Item->Phrase = AKnowledge.Phrase;
  Item->AttachmentFilePath = AKnowledge.AttachmentFilePath;
  Item->ImageFilePath = AKnowledge.ImageFilePath;
  return InsertAndAppend(std::move(Item));
}
