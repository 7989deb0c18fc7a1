/*
 * Stores boards and keeps their list in order. Updates and deletes go by the key: team boards to
 * the team store, others to the local database. The list is loaded by BoardID and gets the agent's
 * order only through a sort.
 */
#include "core/data/Unit_Board.h"

#include "core/data/Unit_DataGlobals.h"
#include "core/data/Unit_Folder.h"
#include "core/data/Unit_Knowledge.h"
#include "core/data/Unit_SortText.h"
#include "core/data/Unit_Sys.h"
#include "core/data/Unit_TeamKeys.h"
#include "core/data/Unit_TeamStore.h"

bool TBoard::DB_Insert() {
  // The new key is kept in BoardID, and a value of zero or less means the insert failed.
  BoardID = TEntityDB::InsertWithNewKey(*this, "t_Board", "BoardID", "all");
  return BoardID > 0;
}

bool TBoard::DB_Update() {
  if (TTeamKeys::IsTeam(BoardID)) return TeamUpdate(*this, "T_BOARD", "BoardID", BoardID);
  // The key column is left out of the written fields, as it only selects the row.
  return TEntityDB::UpdateByKey(*this, "t_Board", "BoardID", BoardID, "all,-BoardID");
}

bool TBoard::DB_Delete() {
  if (TTeamKeys::IsTeam(BoardID)) return TeamDelete("T_BOARD", BoardID);
  return TEntityDB::DeleteByKey("t_Board", "BoardID", BoardID);
}

bool TBoardList::LoadRecords_All() { return LoadRecords("select * from t_board order by BoardID"); }

TBoard* TBoardList::Find_ByBoardID(std::int32_t ABoardID) const {
  return FindFirst([&](const TBoard& B) { return B.BoardID == ABoardID; });
}

// Goes by the current list order, so a sort can change the answer; 0 means the list is empty.
std::int32_t TBoardList::FirstBoardID() const { return FItems.empty() ? 0 : FItems.front()->BoardID; }

void TBoardList::Sort_ByText(const std::string& AText) {
  SortByText(FItems, AText, TSortTextVariant::stvBoards, [](const auto& B) { return B->BoardID; });
}

void TBoardList::Sort_BySys() {
  // Without a system record the list keeps the order it has.
  if (Sys != nullptr) Sort_ByText(Sys->BoardSortText);
}

void TBoardProcedure::DB_CreateDemos_1Folder_2Phrases(std::int32_t ABoardID) {
  if (ABoardID <= 0) return;
  const std::int32_t FolderID = TFolderProcedure::DB_CreateFolder(ABoardID, "我的回复");
  // Without a folder the phrases would have no parent, so nothing more is created.
  if (FolderID <= 0) return;
  for (const char* Phrase : {"你好，有需要帮忙的吗？", "亲，江浙沪包邮，其它地方不包邮哦", "亲，我们可以发申通和圆通哦",
                             "亲，收到货后给个好评哦", "Hello, can i help you?"})
    TKnowledgeProccedue::DB_CreateOnePhrase(FolderID, Phrase);
}
