// The "数据" menu: replies in with their preview, out to a file, the
// backups the restore offers, and the check after the start.
#include <QAction>
#include <QApplication>
#include <QEventLoop>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTimer>
#include <QTreeWidget>
#include <filesystem>
#include <fstream>

#include "GuiFixture.h"
#include "core/app/Unit_App.h"
#include "core/app/zVarMan.h"
#include "core/data/Unit_Board.h"
#include "core/data/Unit_DataGlobals.h"
#include "core/data/Unit_Folder.h"
#include "core/data/Unit_Knowledge.h"
#include "core/db/zAnyDB_Firedac_Firebird.h"
#include "core/db/zAutoBackup.h"
#include "core/util/xFile.h"
#include "gui/common/zQtText.h"
#include "gui/dialogs/DlgImportReplies_Unit.h"
#include "gui/knowledge/FrameKnowledge_Unit.h"
#include "gui/panel/zBoardButtonGroup.h"

namespace fs = std::filesystem;

namespace {

// Adds to the GUI fixture a folder for input files and readers of what an import leaves behind.
// Each test calls Start() itself, since one of them has to prepare the program folder before the
// program runs.
class RepliesIoTest : public TGuiFixture {
 protected:
  std::string WriteInput(const std::string& AName, const std::string& AText) { return Inputs.WriteFile(AName, AText); }
  int Buttons() const { return Find<TBoardButtonGroup>(Panel(), "ButtonGroup1")->Count(); }
  // The path goes through a filesystem path and back to UTF-8, so the Chinese suffix of a name can
  // be compared with a literal. The order is the one List() gives; the tests read the newest
  // backup at index 0.
  std::vector<std::string> BackupNames() const {
    std::vector<std::string> Names;
    for (const TBackupEntry& E : TAutoBackup::List(Options().BackupFolder))
      Names.push_back(TxFile::PathToUtf8(TxFile::PathFromUtf8(E.Path).filename()));
    return Names;
  }
  // The import chosen from inside an event loop, as the program's own runs
  // below every command; then the wait for the program's end.
  void ImportAndWaitForTheEnd() {
    QEventLoop Program;
    // The zero timer only queues the command, so it runs once exec() has begun. quit() follows
    // after Choose() has returned, so the loop lives as long as the command does.
    QTimer::singleShot(0, [&] {
      Choose(Panel(), "MenuImportReplies");
      Program.quit();
    });
    Program.exec();
    // At most 1000 waits of 10 ms, about ten seconds. The loop gives up silently, so callers still
    // check that Panel() is null.
    for (int I = 0; I < 1000 && Panel() != nullptr; ++I) QTest::qWait(10);
  }
  TTempDir Inputs;
};

// std::tm counts years from 1900 and months from 0: At(2026, 3, 2, 9) gives tm_year 126 and tm_mon
// 2. Minutes and seconds stay zero, which is why the restore list is expected to show 09:00:00.
std::tm At(int AYear, int AMonth, int ADay, int AHour) {
  std::tm T{};
  T.tm_year = AYear - 1900;
  T.tm_mon = AMonth - 1;
  T.tm_mday = ADay;
  T.tm_hour = AHour;
  return T;
}

}  // namespace

