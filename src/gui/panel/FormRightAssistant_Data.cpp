// The "数据" menu's replies in and out and its restore.
#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <atomic>
#include <memory>
#include <optional>
#include <utility>

#include "core/app/Unit_App.h"
#include "core/app/Unit_KnowledgeRestore.h"
#include "core/app/Unit_Procedure.h"
#include "core/app/zVarMan.h"
#include "core/data/Unit_Board.h"
#include "core/data/Unit_DataGlobals.h"
#include "core/db/zAutoBackup.h"
#include "core/db/zDataFile.h"
#include "core/platform/zPlatform.h"
#include "core/platform/zSystemServices.h"
#include "core/platform/zUserDialogs.h"
#include "core/transfer/Unit_ReplyExport.h"
#include "core/transfer/Unit_ReplyImport.h"
#include "core/util/xDateTime.h"
#include "gui/common/zOffGuiThread.h"
#include "gui/common/zQtText.h"
#include "gui/common/zWaitNote.h"
#include "gui/dialogs/DlgExportReplies_Unit.h"
#include "gui/dialogs/DlgImportReplies_Unit.h"
#include "gui/dialogs/DlgRestoreBackup_Unit.h"
#include "gui/panel/FormRightAssistant_Unit.h"

namespace {

// A wait cursor while a file is read or written.
class TWaitCursor {
 public:
  TWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~TWaitCursor() { QApplication::restoreOverrideCursor(); }
  TWaitCursor(const TWaitCursor&) = delete;
  TWaitCursor& operator=(const TWaitCursor&) = delete;
};

// Pictures go where the picture chooser puts them; files of an export
// archive into "files" beside them.
TImportPlaces ImportPlaces() {
  const char Separator = App->DataPath.empty() ? '/' : App->DataPath.back();
  return {App->imagesFolderPath, App->DataPath + "files" + Separator};
}

}  // namespace

// The import command stays off while a file is read or written.
class TFormRightAssistant::TImportBusy {
 public:
  explicit TImportBusy(TFormRightAssistant& APanel)
      : FPanel(APanel), FCommand(APanel.findChild<QAction*>(QStringLiteral("MenuImportReplies"))) {
    FPanel.FImportRunning = true;
    if (FCommand != nullptr) FCommand->setEnabled(false);
  }
  ~TImportBusy() {
    FPanel.FImportRunning = false;
    if (FCommand != nullptr) FCommand->setEnabled(true);
  }
  TImportBusy(const TImportBusy&) = delete;
  TImportBusy& operator=(const TImportBusy&) = delete;

 private:
  TFormRightAssistant& FPanel;
  QAction* FCommand;
};

void TFormRightAssistant::Sub_ImportReplies() {
  // The window stays live while a file is read or written: one import at a time.
  if (FImportRunning) return;
  std::string Path;
  if (AskImportPath) {
    Path = AskImportPath();
  } else {
    Path = U(QFileDialog::getOpenFileName(this, QStringLiteral("导入回复"), Q(TPlatform::System().DesktopFolder()),
                                          QStringLiteral("回复表格 (*.xlsx *.csv *.zip);;所有文件 (*)")));
  }
  if (Path.empty()) return;
  struct TRead {
    bool Done = false;
    TImportSource Source;
    std::string Problem;
  };
  TRead Read;
  TImportPlan Plan;
  {
    TWaitCursor Wait;
    TImportBusy Busy(*this);
    // A large workbook takes a while: read apart, the plan (from the lists
    // in memory) here.
    std::optional<TRead> Got = RunOffGuiThread([Path] {
      TRead R;
      R.Done = TReplyImport::ReadFile(Path, R.Source, R.Problem);
      return R;
    });
    // The program is leaving: the read ends on its own, nothing is added.
    if (!Got) return;
    Read = std::move(*Got);
    if (Read.Done) Plan = TReplyImport::MakePlan(Read.Source, ImportPlaces());
  }
  std::string Problem = Read.Problem;
  if (!Problem.empty()) {
    TProcedure::MsgBox(Handle(), "不能导入这个文件：#13#10" + Path + "#13#10#13#10" + Problem, "导入回复",
                       MsgBoxFlag::IconStop);
    return;
  }
  if (!TDlgImportReplies_UI::Show(this, Plan)) return;

  // The backup and the write run apart on a connection of their own; the
  // panel waits meanwhile, so that the knowledge they build on stays as
  // it is, while the rest of the program goes on.
  struct TWrite {
    bool Done = false;
    TImportWritten Written;
    std::string Problem;
  };
  TWrite Write;
  TImportBasis Basis;
  if (TReplyImport::TakeBasis(Plan, Basis, Write.Problem)) {
    TWaitCursor Wait;
    TWaitNote Note(this, QStringLiteral("正在导入回复…"));
    TImportBusy Busy(*this);
    // Owned by the write too: it must never read a flag that is gone.
    const auto Stop = std::make_shared<std::atomic<bool>>(false);
    std::optional<TWrite> Got = RunOffGuiThread(
        [Stop, Plan = std::move(Plan), Basis = std::move(Basis), Places = ImportPlaces(), Fdb = App->fdbFilePath,
         Folder = BackupFolder, Now = TxDateTime::LocalNow()] {
          TWrite W;
          W.Done = TReplyImport::WriteApart(
              Fdb, Folder, Now, Plan, Basis, Places, [Stop] { return Stop->load(); }, W.Written, W.Problem);
          return W;
        },
        Stop.get());
    // The program is leaving: the write has stopped and left nothing.
    if (!Got) return;
    Write = std::move(*Got);
  }
  if (!Write.Done) {
    TProcedure::MsgBox(Handle(), "导入没有完成，回复没有改变。#13#10#13#10" + Write.Problem, "导入回复",
                       MsgBoxFlag::IconStop);
    return;
  }
  TImportResult Result;
  TReplyImport::Adopt(Write.Written, FChanges, Result);
  TProcedure::MsgBox(Handle(),
                     "导入完成：新建版块 " + std::to_string(Result.NewBoardIDs.size()) + " 个，新建文件夹 " +
                         std::to_string(Result.NewFolderIDs.size()) + " 个，添加回复 " +
                         std::to_string(Result.NewKnowledgeIDs.size()) + " 条。",
                     "导入回复", MsgBoxFlag::IconInformation);
}

