/*
 * Takes the program through its start and its end on a simulated desktop: the order of the start
 * steps, low disk space, unusable or damaged databases, a second instance, saving on exit and the
 * detection timer. Answers to message boxes are scripted before Start, because the boxes come up
 * inside it. A test that starts the program twice calls Exit and then resets MainForm before the
 * second Start. Backups and marks are told apart by what the next start shows, such as the name of
 * the first board.
 */
#include <QDialog>
#include <QSystemTrayIcon>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <fstream>

#include <QTreeWidget>
#include <algorithm>
#include <functional>
#include "GuiFixture.h"
#include "core/app/Unit_App.h"
#include "core/app/Unit_Copyright.h"
#include "core/data/Unit_Board.h"
#include "core/data/Unit_DataGlobals.h"
#include "core/db/zAnyDB_Firedac_Firebird.h"
#include "core/db/zDataFile.h"
#include "core/detection/Unit_ChatAssistant.h"
#include "core/detection/Unit_ChatWindowDetector.h"
#include "core/detection/Unit_DetectionGlobals.h"
#include "core/settings/Unit_SettingField.h"
#include "core/util/xFile.h"
#include "gui/app/Unit_EntryPoint.h"
#include "gui/knowledge/FrameKnowledge_Unit.h"
#include "gui/panel/zBoardButtonGroup.h"
#include "support/DamagedFile.h"

namespace fs = std::filesystem;

using StartUpTest = TGuiFixture;

TEST_F(StartUpTest, FirstStartMakesTheDatabaseAndShowsTheFreePanelWithTheSampleBoards) {
  ASSERT_EQ(Start(), TStartUpResult::srRunning);
  EXPECT_TRUE(fs::exists(TxFile::PathFromUtf8(FdbPath())));
  EXPECT_TRUE(MainForm->IsCreateFinished());
  EXPECT_TRUE(TrayIcon()->isVisible());
  EXPECT_TRUE(DetectTimer()->isActive());
  // The main form itself stays hidden after a start; what the agent sees is the tray icon and the
  // panel.
  EXPECT_FALSE(MainForm->isVisible());
  ASSERT_NE(Panel(), nullptr);
  EXPECT_TRUE(Panel()->isVisible());
  EXPECT_TRUE(Panel()->IsManualShown());
  EXPECT_EQ(Find<TBoardButtonGroup>(Panel(), "ButtonGroup1")->Count(), 4);
  // The board's ID and its button's index are checked apart because they are not tied together:
  // after a drag, board 3 can stand at index 0.
  EXPECT_EQ(Panel()->ActiveBoardID(), 1);
  EXPECT_EQ(Find<TBoardButtonGroup>(Panel(), "ButtonGroup1")->ItemIndex(), 0);
  EXPECT_EQ(MainForm->windowTitle().toStdString(), Copyright->MakeMainFormTitle());
  EXPECT_TRUE(Dialogs.MessageBoxes().empty());
}

// Records each step the start asks of its windows, with what stands then:
// the database open ("db"), the boards loaded ("loaded").
struct TRecordingHost final : TStartUpHost {
  std::vector<std::string> Steps;
  // Reads the globals at the moment of the call, so one string holds both the step and the state
  // it met: "splash db" means connected with no boards yet. The null checks are needed because the
  // first steps come before the database is open.
  void Note(const char* AStep) {
    std::string Step = AStep;
    if (AnyDB != nullptr && AnyDB->IsConnected()) Step += " db";
    if (BoardList != nullptr && BoardList->Count() > 0) Step += " loaded";
    Steps.push_back(Step);
  }
  // The overrides create no windows and ignore what they are given, so Run goes through its whole
  // sequence with nothing but notes left behind.
  void CreatePanel() override { Note("panel"); }
  void PlaceMainForm() override { Note("place"); }
  void ShowSplash() override { Note("splash"); }
  void SetMainFormCaption(const std::string&) override { Note("caption"); }
  void StartUpdateCheck() override { Note("update"); }
  void FinishStartup() override { Note("finish"); }
};