TEST_F(RepliesIoTest, ThePreviewCountsAndTheImportAddsEverything) {
  ASSERT_EQ(Start(), TStartUpResult::srRunning);
  // The picture lies beside the CSV file because the reply names it by a relative path. Its bytes
  // are no real image; the test needs only a file that exists.
  Inputs.WriteFile("pics/hello.png", "picture");
  const std::string File = WriteInput("replies.csv",
                                      "版块,文件夹,回复,图片\r\n"
                                      "精品男装,常用回复,欢迎再来,\r\n"
                                      "售后,退换,\"七天无理由退换，\r\n运费自理\",pics/hello.png\r\n"
                                      ",,,\r\n"
                                      "售后,退换,看不到的图,pics/missing.png\r\n");
  // The import command asks this hook for its file, so no file chooser has to be driven.
  Panel()->AskImportPath = [File] { return File; };
  QString Source, Counts;
  std::vector<QString> Plan, Skipped;
  // Set before the command is chosen, because the preview opens and closes inside Choose(). The
  // handler copies the texts while the dialog exists and has to close it, or Choose() would not
  // return.
  WhenDialogOpens([&](QWidget* ADialog) {
    ASSERT_NE(qobject_cast<TDlgImportReplies*>(ADialog), nullptr);
    Source = Find<QLabel>(ADialog, "lblSource")->text();
    Counts = Find<QLabel>(ADialog, "lblCounts")->text();
    auto* Tree = Find<QTreeWidget>(ADialog, "tvPlan");
    for (int I = 0; I < Tree->topLevelItemCount(); ++I) {
      QTreeWidgetItem* Board = Tree->topLevelItem(I);
      // Boards and folders are flattened to name/state/count, the folders indented by two spaces.
      // Comparing the flat list thus checks the nesting and the order as well.
      Plan.push_back(Board->text(0) + "/" + Board->text(1) + "/" + Board->text(2));
      for (int J = 0; J < Board->childCount(); ++J)
        Plan.push_back("  " + Board->child(J)->text(0) + "/" + Board->child(J)->text(1) + "/" +
                       Board->child(J)->text(2));
    }
    auto* List = Find<QTreeWidget>(ADialog, "lvSkipped");
    for (int I = 0; I < List->topLevelItemCount(); ++I)
      Skipped.push_back(List->topLevelItem(I)->text(0) + ":" + List->topLevelItem(I)->text(1));
    ClickOn(ADialog, "btnOK");
  });
  Choose(Panel(), "MenuImportReplies");

  EXPECT_EQ(Source, QStringLiteral("来源：CSV文件（UTF-8编码），第1行是标题行"));
  EXPECT_EQ(Counts, QStringLiteral("新建版块 1 个，使用已有版块 1 个；新建文件夹 1 个，使用已有文件夹 1 个；"
                                   "添加回复 2 条（图片 1 张）；跳过 2 行。"));
  EXPECT_EQ(Plan, (std::vector<QString>{QStringLiteral("精品男装/已有/1"), QStringLiteral("  常用回复/已有/1"),
                                        QStringLiteral("售后/新建/1"), QStringLiteral("  退换/新建/1")}));
  EXPECT_EQ(Skipped,
            (std::vector<QString>{QStringLiteral("5:空行"), QStringLiteral("6:图片文件不存在：pics/missing.png")}));
  // Added: the board's button, the reply in memory with its copied picture.
  EXPECT_EQ(Buttons(), 5);
  // The new board follows boards 1 to 4, so its folder is looked up under board 5.
  const TFolder* Folder = FolderList->Find_ByFolderName(5, "退换");
  ASSERT_NE(Folder, nullptr);
  // The reply is found by its folder, which holds just one: the row with the missing picture was
  // left out.
  const TKnowledge* Reply = nullptr;
  for (const auto& K : KnowledgeList->Items())
    if (K->FolderID == Folder->FolderID) Reply = K.get();
  ASSERT_NE(Reply, nullptr);
  EXPECT_EQ(Reply->Phrase, "七天无理由退换，\r\n运费自理");
  // The path must point into the program's own images folder, so the reply does not depend on the
  // input folder after the import.
  EXPECT_EQ(Reply->ImageFilePath, App->imagesFolderPath + "hello.png");
  EXPECT_TRUE(TxFile::FileExists(Reply->ImageFilePath));
  // A confirmed import makes one backup first. The count is asserted because the next line reads
  // element 0.
  ASSERT_EQ(BackupNames().size(), 1u);
  EXPECT_NE(BackupNames()[0].find("_导入前.fdb"), std::string::npos);
  ASSERT_FALSE(MessageTexts().empty());
  EXPECT_EQ(MessageTexts().back(), "导入完成：新建版块 1 个，新建文件夹 1 个，添加回复 2 条。");
}

TEST_F(RepliesIoTest, CancellingThePreviewAddsNothing) {
  ASSERT_EQ(Start(), TStartUpResult::srRunning);
  const std::string File = WriteInput("replies.csv", "版块,文件夹,回复\n售后,退换,x\n");
  Panel()->AskImportPath = [File] { return File; };
  bool Shown = false;
  WhenDialogOpens([&Shown](QWidget* ADialog) {
    // Recorded as a flag, so the test also fails if the command never opened the preview; the
    // unchanged counts alone would not show that.
    Shown = qobject_cast<TDlgImportReplies*>(ADialog) != nullptr;
    ClickOn(ADialog, "btnCancel");
  });
  Choose(Panel(), "MenuImportReplies");
  EXPECT_TRUE(Shown);
  EXPECT_EQ(Buttons(), 4);
  // 37 replies and four boards are the starting data that the other tests count from too.
  EXPECT_EQ(KnowledgeList->Count(), 37u);
  // No backup either: it is made only once the import is confirmed, not when the preview opens.
  EXPECT_TRUE(BackupNames().empty());
}

