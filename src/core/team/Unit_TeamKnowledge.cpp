#include "core/team/Unit_TeamKnowledge.h"

#include <memory>
#include <stdexcept>

#include "core/data/Unit_Board.h"
#include "core/data/Unit_DataGlobals.h"
#include "core/data/Unit_Folder.h"
#include "core/data/Unit_Knowledge.h"
#include "core/team/Unit_TeamSchema.h"
#include "core/util/xStr.h"

namespace {

void SetMember(TKorBaseEntityInfo& AEntity, const std::string& AName, const TAnyVariant& AValue) {
  for (const TEntityClassInfo* Class = AEntity.GetEntityInfoClass(); Class != nullptr; Class = Class->Parent) {
    const TEntityMember* Member = Class->FindMember(AName);
    if (Member == nullptr) continue;
    try {
      Member->Set(AEntity, AValue);
    } catch (const std::runtime_error&) {
      Member->Clear(AEntity);
    }
    return;
  }
}

// The row's columns into the entity's members of the same name; a column
// the entity does not have is left out, one whose value does not convert
// leaves its member empty.
void Fill(TKorBaseEntityInfo& AEntity, const TTeamRow& ARow) {
  for (const auto& [Name, Value] : ARow.Fields) SetMember(AEntity, Name, Value);
  for (const TTeamSchema::TTable& Table : TTeamSchema::Tables)
    if (TxStr::SameText(Table.Name, ARow.Table)) SetMember(AEntity, Table.Key, TAnyVariant(ARow.Key));
}

// The row as an entity of AList, made when the list has none with its key.
template <class TList, class TEntity, class TFind>
void Put(TList& AList, const TTeamRow& ARow, TFind AFind) {
  TEntity* Entity = AFind(ARow.Key);
  if (Entity == nullptr) Entity = AList.Add(std::make_unique<TEntity>());
  Fill(*Entity, ARow);
}

void RemoveItem(std::int32_t AKey) {
  if (const TKnowledge* Item = KnowledgeList->Find_ByKnowledgeID(AKey)) KnowledgeList->Remove(Item);
}

void RemoveFolder(std::int32_t AKey) {
  std::vector<const TKnowledge*> Items;
  for (const auto& Item : KnowledgeList->Items())
    if (Item->FolderID == AKey) Items.push_back(Item.get());
  for (const TKnowledge* Item : Items) KnowledgeList->Remove(Item);
  if (const TFolder* Folder = FolderList->Find_ByFolderID(AKey)) FolderList->Remove(Folder);
}

void RemoveBoard(std::int32_t AKey) {
  for (const TFolder* Folder : FolderList->PickFolderList_ByBoardID(AKey)) RemoveFolder(Folder->FolderID);
  if (const TBoard* Board = BoardList->Find_ByBoardID(AKey)) BoardList->Remove(Board);
}

}  // namespace

TTeamChangeSet PutTeamRowsIntoLists(const TTeamChangeSet& AChanges) {
  TTeamChangeSet Taken;
  if (BoardList == nullptr || FolderList == nullptr || KnowledgeList == nullptr) return Taken;
  // Removed first, the deepest rows first; then put, boards before folders
  // before replies, so that each finds what it lies in.
  for (const char* Table : {"T_KNOWLEDGE", "T_FOLDER", "T_BOARD"}) {
    for (const auto& [Name, Key] : AChanges.Removed) {
      if (!TxStr::SameText(Name, Table)) continue;
      if (TxStr::SameText(Table, "T_KNOWLEDGE"))
        RemoveItem(Key);
      else if (TxStr::SameText(Table, "T_FOLDER"))
        RemoveFolder(Key);
      else
        RemoveBoard(Key);
      Taken.Removed.emplace_back(Name, Key);
    }
  }
  for (const char* Table : {"T_BOARD", "T_FOLDER", "T_KNOWLEDGE"}) {
    for (const TTeamRow& Row : AChanges.Put) {
      if (!TxStr::SameText(Row.Table, Table)) continue;
      if (TxStr::SameText(Table, "T_BOARD"))
        Put<TBoardList, TBoard>(*BoardList, Row, [](std::int32_t K) { return BoardList->Find_ByBoardID(K); });
      else if (TxStr::SameText(Table, "T_FOLDER"))
        Put<TFolderList, TFolder>(*FolderList, Row, [](std::int32_t K) { return FolderList->Find_ByFolderID(K); });
      else
        Put<TKnowledgeList, TKnowledge>(*KnowledgeList, Row,
                                        [](std::int32_t K) { return KnowledgeList->Find_ByKnowledgeID(K); });
      Taken.Put.push_back(Row);
    }
  }
  return Taken;
}
