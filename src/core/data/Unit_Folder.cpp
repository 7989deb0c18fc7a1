/*
 * Keeps folders in step between the in-memory list and their table. Each write of a TFolder first
 * looks at a key: team keys go to the team store, all others to the local t_Folder table through
 * TEntityDB. TFolderList answers lookups by walking its items in order, and sorts them by the text
 * stored in the board record, which it finds through the global BoardList. Creating and deleting
 * change the table first and the list afterwards.
 */
#include "core/data/Unit_Folder.h"

#include "core/data/Unit_Board.h"
#include "core/data/Unit_DataGlobals.h"
#include "core/data/Unit_SortText.h"
#include "core/data/Unit_TeamKeys.h"
#include "core/data/Unit_TeamStore.h"
#include "core/util/xStr.h"

bool TFolder::DB_Insert() {
  // The board's key decides here, because a new folder has no key of its own yet; update and
  // delete can go by FolderID.
  if (TTeamKeys::IsTeam(BoardID)) return TeamInsert(*this, "T_FOLDER", "FolderID", FolderID);
  // "all" includes FolderID, but DoInsert_ReturnNewNextID drops that parameter and puts the new
  // key in its place.
  FolderID = TEntityDB::InsertWithNewKey(*this, "t_Folder", "FolderID", "all");
  return FolderID > 0;
}

bool TFolder::DB_Update() {
  if (TTeamKeys::IsTeam(FolderID)) return TeamUpdate(*this, "T_FOLDER", "FolderID", FolderID);
  return TEntityDB::UpdateByKey(*this, "t_Folder", "FolderID", FolderID, "all,-FolderID");
}

bool TFolder::DB_Delete() {
  if (TTeamKeys::IsTeam(FolderID)) return TeamDelete("T_FOLDER", FolderID);
  return TEntityDB::DeleteByKey("t_Folder", "FolderID", FolderID);
}

bool TFolderList::LoadRecords_All() { return LoadRecords("select * from t_Folder order by FolderID"); }

TFolder* TFolderList::Find_ByFolderID(std::int32_t AFolderID) const {
  return FindFirst([&](const TFolder& F) { return F.FolderID == AFolderID; });
}

// The first match in list order wins when a board has two folders of the same name.
TFolder* TFolderList::Find_ByFolderName(std::int32_t ABoardID, const std::string& AFolderName) const {
  return FindFirst(
      [&](const TFolder& F) { return F.BoardID == ABoardID && TxStr::SameText(F.FolderName, AFolderName); });
}

// Returns 0 for an unknown folder, which is no valid board key, as keys count up from 1.
std::int32_t TFolderList::GetBoardID_ByFolderID(std::int32_t AFolderID) const {
  const TFolder* Folder = Find_ByFolderID(AFolderID);
  return Folder ? Folder->BoardID : 0;
}

std::vector<TFolder*> TFolderList::PickFolderList_ByBoardID(std::int32_t ABoardID) const {
  std::vector<TFolder*> Picked;
  for (const auto& F : FItems)
    if (F->BoardID == ABoardID) Picked.push_back(F.get());
  return Picked;
}

void TFolderList::SortItems_ByText(const std::string& AText) {
  SortByText(FItems, AText, TSortTextVariant::stvFolders, [](const auto& F) { return F->FolderID; });
}

void TFolderList::SortItems_InOneBoard(std::int32_t ABoardID) {
  // BoardList may be null before start-up has created it or after shutdown; the list then keeps
  // its order.
  const TBoard* Board = BoardList ? BoardList->Find_ByBoardID(ABoardID) : nullptr;
  if (Board) SortItems_ByText(Board->FolderSortText);
}

bool TFolderList::DB_DeleteFolders_ByBoardID(std::int32_t ABoardID) {
  bool All = true;
  // Collected first: removing while walking would skip a neighbour.
  for (TFolder* Folder : PickFolderList_ByBoardID(ABoardID)) {
    // A folder whose row stays keeps its place in the list too.
    if (Folder->DB_Delete())
      Remove(Folder);
    else
      All = false;
  }
  return All;
}

std::int32_t TFolderProcedure::DB_CreateFolder(std::int32_t ABoardID, const std::string& AFolderName) {
  auto Folder = std::make_unique<TFolder>();
  Folder->BoardID = ABoardID;
  Folder->FolderName = AFolderName;
  Folder->DB_Insert();
  // Read before the move below, which leaves Folder empty.
  const std::int32_t Key = Folder->FolderID;
  if (FolderList) FolderList->Add(std::move(Folder));
  return Key;
}