TEST_F(RepliesIoTest, AFileThatCannotBeReadIsToldAndNothingOpens) {
  ASSERT_EQ(Start(), TStartUpResult::srRunning);
  // Plain text under a workbook's extension, so opening it as a workbook has to fail.
  const std::string File = WriteInput("replies.xlsx", "not a workbook");
  Panel()->AskImportPath = [File] { return File; };
  Choose(Panel(), "MenuImportReplies");
  // Exactly one message, and no dialog handler is set, because no preview is expected.
  ASSERT_EQ(MessageTexts().size(), 1u);
  EXPECT_NE(MessageTexts()[0].find("不能导入这个文件"), std::string::npos);
}

// Replies enough that reading them outlasts many passes of the event loop.
std::string LargeCsv() {
  std::string Text = "版块,文件夹,回复\r\n";
  // Each reply carries its number, so no two rows are alike and the preview can count all 200000.
  for (int I = 0; I < 200000; ++I) Text += "售后,退换,大批量的回复第" + std::to_string(I) + "条\r\n";
  return Text;
}

// The command must read without blocking the window. A timer started from the file hook looks at
// the program during the read, and the final count shows that the read still finished whole.
TEST_F(RepliesIoTest, TheWindowGoesOnWhileAFileIsReadAndTheImportWaitsForIt) {
  ASSERT_EQ(Start(), TStartUpResult::srRunning);
  const std::string File = WriteInput("large.csv", LargeCsv());
  auto* Command = Panel()->findChild<QAction*>(QStringLiteral("MenuImportReplies"));
  int Asked = 0;
  // Each flag starts at the value that fails the test, so a timer that never runs cannot pass for
  // a good result.
  bool Served = false, DialogWasOpen = true, CommandWasEnabled = true;
  Panel()->AskImportPath = [&] {
    ++Asked;
    // Runs at the first pass of the event loop after the read began.
    QTimer::singleShot(0, [&] {
      Served = true;
      // This tells the two event loops apart. Had the read blocked, the timer would first run
      // under the preview and find a modal dialog.
      DialogWasOpen = QApplication::activeModalWidget() != nullptr;
      CommandWasEnabled = Command->isEnabled();
      // A second import while the first reads (not over a preview: that
      // one would wait for an answer no one gives).
      if (!DialogWasOpen) Command->trigger();
    });
    return File;
  };
  QString Counts;
  WhenDialogOpens([&](QWidget* ADialog) {
    Counts = Find<QLabel>(ADialog, "lblCounts")->text();
    ClickOn(ADialog, "btnCancel");
  });
  Choose(Panel(), "MenuImportReplies");
  EXPECT_TRUE(Served);
  EXPECT_FALSE(DialogWasOpen);
  EXPECT_FALSE(CommandWasEnabled);
  // An import begins by asking for a file, so one call of the hook means the second trigger
  // started nothing.
  EXPECT_EQ(Asked, 1);
  EXPECT_TRUE(Command->isEnabled());
  EXPECT_NE(Counts.indexOf(QStringLiteral("添加回复 200000 条")), -1) << Counts.toStdString();
}

// The exit arrives in the middle of the read. No handler is set for a preview, so the import has
// to end without opening one.
TEST_F(RepliesIoTest, AnExitWhileAFileIsReadEndsTheProgramOnceTheReadIsOver) {
  ASSERT_EQ(Start(), TStartUpResult::srRunning);
  const std::string File = WriteInput("large.csv", LargeCsv());
  Panel()->AskImportPath = [&] {
    // Queued rather than called, so the hook returns its file first and the exit falls into the
    // read.
    QTimer::singleShot(0, [this] { Exit(); });
    return File;
  };
  ImportAndWaitForTheEnd();
  EXPECT_EQ(Panel(), nullptr);
  EXPECT_TRUE(BackupNames().empty());
  // Read from the database after the exit: still the starting 37 replies.
  EXPECT_EQ(RowsAfterExit("select count(*) from t_Knowledge"), (std::vector<std::string>{"37"}));
}