TEST_F(StartUpTest, TheSplashShowsOnceTheDatabaseIsOpenAndTheUpdateCheckStartsAfterLoading) {
  TRecordingHost Host;
  // Run is called directly with the recording host in place of the fixture's Start, which would
  // bring the real windows.
  EXPECT_EQ(TStartUp::Run(VarMan, Options(), Host), TStartUpResult::srRunning);
  // The whole list is compared, so a step that is missing, doubled or out of place fails as well
  // as one that met the wrong state.
  EXPECT_EQ(Host.Steps, (std::vector<std::string>{"panel", "place", "splash db", "caption db loaded",
                                                  "update db loaded", "finish db loaded"}));
}

// Each case: free bytes by path prefix, then what the agent reads.
struct TDiskCase {
  std::uint64_t DataMegabytes;
  std::uint64_t HomeMegabytes;
  bool Runs;
  // Which folder the message names, home or data. It has a meaning only where Runs is false, since
  // a start that succeeds returns before it is read.
  bool NamesHome;
};

class LowDiskTest : public TGuiFixture, public ::testing::WithParamInterface<TDiskCase> {};

TEST_P(LowDiskTest, TooLittleSpaceEndsBeforeTheDatabaseIsTouched) {
  const TDiskCase& Case = GetParam();
  // Cleared first, so that only the two prefixes set below answer when free space is asked for.
  Desktop.FreeBytes.clear();
  // Megabytes become bytes here: 50 gives 50 * 1024 * 1024 = 52428800.
  Desktop.FreeBytes[ProgramFolder.FilePath("data")] = Case.DataMegabytes * 1024 * 1024;
  Desktop.FreeBytes[ProgramFolder.FilePath("home")] = Case.HomeMegabytes * 1024 * 1024;
  const TStartUpResult Result = Start();
  EXPECT_EQ(Result == TStartUpResult::srRunning, Case.Runs);
  if (Case.Runs) return;
  // The space check comes before the database is made, so a refused start leaves no file behind.
  EXPECT_FALSE(fs::exists(TxFile::PathFromUtf8(FdbPath())));
  ASSERT_EQ(Dialogs.MessageBoxes().size(), 1u);
  const TShownMessageBox& Box = Dialogs.MessageBoxes()[0];
  EXPECT_EQ(Box.Caption, "磁盘可用空间不足");
  EXPECT_EQ(Box.Flags, MsgBoxFlag::IconStop);
  // The message shows the data folder with a slash at its end and the home folder without one, so
  // the expected text has to differ in the same way.
  const std::string Place = Case.NamesHome ? ProgramFolder.FilePath("home") : ProgramFolder.FilePath("data") + "/";
  EXPECT_EQ(Box.Text, "【" + Place + "】可用空间小于100MB，软件无法运行，请删除一些无用文件以腾出磁盘空间。");
  // Both a panel that was not created and one that exists but is hidden are accepted here.
  EXPECT_FALSE(Panel() != nullptr && Panel()->isVisible());
  EXPECT_FALSE(TrayIcon()->isVisible());
}

// 50 against 5000 puts the shortage on one side at a time, and 99 and 150 lie on either side of
// the 100MB limit. With 99 on both, the message names the data folder, so that one is reported
// first.
INSTANTIATE_TEST_SUITE_P(Cases, LowDiskTest,
                         ::testing::Values(TDiskCase{50, 5000, false, false}, TDiskCase{5000, 50, false, true},
                                           TDiskCase{150, 150, true, false}, TDiskCase{99, 99, false, false}),
                         [](const ::testing::TestParamInfo<TDiskCase>& AInfo) {
                           // Builds names such as Data50MbHome5000Mb. They have to be unique and
                           // made of letters and digits for the test framework to accept them, so
                           // two cases must not share both figures.
                           return "Data" + std::to_string(AInfo.param.DataMegabytes) + "MbHome" +
                                  std::to_string(AInfo.param.HomeMegabytes) + "Mb";
                         });

TEST_F(StartUpTest, AFileThatIsNoDatabaseConnectionEndsWithTheConnectionMessage) {
  // A folder where the file should be: present, but nothing the engine opens.
  fs::create_directories(TxFile::PathFromUtf8(FdbPath()));
  EXPECT_EQ(Start(), TStartUpResult::srEnded);
  ASSERT_EQ(Dialogs.MessageBoxes().size(), 1u);
  // Told apart from a damaged file, which has a caption of its own and asks a question; here there
  // is nothing to answer and the start just ends.
  EXPECT_EQ(Dialogs.MessageBoxes()[0].Caption, "数据库连接失败");
  EXPECT_FALSE(TrayIcon()->isVisible());
}