void TFormRightAssistant::Sub_ExportReplies() {
  const TBoard* Current = BoardList != nullptr ? BoardList->Find_ByBoardID(FActiveBoardID) : nullptr;
  TDlgExportReplies_UI::TChoice Choice;
  if (!TDlgExportReplies_UI::Show(this, Current != nullptr ? Current->BoardName : std::string(),
                                  TPlatform::System().DesktopFolder(), Choice))
    return;
  TExportResult Result;
  std::string Problem;
  bool Done = false;
  {
    TWaitCursor Wait;
    Done = TReplyExport::Write(Choice.FilePath, Choice.Format, Choice.AllBoards ? 0 : FActiveBoardID, Result, Problem);
  }
  if (!Done) {
    TProcedure::MsgBox(Handle(), "导出失败：#13#10" + Choice.FilePath + "#13#10#13#10" + Problem, "导出回复",
                       MsgBoxFlag::IconStop);
    return;
  }
  std::string Text = "已导出 " + std::to_string(Result.Boards) + " 个版块、" + std::to_string(Result.Folders) +
                     " 个文件夹、" + std::to_string(Result.Replies) + " 条回复到#13#10" + Choice.FilePath;
  if (!Result.Missing.empty())
    Text += "#13#10#13#10有 " + std::to_string(Result.Missing.size()) +
            " 个图片或文件找不到，没有放进压缩包，例如：#13#10" + Result.Missing.front();
  TProcedure::MsgBox(Handle(), Text, "导出回复", MsgBoxFlag::IconInformation);
}

void TFormRightAssistant::Sub_RestoreDataFile() {
  const std::vector<TBackupEntry> Backups = TAutoBackup::List(BackupFolder);
  // Without a backup in the folder the steps by hand are all there is to say.
  if (Backups.empty()) {
    TProcedure::MsgBox(Handle(), TDataFile::RestoreInstructionsText(), "", MsgBoxFlag::IconInformation);
    return;
  }
  const std::string Chosen = TDlgRestoreBackup_UI::Show(this, Backups);
  if (Chosen.empty()) return;
  if (Sub_RestoreFrom(Chosen, false))
    TProcedure::MsgBox(Handle(), "已用备份恢复数据库：#13#10" + Chosen, "恢复数据文件", MsgBoxFlag::IconInformation);
}

bool TFormRightAssistant::Sub_RestoreFrom(const std::string& ABackupPath, bool ACurrentIsDamaged) {
  // Orders still held only by the trees are stored before the file goes.
  if (!ACurrentIsDamaged) SaveSortText_Folder();
  std::string Problem;
  bool Done = false;
  {
    TWaitCursor Wait;
    Done = TKnowledgeRestore::Restore(ABackupPath, BackupFolder, ACurrentIsDamaged, FChanges, Problem);
  }
  if (!Done) TProcedure::MsgBox(Handle(), Problem, "恢复数据文件", MsgBoxFlag::IconStop);
  return Done;
}
