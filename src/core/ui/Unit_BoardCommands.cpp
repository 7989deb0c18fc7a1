/*
 * Adds, renames, deletes and reorders boards for the panel. Each command first passes its
 * refusals, then asks the agent where a question is due, writes to the database, and announces the
 * change through FChanges last. Modify and SaveBoardOrder set the new value in memory before the
 * write and put the old one back if it fails; Add hands the board to BoardList only once it has an
 * identifier.
 */
#include "core/ui/Unit_BoardCommands.h"

#include "core/ui/Unit_KnowledgeCommands.h"

#include <memory>

#include "core/data/Unit_Board.h"
#include "core/data/Unit_DataGlobals.h"
#include "core/data/Unit_Folder.h"
#include "core/data/Unit_Knowledge.h"
#include "core/data/Unit_SortText.h"
#include "core/data/Unit_Sys.h"
#include "core/db/zAnyDB.h"
#include "core/platform/zUserDialogs.h"
#include "core/ui/Unit_KnowledgeCommands.h"
#include "core/util/xWin.h"

namespace {

// Replaces the first occurrence only and does not look at the inserted value again within the same
// call; a text without the placeholder comes back unchanged.
std::string Format(std::string AText, const std::string& APlaceholder, const std::string& AValue) {
  const auto At = AText.find(APlaceholder);
  if (At != std::string::npos) AText.replace(At, APlaceholder.size(), AValue);
  return AText;
}

void ReportDatabaseFailure(TWnd AOwner, const std::string& AWhat) {
  const TAnyDB* DB = ActiveAnyDB();
  const std::string Reason = DB != nullptr ? DB->LastExceptionMessage : std::string();
  TxWin::MsgBox(AOwner, AWhat + (Reason.empty() ? "" : "#13#10#13#10" + Reason), "数据库", MsgBoxFlag::IconStop);
}

}  // namespace

std::int32_t TBoardCommands::Add(TWnd AOwner, const TAskName& AAskName) {
  // Tested before the name is asked for, so the agent never types a name in vain: with 9 boards
  // the tenth is let through, with 10 the command stops.
  if (BoardList->Count() >= MaxBoardCount) {
    TxWin::MsgBox(AOwner, Format("软件最多支持%d个版块，不能再增加版块！", "%d", std::to_string(MaxBoardCount)),
                  "不能增加", MsgBoxFlag::IconStop);
    return 0;
  }
  std::string Name;
  if (!AAskName(Name)) return 0;
  auto Board = std::make_unique<TBoard>();
  Board->BoardName = Name;
  // An insert that reports success but leaves no positive identifier counts as a failure too. The
  // board still belongs to the unique_ptr here, so returning frees it.
  if (!Board->DB_Insert() || Board->BoardID <= 0) {
    ReportDatabaseFailure(AOwner, "版块没有保存到数据库。");
    return 0;
  }
  // Ownership passes to BoardList, and Board is empty afterwards; the identifier is therefore read
  // from what Add returns.
  const std::int32_t BoardID = BoardList->Add(std::move(Board))->BoardID;
  TBoardProcedure::DB_CreateDemos_1Folder_2Phrases(BoardID);
  FChanges.BoardPut(BoardID);
  return BoardID;
}

bool TBoardCommands::Modify(TWnd AOwner, std::int32_t ABoardID, const TAskName& AAskName) {
  // The identifier is tested first, so the team check is not asked about 0 or a negative one.
  if (ABoardID <= 0 || TKnowledgeCommands::RefusedForTeam(AOwner, {ABoardID})) return false;
  TBoard* Board = BoardList->Find_ByBoardID(ABoardID);
  if (Board == nullptr) return false;
  std::string Name = Board->BoardName;
  if (!AAskName(Name)) return false;
  // DB_Update takes no name, so the new one has to stand in the object before the call; OldName
  // brings it back on failure.
  const std::string OldName = Board->BoardName;
  Board->BoardName = Name;
  if (!Board->DB_Update()) {
    Board->BoardName = OldName;
    ReportDatabaseFailure(AOwner, "版块名称没有保存到数据库。");
    return false;
  }
  FChanges.BoardPut(ABoardID);
  return true;
}

bool TBoardCommands::Delete(TWnd AOwner, std::int32_t ABoardID, bool AAsk) {
  if (TKnowledgeCommands::RefusedForTeam(AOwner, {ABoardID})) return false;
  TBoard* Board = BoardList->Find_ByBoardID(ABoardID);
  if (Board == nullptr) return false;
  const int Count = KnowledgeList->GetCount_ByBoardID(ABoardID);
  if (Count > 0) {
    TxWin::MsgBox(
        AOwner,
        // The count first: a board name may hold "%d" itself.
        Format(Format("版块<%s>里面还有%d条回复短语，请先删除全部回复短语，再删除版块！", "%d", std::to_string(Count)),
               "%s", Board->BoardName),
        "不允许删除", MsgBoxFlag::IconStop);
    return false;
  }
  if (AAsk && TxWin::MsgBox(AOwner, Format("真的要删除版块<%s>吗？", "%s", Board->BoardName), "删除确认",
                            MsgBoxFlag::YesNo | MsgBoxFlag::IconQuestion) != MsgBoxResult::Yes)
    return false;
  // The identifiers are copied out beforehand, because the folder objects may be gone after the
  // deletion below.
  std::vector<std::int32_t> Folders;
  for (const TFolder* Folder : FolderList->PickFolderList_ByBoardID(ABoardID)) Folders.push_back(Folder->FolderID);
  // Folders go before their board, and the || leaves the board's row alone when the folders fail.
  // If folders 4 and 7 were noted and only 4 has left FolderList, only 4 is announced as removed.
  if (!FolderList->DB_DeleteFolders_ByBoardID(ABoardID) || !Board->DB_Delete()) {
    // The board stays, without the (empty) folders that are gone already.
    for (const std::int32_t FolderID : Folders)
      if (FolderList->Find_ByFolderID(FolderID) == nullptr) FChanges.FolderRemoved(FolderID);
    ReportDatabaseFailure(AOwner, "版块没有从数据库中删除。");
    return false;
  }
  BoardList->Remove(Board);
  FChanges.BoardRemoved(ABoardID);
  return true;
}

bool TBoardCommands::SaveBoardOrder(const std::vector<std::int32_t>& AButtonBoardIDs) {
  const std::string Text = MakeSortText(AButtonBoardIDs);
  // Nothing to store is no failure, so this returns true without a write or an announcement.
  if (Text.empty() || Sys == nullptr) return true;
  const std::string Old = Sys->BoardSortText;
  Sys->BoardSortText = Text;
  if (!Sys->SaveToDB_BoardSortText()) {
    Sys->BoardSortText = Old;
    return false;
  }
  FChanges.OrderChanged(0);
  return true;
}