class DamagedDatabaseTest : public TGuiFixture {
 protected:
  // Leaves a file of zero bytes where the database belongs. The folder is made first because
  // opening a stream does not create one, and the unnamed stream closes the file at the end of its
  // statement.
  void MakeDamagedFile() {
    fs::create_directories(TxFile::PathFromUtf8(ProgramFolder.FilePath("data")));
    std::ofstream(TxFile::PathFromUtf8(FdbPath())) << "";
  }
  // Finds the files set aside by the marker in their names and gives full paths, so a caller can
  // open them. The data folder has to exist, since the iterator throws otherwise, and the order of
  // the result is not fixed.
  std::vector<std::string> SetAside() const {
    std::vector<std::string> Names;
    for (const auto& Entry : fs::directory_iterator(TxFile::PathFromUtf8(ProgramFolder.FilePath("data"))))
      if (TxFile::PathToUtf8(Entry.path().filename()).find("_损坏_") != std::string::npos)
        Names.push_back(TxFile::PathToUtf8(Entry.path()));
    return Names;
  }
};

TEST_F(DamagedDatabaseTest, DecliningEndsAndKeepsTheFileWhereItWas) {
  MakeDamagedFile();
  Dialogs.ScriptAnswer(MsgBoxResult::No);
  EXPECT_EQ(Start(), TStartUpResult::srEnded);
  ASSERT_EQ(Dialogs.MessageBoxes().size(), 1u);
  EXPECT_EQ(Dialogs.MessageBoxes()[0].Caption, "数据库文件损坏");
  // Answering No must change nothing on disk: the file stays under its own name and no copy set
  // aside appears.
  EXPECT_TRUE(fs::exists(TxFile::PathFromUtf8(FdbPath())));
  EXPECT_TRUE(SetAside().empty());
}

TEST_F(DamagedDatabaseTest, ANewDatabaseStartsAndTheDamagedFileIsKeptAside) {
  MakeDamagedFile();
  Dialogs.ScriptAnswer(MsgBoxResult::Yes);
  ASSERT_EQ(Start(), TStartUpResult::srRunning);
  EXPECT_EQ(Find<TBoardButtonGroup>(Panel(), "ButtonGroup1")->Count(), 4);
  ASSERT_EQ(SetAside().size(), 1u);
  // Zero bytes shows that the file set aside is the damaged one itself, and not a copy of the new
  // database.
  EXPECT_EQ(fs::file_size(TxFile::PathFromUtf8(SetAside()[0])), 0u);
}

TEST_F(DamagedDatabaseTest, TheNewestBackupIsOfferedFirstAndRestored) {
  // A backup whose first board has a name of its own.
  ASSERT_EQ(Start(), TStartUpResult::srRunning);
  // The name serves as a marker: a new database would give board 1 its sample name, so finding
  // this one later shows that the backup was used.
  BoardList->Find_ByBoardID(1)->BoardName = "备份里的版块";
  ASSERT_TRUE(BoardList->Find_ByBoardID(1)->DB_Update());
  ASSERT_TRUE(TDataFile::BackupTo(*AnyDB, App->fdbFilePath, Options().BackupFolder + "备份_20260101-080000.fdb"));
  Exit();
  MainForm.reset();
  // This one is written last but carries the earlier date in its name. The box below must still
  // offer the 2026 file, so the choice cannot go by the time the files were written.
  std::ofstream(TxFile::PathFromUtf8(Options().BackupFolder + "备份_20250101-080000.fdb")) << "older";
  // Truncating empties the real database file. The program was ended above, so it no longer has
  // the file open.
  std::ofstream(TxFile::PathFromUtf8(FdbPath()), std::ios::trunc) << "";

  Dialogs.ScriptAnswer(MsgBoxResult::Yes);
  ASSERT_EQ(Start(), TStartUpResult::srRunning);
  ASSERT_EQ(Dialogs.MessageBoxes().size(), 1u);
  EXPECT_NE(Dialogs.MessageBoxes()[0].Text.find("备份_20260101-080000.fdb"), std::string::npos);
  EXPECT_EQ(BoardList->Find_ByBoardID(1)->BoardName, "备份里的版块");
  EXPECT_EQ(SetAside().size(), 1u);
}

