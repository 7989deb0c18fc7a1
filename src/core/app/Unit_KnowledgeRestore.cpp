/*
 * Swaps a backup file in for the database that is open, then brings the in-memory lists and their
 * listener into line with it. The file work comes first: back up the current file, copy the backup
 * beside it, close, rename twice, open again. Memory is touched only after the new file has
 * opened, so each failure return leaves the lists as they were. Rows with team keys are left out
 * of the exchange.
 */
#include "core/app/Unit_KnowledgeRestore.h"

#include <filesystem>
#include <system_error>
#include <vector>

#include "core/app/Unit_App.h"
#include "core/app/Unit_StartUp.h"
#include "core/app/zVarMan.h"
#include "core/data/Unit_Board.h"
#include "core/data/Unit_DataGlobals.h"
#include "core/data/Unit_Folder.h"
#include "core/data/Unit_Knowledge.h"
#include "core/data/Unit_Sys.h"
#include "core/data/Unit_TeamKeys.h"
#include "core/db/zAnyDB_Firedac_Firebird.h"
#include "core/db/zAutoBackup.h"
#include "core/db/zDataFile.h"
#include "core/ui/Unit_KnowledgeChanges.h"
#include "core/util/xDateTime.h"
#include "core/util/xFile.h"

namespace fs = std::filesystem;

namespace {

// Serves both the restored file and the put-back one. Unlike the start-up's connect it makes no
// backup before the upgrade, because Restore has already dealt with the old file.
bool Reopen() {
  AnyDB->SetConnectionParams_Local_UTF8(App->fdbFilePath);
  if (!AnyDB->OpenConnection(false)) return false;
  TDataFile::Try_AlterDatabaseStructure_001(*AnyDB);
  return true;
}

}  // namespace

bool TKnowledgeRestore::Restore(const std::string& ABackupPath, const std::string& ABackupFolder,
                                bool ACurrentIsDamaged, TKnowledgeChanges& AChanges, std::string& AProblem) {
  const std::tm Now = TxDateTime::LocalNow();
  const fs::path Current = TxFile::PathFromUtf8(App->fdbFilePath);
  fs::path Part = Current, Old = Current;
  // The suffix is appended to the whole name, so kb.fdb gives kb.fdb.restore in the same folder.
  // The later swap is then a rename, not a second long copy.
  Part += ".restore";
  Old += ".before-restore";
  std::error_code Error;
  // An empty return from Make means no backup was written, and the restore stops while the
  // database is still open and in place.
  if (!ACurrentIsDamaged) {
    std::string Problem;
    if (TAutoBackup::Make(*AnyDB, App->fdbFilePath, ABackupFolder, TBackupKind::bkRestore, Now, Problem).empty()) {
      AProblem = "恢复之前没能先备份现在的数据库，什么也没有改变。#13#10" + Problem;
      return false;
    }
  }
  fs::copy_file(TxFile::PathFromUtf8(ABackupPath), Part, fs::copy_options::overwrite_existing, Error);
  if (Error) {
    fs::remove(Part, Error);
    AProblem = "不能读取备份文件：" + ABackupPath;
    return false;
  }

  AnyDB->CloseConnection();
  const fs::path Aside =
      ACurrentIsDamaged ? TxFile::PathFromUtf8(TStartUp::DamagedFileName(App->fdbFilePath, Now)) : Old;
  fs::rename(Current, Aside, Error);
  if (!Error) fs::rename(Part, Current, Error);
  // A failed rename skips Reopen, which would otherwise try whatever stands at the path.
  const bool Opened = !Error && Reopen();
  if (!Opened) {
    // The file that was open goes back into its place.
    AnyDB->CloseConnection();
    std::error_code Ignored;
    fs::remove(Part, Ignored);
    // With nothing at Aside there is nothing to put back, and Current must not be removed.
    if (fs::exists(Aside, Ignored)) {
      fs::remove(Current, Ignored);
      fs::rename(Aside, Current, Ignored);
    }
    Reopen();
    AProblem = "备份文件不能打开，数据库没有改变：" + ABackupPath;
    return false;
  }
  if (!ACurrentIsDamaged) fs::remove(Old, Error);

  // The agent's own knowledge in memory read anew, and told; the team's
  // rows are not in this file and stay.
  std::vector<std::int32_t> OldBoards;
  // The IDs are collected before the lists are emptied, since BoardRemoved needs them afterwards.
  for (const auto& B : BoardList->Items())
    if (!TTeamKeys::IsTeam(B->BoardID)) OldBoards.push_back(B->BoardID);
  std::erase_if(KnowledgeList->Items(), [](const auto& K) { return !TTeamKeys::IsTeam(K->KnowledgeID); });
  std::erase_if(FolderList->Items(), [](const auto& F) { return !TTeamKeys::IsTeam(F->FolderID); });
  std::erase_if(BoardList->Items(), [](const auto& B) { return !TTeamKeys::IsTeam(B->BoardID); });
  for (const std::int32_t ID : OldBoards) AChanges.BoardRemoved(ID);
  TStartUp::LoadAll();
  // The sort has to follow LoadAll, which reads the system record holding the board order last.
  BoardList->Sort_BySys();
  for (const auto& B : BoardList->Items())
    if (!TTeamKeys::IsTeam(B->BoardID)) AChanges.BoardPut(B->BoardID);
  for (const TListKind Kind : {TListKind::lkPublicPhrases, TListKind::lkPublicImages, TListKind::lkPublicAttachments,
                               TListKind::lkQuickPhrases})
    AChanges.ListSaved(Kind);
  AChanges.OrderChanged(0);
  TAutoBackup::Log(ABackupFolder, Now, "已用备份恢复数据库：" + ABackupPath);
  return true;
}