// Replies for a new folder of the first board, enough that writing them
// outlasts many passes of the event loop.
std::string ManyRepliesForANewFolder(int ACount) {
  std::string Text = "版块,文件夹,回复\r\n";
  // The board is one of the starting data and only the folder is new, which is why the closing
  // message counts 0 boards and 1 folder.
  for (int I = 0; I < ACount; ++I) Text += "精品男装,批量,批量的回复第" + std::to_string(I) + "条\r\n";
  return Text;
}

// While the import writes, a note blocks the panel but the event loop keeps turning. A timer takes
// one look at that state, and the checks after Choose() compare it with the state once the write
// is over.
TEST_F(RepliesIoTest, ThePanelWaitsWhileTheImportWritesTheRestGoesOnAndTheTreeFollowsAfter) {
  ASSERT_EQ(Start(), TStartUpResult::srRunning);
  constexpr int Count = 20000;
  const std::string File = WriteInput("many.csv", ManyRepliesForANewFolder(Count));
  // On the screen, where the agent's clicks reach it.
  Panel()->ShowToCenterManual();
  // A widget has a window handle only once its native window exists, and the click below is sent
  // to that handle.
  ASSERT_NE(Panel()->windowHandle(), nullptr);
  auto* Command = Panel()->findChild<QAction*>(QStringLiteral("MenuImportReplies"));
  int Asked = 0;
  // A second import would be asked for a file and given none.
  Panel()->AskImportPath = [&] { return ++Asked == 1 ? File : std::string(); };
  WhenDialogOpens([](QWidget* ADialog) { ClickOn(ADialog, "btnOK"); });
  // What a timer of the program sees while the write runs.
  struct TSeen {
    // Counts the timer's passes with the note on the screen; only the first one fills the other
    // fields. Their defaults differ from the expected values, so a pass that never came is
    // noticed.
    int Ticks = 0;
    std::size_t Replies = 0;
    bool NoteIsModal = false;
    std::int32_t BoardAfterClick = 0;
    bool CommandEnabled = true;
  } Seen;
  QTimer Watch;
  QObject::connect(&Watch, &QTimer::timeout, [&] {
    // Looked up at every pass, because the note exists only for the duration of the write.
    auto* Note = Panel()->findChild<QWidget*>(QStringLiteral("dlgWait"));
    if (Note == nullptr || !Note->isVisible()) return;
    // The first pass sees 0 and goes on, later ones only count. Counting before the work also
    // keeps a nested pass out, should the click turn the event loop.
    if (Seen.Ticks++ > 0) return;
    // Memory still holds the old 37 replies here; the new ones come in after the write.
    Seen.Replies = KnowledgeList->Count();
    Seen.NoteIsModal = QApplication::activeModalWidget() == Note;
    Seen.CommandEnabled = Command->isEnabled();
    // The agent's click on another board goes nowhere, and a second import
    // is not begun.
    auto* Buttons = Find<TBoardButtonGroup>(Panel(), "ButtonGroup1");
    // Sent to the window and not to the button group, so it takes the way of a real click and a
    // modal dialog can block it. A click sent straight to the widget would get past the note.
    // ButtonRect(1) is the second button, so a click that got through would change the board.
    QTest::mouseClick(Panel()->windowHandle(), Qt::LeftButton, {},
                      Buttons->mapTo(Panel(), Buttons->ButtonRect(1).center()));
    Seen.BoardAfterClick = Panel()->ActiveBoardID();
    Command->trigger();
  });
  // Started before the command, since Choose() returns only after the write and the passes have to
  // come from the loop turned inside it.
  Watch.start(10);
  Choose(Panel(), "MenuImportReplies");
  Watch.stop();

  EXPECT_GT(Seen.Ticks, 0);
  EXPECT_EQ(Seen.Replies, 37u);
  EXPECT_TRUE(Seen.NoteIsModal);
  EXPECT_EQ(Seen.BoardAfterClick, 1);
  EXPECT_FALSE(Seen.CommandEnabled);
  EXPECT_EQ(Asked, 1);
  EXPECT_TRUE(Command->isEnabled());
  // The note has to be gone from the panel's children, not merely hidden.
  EXPECT_EQ(Panel()->findChild<QWidget*>(QStringLiteral("dlgWait")), nullptr);
  // Afterwards: memory, the tree of the board and the message.
  EXPECT_EQ(KnowledgeList->Count(), 37u + Count);
  const TFolder* Folder = FolderList->Find_ByFolderName(1, "批量");
  ASSERT_NE(Folder, nullptr);
  // The folder belongs to board 1, so its node can be found only if that board's frame is the
  // active one.
  ASSERT_EQ(Panel()->ActiveBoardID(), 1);
  const QTreeWidgetItem* Node = Panel()->ActiveFrame()->FindNode_ByFolderID(Folder->FolderID);
  ASSERT_NE(Node, nullptr);
  // Its replies and the splitter line under them.
  EXPECT_EQ(Node->childCount(), Count + 1);
  ASSERT_FALSE(MessageTexts().empty());
  EXPECT_EQ(MessageTexts().back(), "导入完成：新建版块 0 个，新建文件夹 1 个，添加回复 20000 条。");
}