// A run that crashed or lost its power leaves its mark beside the file; the
// next start has the file checked, in the checking program, before the
// engine opens it.
class UncleanEndTest : public DamagedDatabaseTest {
 protected:
  // The base SetUp comes first because the link is made inside the program folder. It puts the
  // checking program where the start will look for it.
  void SetUp() override {
    DamagedDatabaseTest::SetUp();
    fs::create_symlink(QUILLET_CHECK_DB, TxFile::PathFromUtf8(ProgramFolder.FilePath("quillet-check-db")));
  }
  // Only the mark's existence counts. Its path is derived from the database's path, so it belongs
  // to that one file.
  bool Marked() const { return fs::exists(TxFile::PathFromUtf8(TStartUp::RunningMarkPath(FdbPath()))); }
  // A first run, ended cleanly, and a backup of what it held.
  void RunOnceWithABackup() {
    // Afterwards the backup holds one name for board 1 and the database a later one, so the name
    // seen after another start tells which of the two was opened. The mark must exist while the
    // program runs and be gone once it has ended cleanly.
    ASSERT_EQ(Start(), TStartUpResult::srRunning);
    EXPECT_TRUE(Marked());
    BoardList->Find_ByBoardID(1)->BoardName = "备份里的版块";
    ASSERT_TRUE(BoardList->Find_ByBoardID(1)->DB_Update());
    ASSERT_TRUE(TDataFile::BackupTo(*AnyDB, App->fdbFilePath, Options().BackupFolder + "备份_20260101-080000.fdb"));
    BoardList->Find_ByBoardID(1)->BoardName = "后来改的名字";
    ASSERT_TRUE(BoardList->Find_ByBoardID(1)->DB_Update());
    Exit();
    MainForm.reset();
    EXPECT_FALSE(Marked());
  }
};

TEST_F(UncleanEndTest, AFileTheEngineFallsOverIsFoundBeforeItIsOpenedAndRestoredFromTheBackup) {
  RunOnceWithABackup();
  // The next run died with the file in this state: opening it here
  // would take this process down too.
  TStartUp::MarkRunning(FdbPath());
  // The mark is written by hand in place of a real crash. The index pages are scrambled so badly
  // that the checking program fails halfway through reading, which the message below reports.
  ASSERT_TRUE(ScramblePages(FdbPath(), IndexPageType));

  Dialogs.ScriptAnswer(MsgBoxResult::Yes);
  ASSERT_EQ(Start(), TStartUpResult::srRunning);
  ASSERT_EQ(Dialogs.MessageBoxes().size(), 1u);
  const TShownMessageBox& Box = Dialogs.MessageBoxes()[0];
  EXPECT_EQ(Box.Caption, "数据库文件损坏");
  EXPECT_NE(Box.Text.find("检查程序读文件读到一半就出错退出了"), std::string::npos) << Box.Text;
  EXPECT_NE(Box.Text.find("要用最新的备份恢复吗？"), std::string::npos) << Box.Text;
  // The name from the backup, not the later one, shows that the file was replaced and not opened
  // as it was.
  EXPECT_EQ(BoardList->Find_ByBoardID(1)->BoardName, "备份里的版块");
  EXPECT_EQ(SetAside().size(), 1u);
  // The restored database is in use now, so this run has a mark of its own.
  EXPECT_TRUE(Marked());
}

TEST_F(UncleanEndTest, OnlyAnUncleanEndDelaysTheStartWithACheck) {
  struct TCase {
    const char* Name;
    bool Unclean;
    bool Damage;
    int Answer;             // to the question, when one comes
    const char* Question;   // "": none
    const char* BoardName;  // nullptr: what the damaged page still gives
  };
  const std::vector<TCase> Cases = {
      // The check after the start finds it; this start opens it at once.
      {"clean end, damaged", false, true, 0, "", nullptr},
      {"unclean end, sound", true, false, 0, "", "后来改的名字"},
      // Kept as it is at the agent's word: the engine still opens it.
      {"unclean end, damaged, kept", true, true, MsgBoxResult::No, "数据库文件检查发现了损坏", nullptr},
      {"unclean end, damaged, a new database", true, true, MsgBoxResult::Yes, "数据库文件检查发现了损坏", "精品男装"},
  };
  RunOnceWithABackup();
  // Without a backup the question offers a new database, which is why answering Yes leads to the
  // sample name of board 1 and not to the backup's.
  fs::remove(TxFile::PathFromUtf8(Options().BackupFolder + "备份_20260101-080000.fdb"));
  const std::string Sound = ProgramFolder.FilePath("sound.fdb");
  // Copied once while the program is ended, then put back before each case, so the damage done in
  // one case does not reach the next.
  fs::copy_file(TxFile::PathFromUtf8(FdbPath()), TxFile::PathFromUtf8(Sound));
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    fs::copy_file(TxFile::PathFromUtf8(Sound), TxFile::PathFromUtf8(FdbPath()), fs::copy_options::overwrite_existing);
    if (Case.Damage) {
      // Damage of this kind leaves a file the engine still opens, which is why each case, even the
      // one that keeps the damaged file, expects a running program.
      ASSERT_TRUE(DamageDataPage(FdbPath()));
    }
    if (Case.Unclean) TStartUp::MarkRunning(FdbPath());
    Dialogs.Clear();
    // 0 means that no question is expected; an answer queued then would be left over unused.
    if (Case.Answer != 0) Dialogs.ScriptAnswer(Case.Answer);
    ASSERT_EQ(Start(), TStartUpResult::srRunning);
    // Question is a character pointer, so it is turned into a string to compare its text and not
    // its address.
    if (std::string(Case.Question).empty()) {
      EXPECT_TRUE(Dialogs.MessageBoxes().empty());
    } else {
      ASSERT_EQ(Dialogs.MessageBoxes().size(), 1u);
      EXPECT_NE(Dialogs.MessageBoxes()[0].Text.find(Case.Question), std::string::npos);
      EXPECT_NE(Dialogs.MessageBoxes()[0].Text.find("选“否”会继续使用这个文件。"), std::string::npos);
    }
    if (Case.BoardName != nullptr) {
      ASSERT_NE(BoardList->Find_ByBoardID(1), nullptr);
      EXPECT_EQ(BoardList->Find_ByBoardID(1)->BoardName, Case.BoardName);
    }
    // Files set aside are not removed between the cases, so the only case answered with Yes has to
    // stay last: a case after it would still find its file.
    EXPECT_EQ(SetAside().empty(), Case.Answer != MsgBoxResult::Yes);
    // A clean end takes the mark away, so the next case starts unmarked unless it asks for a mark
    // itself.
    Exit();
    MainForm.reset();
    EXPECT_FALSE(Marked());
  }
}

namespace {
// Entry options whose event loop only notes that it ran.
TEntryOptions EntryNotLooping(const TStartUpOptions& AStartUp, bool& ALoopRan) {
  TEntryOptions Entry;
  Entry.StartUp = AStartUp;
  // The flag is captured by reference, so the caller's variable has to outlive the options.
  // Returning 0 at once lets RunQuillet come back without a real event loop.
  Entry.RunEventLoop = [&ALoopRan] {
    ALoopRan = true;
    return 0;
  };
  return Entry;
}
}  // namespace

TEST_F(StartUpTest, ASecondStartEndsSilentlyWhileOneRuns) {
  // Takes the lock under the program's own name, as a running instance would. The result is kept
  // in a variable because letting go of it frees the lock again.
  const auto FirstInstance = Desktop.TryLockSingleInstance("vtm_Quillet_exe");
  ASSERT_NE(FirstInstance, nullptr);
  bool LoopRan = false;
  TEntryOptions Entry = EntryNotLooping(Options(), LoopRan);
  EXPECT_EQ(RunQuillet(Entry), 0);
  EXPECT_FALSE(LoopRan);
  EXPECT_EQ(FormRightAssistant, nullptr);
  EXPECT_TRUE(Dialogs.MessageBoxes().empty());
  EXPECT_FALSE(fs::exists(TxFile::PathFromUtf8(FdbPath())));
}