TEST_F(RepliesIoTest, AnExitWhileTheImportWritesStopsItAndWaitsForItAddingNothing) {
  ASSERT_EQ(Start(), TStartUpResult::srRunning);
  const std::string File = WriteInput("large.csv", LargeCsv());
  Panel()->AskImportPath = [File] { return File; };
  WhenDialogOpens([](QWidget* ADialog) { ClickOn(ADialog, "btnOK"); });
  QTimer Watch;
  bool Writing = false;
  QObject::connect(&Watch, &QTimer::timeout, [&] {
    // The timer goes on after the program has ended, when Panel() is null.
    auto* Note = Panel() != nullptr ? Panel()->findChild<QWidget*>(QStringLiteral("dlgWait")) : nullptr;
    if (Writing || Note == nullptr || !Note->isVisible()) return;
    // Set before Exit(), so a pass that comes while the exit waits does not ask for it again.
    Writing = true;
    Exit();
  });
  Watch.start(10);
  ImportAndWaitForTheEnd();
  Watch.stop();
  EXPECT_TRUE(Writing);
  EXPECT_EQ(Panel(), nullptr);
  // The write ended before the program let the database go: no one else
  // is attached, and nothing was added.
  EXPECT_EQ(RowsAfterExit("select count(*) from mon$attachments where mon$system_flag = 0 "
                          "and mon$attachment_id <> current_connection"),
            (std::vector<std::string>{"0"}));
  EXPECT_EQ(RowsAfterExit("select count(*) from t_Knowledge"), (std::vector<std::string>{"37"}));
  // The import would have created a board too; four boards show that no part of it stayed.
  EXPECT_EQ(RowsAfterExit("select count(*) from t_Board"), (std::vector<std::string>{"4"}));
}

TEST_F(RepliesIoTest, ExportWritesTheChosenBoardsToTheChosenFile) {
  ASSERT_EQ(Start(), TStartUpResult::srRunning);
  const std::string Target = Inputs.FilePath("out/all");
  WhenDialogOpens([&](QWidget* ADialog) {
    ClickOn(ADialog, "rbAllBoards");
    ClickOn(ADialog, "rbZip");
    // Set after the format, because choosing a format rewrites the extension in this field.
    Find<QLineEdit>(ADialog, "edtFile")->setText(Q(Target + ".zip"));
    ClickOn(ADialog, "btnOK");
  });
  Choose(Panel(), "MenuExportReplies");
  EXPECT_TRUE(fs::exists(TxFile::PathFromUtf8(Target + ".zip")));
  ASSERT_EQ(MessageTexts().size(), 1u);
  EXPECT_EQ(MessageTexts()[0], "已导出 4 个版块、11 个文件夹、37 条回复到\r\n" + Target + ".zip");

  // The current board alone, as a workbook; the extension follows the format.
  WhenDialogOpens([&](QWidget* ADialog) {
    // A change of format is what adapts the extension. The workbook is therefore chosen, the .zip
    // name entered, and the format switched away and back, after which the field must end in
    // .xlsx.
    ClickOn(ADialog, "rbZip");
    ClickOn(ADialog, "rbXlsx");
    auto* Edit = Find<QLineEdit>(ADialog, "edtFile");
    Edit->setText(Q(Target + ".zip"));
    ClickOn(ADialog, "rbZip");
    ClickOn(ADialog, "rbXlsx");
    EXPECT_EQ(Edit->text(), Q(Target + ".xlsx"));
    ClickOn(ADialog, "btnOK");
  });
  Choose(Panel(), "MenuExportReplies");
  EXPECT_TRUE(fs::exists(TxFile::PathFromUtf8(Target + ".xlsx")));
  // No choice of boards was clicked this time, so the dialog's default, the current board, is what
  // gets exported.
  EXPECT_EQ(MessageTexts().back(), "已导出 1 个版块、3 个文件夹、16 条回复到\r\n" + Target + ".xlsx");
}