TEST_F(StartUpTest, AReplacerWithoutAUsableInstalledNameEndsAtOnce) {
  using V = std::vector<std::string>;
  // No argument, an unrelated one, an empty name, a name that climbs out of the folder and an
  // absolute path: none of them may be taken as the installed name.
  for (const V& Arguments :
       {V{}, V{"other"}, V{"MasterExeName="}, V{"MasterExeName=../quillet"}, V{"MasterExeName=/usr/bin/quillet"}}) {
    bool LoopRan = false;
    TEntryOptions Entry = EntryNotLooping(Options(), LoopRan);
    // The path of the executable, inside the update folder, is what makes this start a replacer.
    Entry.StartUp.Location.ExeFilePath = ProgramFolder.FilePath("_TempUpdate/_Main");
    Entry.Arguments = Arguments;
    EXPECT_EQ(RunQuillet(Entry), 0);
    EXPECT_FALSE(LoopRan);
    // The lock can still be taken, so the ended start has not kept it. The temporary result frees
    // it again at once, which the next round of the loop relies on.
    EXPECT_EQ(Desktop.TryLockSingleInstance("vtm_Quillet_exe") == nullptr, false);
    EXPECT_TRUE(Dialogs.MessageBoxes().empty());
  }
}

TEST_F(StartUpTest, ExitSavesThePanelsOrdersBeforeFreeingEveryGlobal) {
  ASSERT_EQ(Start(), TStartUpResult::srRunning);
  // The agent drags the third board's button to the front...
  auto* Buttons = Find<TBoardButtonGroup>(Panel(), "ButtonGroup1");
  // Button indexes start at 0: the third button is dropped on the first, which turns the order
  // 1,2,3,4 into 3,1,2,4.
  QTest::mousePress(Buttons, Qt::LeftButton, {}, Buttons->ButtonRect(2).center());
  QTest::mouseMove(Buttons, Buttons->ButtonRect(0).center());
  QTest::mouseRelease(Buttons, Qt::LeftButton, {}, Buttons->ButtonRect(0).center());
  // ...and moves the first board's last folder to the top of its tree.
  QTreeWidget* Tree = Find<QTreeWidget>(Panel()->ActiveFrame(), "tvMain");
  ASSERT_GE(Tree->topLevelItemCount(), 2);
  // The item has to be taken out before it can go in elsewhere. The count is read while the item
  // is still in the tree, so count - 1 is the last folder.
  Tree->insertTopLevelItem(0, Tree->takeTopLevelItem(Tree->topLevelItemCount() - 1));
  // Kept before Exit, because the frame that makes this text goes away with the panel.
  const std::string FolderOrder = Panel()->ActiveFrame()->MakeSortText_Folders();

  Exit();
  EXPECT_EQ(FormRightAssistant, nullptr);
  EXPECT_FALSE(DetectTimer()->isActive());
  // The cast to a plain pointer lets one loop check globals of unrelated types. The list is built
  // after Exit, so it copies the values they have by then.
  for (const void* Global :
       {static_cast<const void*>(Sys), static_cast<const void*>(BoardList), static_cast<const void*>(FolderList),
        static_cast<const void*>(KnowledgeList), static_cast<const void*>(AnyDB), static_cast<const void*>(App),
        static_cast<const void*>(DmDB), static_cast<const void*>(ChatAssistantList),
        static_cast<const void*>(Copyright)})
    EXPECT_EQ(Global, nullptr);
  EXPECT_EQ(RowsAfterExit("select BoardSortText from t_Sys"), std::vector<std::string>{"3,1,2,4"});
  EXPECT_EQ(RowsAfterExit("select FolderSortText from t_Board where BoardID = 1"),
            std::vector<std::string>{FolderOrder});
}

TEST_F(StartUpTest, StoredSettingsSwitchAnAdapterOffAndChooseTheSendKey) {
  ASSERT_EQ(Start(), TStartUpResult::srRunning);
  // Written straight into the table, past the settings the running program holds in memory. Only
  // the second start below reads them.
  AnyDB->AddInParam_Memo("SettingText",
                         "[QQ]\r\nIsUsed=0\r\nMessageKey=0\r\n\r\n[WeChat]\r\nIsUsed=1\r\nMessageKey=1\r\n");
  ASSERT_TRUE(AnyDB->DoUpdate("t_Sys", "SysID", TAnyVariant(1)));
  Exit();
  MainForm.reset();
  ASSERT_EQ(Start(), TStartUpResult::srRunning);

  const TWnd QQ = Desktop.AddWindow({.ClassName = "TXGuiFoundation",
                                     .Text = "客户甲",
                                     .Style = 0x960F0000u,
                                     .StyleEx = 0x00080300u,
                                     .NormalRect = {100, 50, 800, 550}});
  Desktop.SetForeground(QQ);
  // Calling the timer's slot directly runs one detection now, without waiting for the timer. QQ's
  // window is in front but its adapter is off, so no assistant is chosen.
  MainForm->tmrDetectChatWindowTimer();
  EXPECT_EQ(CurrentChatAssistant, nullptr);

  const TWnd WeChat =
      Desktop.AddWindow({.ClassName = "WeChatMainWndForPC", .Text = "微信", .NormalRect = {100, 50, 800, 550}});
  Desktop.SetForeground(WeChat);
  MainForm->tmrDetectChatWindowTimer();
  ASSERT_NE(CurrentChatAssistant, nullptr);
  // Emptied so that the keys found below come from this one send.
  Desktop.ClearActions();
  EXPECT_TRUE(CurrentChatAssistant->SendTextAndImage("好的", ""));
  const auto& Done = Desktop.Actions();
  // The stored key 1 stands for Enter, so Enter must go down, and the send must not press S.
  EXPECT_NE(std::find(Done.begin(), Done.end(), "down Enter"), Done.end());
  EXPECT_EQ(std::find(Done.begin(), Done.end(), "down S"), Done.end());

  // After exit the adapters read no freed settings: there are none.
  Exit();
  EXPECT_EQ(FindActiveSetting(), nullptr);
}

// Where the window system sends news, the timer only keeps a slow watch: the
// news of a new front window, and one of our dialogs opening or closing, run
// the detection within a poll's time.
TEST_F(StartUpTest, NewsOfTheWindowSystemAndOurDialogsRunTheDetectionSoon) {
  // Set before Start, so that the window system already reports changes when the detection begins.
  Desktop.ReportsWindowChanges = true;
  ASSERT_EQ(Start(), TStartUpResult::srRunning);
  ASSERT_TRUE(QTest::qWaitFor([&] { return DetectTimer()->interval() == TChatWindowDetector::SafetyTickMs; }, 2000));
  // The time left has to be longer than one poll here; otherwise the check after the news would
  // pass without the news having shortened anything.
  EXPECT_GT(DetectTimer()->remainingTime(), TChatWindowDetector::PollMs);

  const TWnd Chat = Desktop.AddWindow(WeChatChatWindow());
  Desktop.SetForeground(Chat);
  Desktop.Report();
  EXPECT_LE(DetectTimer()->remainingTime(), TChatWindowDetector::PollMs);
  ASSERT_TRUE(QTest::qWaitFor([&] { return CurrentChatAssistant != nullptr; }, 1000));
  EXPECT_TRUE(Panel()->isVisible());
  EXPECT_EQ(DetectTimer()->interval(), TChatWindowDetector::SafetyTickMs);

  // A local with the panel as its parent: it is destroyed at the end of the test body, before the
  // fixture takes the panel down, so it is not deleted twice.
  QDialog Dialog(Panel());
  const std::pair<const char*, std::function<void()>> Steps[] = {{"dialog opens", [&] { Dialog.show(); }},
                                                                 {"dialog closes", [&] { Dialog.hide(); }}};
  for (const auto& [Name, Step] : Steps) {
    SCOPED_TRACE(Name);
    Step();
    EXPECT_LE(DetectTimer()->remainingTime(), TChatWindowDetector::PollMs);
    // Waits until the timer is slow again, so that a short time left in the next step can only
    // come from that step.
    ASSERT_TRUE(QTest::qWaitFor([&] { return DetectTimer()->interval() == TChatWindowDetector::SafetyTickMs; }, 1000));
  }
}

TEST_F(StartUpTest, WithoutNewsTheDetectionPolls) {
  ASSERT_EQ(Start(), TStartUpResult::srRunning);
  ASSERT_TRUE(QTest::qWaitFor([&] { return DetectTimer()->interval() == TChatWindowDetector::PollMs; }, 1000));
  const TWnd Chat = Desktop.AddWindow(WeChatChatWindow());
  Desktop.SetForeground(Chat);
  // Nothing calls Report in this test, so the window can only be found by the timer's own regular
  // look.
  ASSERT_TRUE(QTest::qWaitFor([&] { return CurrentChatAssistant != nullptr; }, 1000));
}