TEST_F(RepliesIoTest, RestoreListsTheBackupsWithTheirDatesAndPutsTheChosenOneInPlace) {
  ASSERT_EQ(Start(), TStartUpResult::srRunning);
  const std::string Folder = Options().BackupFolder;
  std::string Problem;
  // An older state: the first board with another name.
  BoardList->Find_ByBoardID(1)->BoardName = "旧的版块";
  ASSERT_TRUE(BoardList->Find_ByBoardID(1)->DB_Update());
  // Make() returns an empty text when it fails. The dates are passed in, so the rows of the list
  // are known beforehand.
  ASSERT_FALSE(
      TAutoBackup::Make(*AnyDB, App->fdbFilePath, Folder, TBackupKind::bkDaily, At(2026, 3, 2, 9), Problem).empty());
  BoardList->Find_ByBoardID(1)->BoardName = "新的版块";
  ASSERT_TRUE(BoardList->Find_ByBoardID(1)->DB_Update());
  ASSERT_FALSE(
      TAutoBackup::Make(*AnyDB, App->fdbFilePath, Folder, TBackupKind::bkImport, At(2026, 3, 5, 14), Problem).empty());

  std::vector<QString> Rows;
  WhenDialogOpens([&](QWidget* ADialog) {
    auto* List = Find<QTreeWidget>(ADialog, "lvBackups");
    for (int I = 0; I < List->topLevelItemCount(); ++I)
      Rows.push_back(List->topLevelItem(I)->text(0) + "|" + List->topLevelItem(I)->text(1));
    // Row 1 is the older daily backup, the one holding the old name; row 0 would bring back the
    // new one.
    List->setCurrentItem(List->topLevelItem(1));
    ClickOn(ADialog, "btnOK");
  });
  Choose(Panel(), "MenuRestoreDataFile");
  ASSERT_GE(Rows.size(), 2u);
  EXPECT_EQ(Rows, (std::vector<QString>{QStringLiteral("2026-03-05 14:00:00|导入前的自动备份"),
                                        QStringLiteral("2026-03-02 09:00:00|每日自动备份")}));
  // The board is looked up again rather than kept in a pointer, since the restore may replace the
  // objects in memory.
  EXPECT_EQ(BoardList->Find_ByBoardID(1)->BoardName, "旧的版块");
  EXPECT_EQ(Buttons(), 4);
  // The state before the restore was kept first.
  EXPECT_EQ(BackupNames().size(), 3u);
  EXPECT_NE(BackupNames()[0].find("_恢复前.fdb"), std::string::npos);
  // rfind() from position 0 tests only the beginning, leaving open what follows the colon.
  EXPECT_EQ(MessageTexts().back().rfind("已用备份恢复数据库：", 0), 0u);
}

TEST_F(RepliesIoTest, AfterTheStartTheFileIsCheckedAndTheDaysBackupMadeOnce) {
  // Set before Start(), as the check belongs to the start of the program.
  DatabaseCare = true;
  // The checking program beside the program's file, as installed.
  fs::create_symlink(QUILLET_CHECK_DB, TxFile::PathFromUtf8(ProgramFolder.FilePath("quillet-check-db")));
  ASSERT_EQ(Start(), TStartUpResult::srRunning);
  EXPECT_TRUE(Panel()->isVisible());
  // The panel is already visible while the check may still run, so its end is awaited for up to
  // about ten seconds.
  for (int I = 0; I < 1000 && !MainForm->DatabaseCareDone(); ++I) QTest::qWait(10);
  ASSERT_TRUE(MainForm->DatabaseCareDone());
  // A check without findings shows no message; its result is in the log alone.
  EXPECT_TRUE(MessageTexts().empty());
  ASSERT_EQ(BackupNames().size(), 1u);
  EXPECT_NE(BackupNames()[0].find("_每日.fdb"), std::string::npos);
  std::ifstream Log(TxFile::PathFromUtf8(Options().BackupFolder + TAutoBackup::LogFileName));
  // The extra parentheses around the first iterator keep the line from being parsed as a function
  // declaration.
  const std::string Text((std::istreambuf_iterator<char>(Log)), std::istreambuf_iterator<char>());
  EXPECT_NE(Text.find("数据库检查没有发现错误"), std::string::npos);
  EXPECT_NE(Text.find("每日自动备份"), std::string::npos);
}
