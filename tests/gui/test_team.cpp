// Team boards in the panel, against a private Firebird server: an agent
// sees them live and cannot change them; offline, the copy shows and says so.
#include <QApplication>
#include <QEventLoop>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <memory>
#include <optional>
#include <string>

#include "GuiFixture.h"
#include "core/app/Unit_App.h"
#include "core/app/zVarMan.h"
#include "core/data/Unit_DataGlobals.h"
#include "core/data/Unit_Knowledge.h"
#include "core/data/Unit_TeamStore.h"
#include "core/db/DmDB_Unit.h"
#include "core/platform/zUserDialogs.h"
#include "core/settings/Unit_SettingField.h"
#include "core/settings/Unit_SettingPart_Team.h"
#include "core/team/Unit_TeamAdmin.h"
#include "core/team/Unit_TeamPassword.h"
#include "core/team/Unit_TeamSchema.h"
#include "core/team/Unit_TeamWrite.h"
#include "gui/knowledge/FrameKnowledge_Unit.h"
#include "gui/panel/zBoardButtonGroup.h"
#include "gui/settings/FormSetting_Unit.h"
#include "support/FirebirdServer.h"

namespace {

// Gives each test its own server holding one board, one folder and one reply, with anna as an
// agent and lena as a lead. The Lead writer works outside the program, so what it saves reaches
// the program only through the server, as another person's change would.
class TeamBoardTest : public TGuiFixture {
 protected:
  void SetUp() override {
    // A skip in SetUp still runs TearDown, which then finds the writer and the connection unset;
    // resetting an empty pointer does nothing.
    if (!TFirebirdServer::Installed()) GTEST_SKIP() << "firebird3.0-server is not installed";
    Server = std::make_unique<TFirebirdServer>();
    ASSERT_TRUE(Server->Running()) << Server->Problem();
    TTeamAdmin Admin(Login("SYSDBA", Server->SysdbaPassword()));
    // These calls return an empty text when they succeed, so a failure prints its reason in the
    // comparison.
    ASSERT_EQ(Admin.Init(), "");
    // The last argument makes the difference between the accounts: false for an agent, who can
    // only read, and true for a lead. Both get the same password because StartAsAgent uses one for
    // either.
    ASSERT_EQ(Admin.AddUser("anna", "secret1", false), "");
    ASSERT_EQ(Admin.AddUser("lena", "secret1", true), "");
    LeadConnection = std::make_unique<TFbConnection>();
    Login("lena", "secret1", TTeamSchema::EditorRole).Apply(*LeadConnection);
    LeadConnection->Open();
    Lead = std::make_unique<TTeamWriter>(*LeadConnection, Login("lena", "secret1", TTeamSchema::EditorRole));
    // Each insert gives back the key of its new row, which the next one needs as its parent:
    // board, then folder, then reply.
    Board = Lead->Insert("T_BOARD", {{"BOARDNAME", "团队话术"}}).Key;
    Folder = Lead->Insert("T_FOLDER", {{"BOARDID", TAnyVariant(Board)}, {"FOLDERNAME", "发货"}}).Key;
    Reply = Lead->Insert("T_KNOWLEDGE", {{"FOLDERID", TAnyVariant(Folder)}, {"PHRASE", "三天内发货"}}).Key;
    // Whether a row belongs to the team can be told from its key alone, and the tests below rely
    // on that.
    ASSERT_TRUE(TTeamKeys::IsTeam(Reply));
  }
  void TearDown() override {
    // The program ends first, while the server is still up. The writer goes before the connection
    // it was built on.
    Exit();
    Lead.reset();
    LeadConnection.reset();
  }

  // Describes a login to the private server; nothing connects until it is used. Host and port come
  // from the running server, so Server has to be set before this is called.
  TTeamLogin Login(const std::string& AUser, const std::string& APassword, const std::string& ARole = "") const {
    TTeamLogin L;
    L.Host = Server->Host();
    L.Port = Server->Port();
    L.Database = Server->DatabasePath("team");
    L.User = AUser;
    L.Password = APassword;
    L.Role = ARole;
    return L;
  }

  // The program started as agent "anna" (or AUser) of the team server.
  void StartAsAgent(const char* AUser = "anna") {
    // A fatal failure here leaves only this helper. That is why the callers wrap it in
    // ASSERT_NO_FATAL_FAILURE, which ends the test as well.
    ASSERT_EQ(Start(), TStartUpResult::srRunning);
    TSettingPart_Team& Team = *ActiveSetting().Team;
    Team.Host = Server->Host();
    Team.Port = Server->Port();
    Team.Database = Server->DatabasePath("team");
    Team.User = AUser;
    // The password is stored as a token made with a key file in this program's data folder, so it
    // can only be made after the start has set that path.
    Team.PasswordToken = TTeamPassword(App->DataPath + TTeamPassword::KeyFileName, &Desktop).Protect("secret1");
    ASSERT_FALSE(Team.PasswordToken.empty());
    // Saved to the database so that a later start finds the team by itself. This start is past
    // that point, so the link is started by hand on the next line.
    ASSERT_TRUE(ActiveSetting().SaveToDB());
    MainForm->StartTeamLink();
  }

  TBoardButtonGroup* Buttons() const { return Find<TBoardButtonGroup>(Panel(), "ButtonGroup1"); }
  QString Status() const { return Find<QLabel>(Panel(), "lblTeamStatus")->text(); }
  // Runs the event loop while it waits, so that the program can take in what the server sends. It
  // returns as soon as the condition holds; 20 seconds is only the limit for a failure.
  bool WaitFor(const std::function<bool()>& ACondition) { return QTest::qWaitFor(ACondition, 20000); }

  // The team board chosen by a click on its button.
  TFrameKnowledge* ChooseTeamBoard() {
    // Gives null while the team board has no button yet, so a test waits for the board first and
    // then checks the result.
    const int Index = Panel()->Button_Find(Board);
    if (Index < 0) return nullptr;
    QTest::mouseClick(Buttons(), Qt::LeftButton, Qt::NoModifier, Buttons()->ButtonRect(Index).center());
    return Panel()->ActiveFrame();
  }
  // The pointer drags child AFromChild of folder AFromFolder onto child
  // AToChild of folder AToFolder, as the agent does.
  static void DragOnTree(TFrameKnowledge* AFrame, int AFromFolder, int AFromChild, int AToFolder, int AToChild) {
    // The folder indexes have to exist, because their items are used unchecked. A missing child
    // gives null, which the assertions below catch.
    auto* Tree = Find<QTreeWidget>(AFrame, "tvMain");
    QTreeWidgetItem* From = Tree->topLevelItem(AFromFolder)->child(AFromChild);
    QTreeWidgetItem* To = Tree->topLevelItem(AToFolder)->child(AToChild);
    ASSERT_NE(From, nullptr);
    ASSERT_NE(To, nullptr);
    QWidget* View = Tree->viewport();
    // Sends the events straight to the tree's viewport, where the item views take their mouse
    // input. Sending is synchronous, so whatever the drop leads to, a refusal included, has
    // happened when DragOnTree returns.
    const auto Mouse = [&](QEvent::Type AType, QTreeWidgetItem* ANode, Qt::MouseButton AButton,
                           Qt::MouseButtons AButtons, QPoint AOffset = {}) {
      const QPoint At = Tree->visualItemRect(ANode).center() + AOffset;
      QMouseEvent Event(AType, At, View->mapToGlobal(At), AButton, AButtons, Qt::NoModifier);
      QApplication::sendEvent(View, &Event);
    };
    Mouse(QEvent::MouseButtonPress, From, Qt::LeftButton, Qt::LeftButton);
    // A small move on the item itself comes first, with the button held, and then the move to the
    // target. A move names no button of its own and only reports the one held down, and the
    // release reports none held.
    Mouse(QEvent::MouseMove, From, Qt::NoButton, Qt::LeftButton, {0, 6});
    Mouse(QEvent::MouseMove, To, Qt::NoButton, Qt::LeftButton);
    Mouse(QEvent::MouseButtonRelease, To, Qt::LeftButton, Qt::NoButton);
  }
  // The replies' rows (the splitter row under a folder's replies has none).
  static std::vector<std::string> Phrases(const TFrameKnowledge* AFrame) {
    // Lists the texts in tree order, folder by folder, reading the tree afresh each time, so it
    // can be called repeatedly while waiting for a change.
    std::vector<std::string> Texts;
    const auto* Tree = Find<QTreeWidget>(AFrame, "tvMain");
    for (int F = 0; F < Tree->topLevelItemCount(); ++F)
      for (int I = 0; I < Tree->topLevelItem(F)->childCount(); ++I)
        if (!Tree->topLevelItem(F)->child(I)->text(0).isEmpty())
          Texts.push_back(Tree->topLevelItem(F)->child(I)->text(0).toStdString());
    return Texts;
  }

  // Members are destroyed in reverse order, so the writer goes before its connection and the
  // server goes last.
  std::unique_ptr<TFirebirdServer> Server;
  std::unique_ptr<TFbConnection> LeadConnection;
  std::unique_ptr<TTeamWriter> Lead;
  std::int32_t Board = 0, Folder = 0, Reply = 0;
};

TEST_F(TeamBoardTest, AnAgentSeesTheTeamBoardMarkedAndLiveAndItsEditingIsOff) {
  ASSERT_NO_FATAL_FAILURE(StartAsAgent());
  // On a timeout the status line is printed, which tells how far the link had got.
  ASSERT_TRUE(WaitFor([&] { return Panel()->Button_Find(Board) >= 0; })) << Status().toStdString();
  const int Index = Panel()->Button_Find(Board);
  EXPECT_TRUE(Buttons()->Buttons()[Index].Team);
  // Button 0 is one of the agent's own boards, so the mark must be on the team's button alone and
  // not on this one.
  EXPECT_FALSE(Buttons()->Buttons()[0].Team);
  ASSERT_TRUE(WaitFor([&] { return Status().startsWith(QStringLiteral("团队回复已同步 ")); }));
  EXPECT_TRUE(Find<QLabel>(Panel(), "lblTeamStatus")->isVisible());

  TFrameKnowledge* Frame = ChooseTeamBoard();
  ASSERT_NE(Frame, nullptr);
  EXPECT_EQ(Frame->BoardID(), Board);
  EXPECT_EQ(Phrases(Frame), (std::vector<std::string>{"三天内发货"}));
  for (const char* Name : {"ActionFolder_Add", "ActionFolder_Modify", "ActionFolder_Delete",
                           "ActionKnowledge_AddPhrase", "ActionKnowledge_Modify", "ActionKnowledge_Delete",
                           "ActionKnowledge_MoveToOtherBoard", "ActionNode_MoveUp", "ActionNode_MoveDown"}) {
    SCOPED_TRACE(Name);
    EXPECT_FALSE(Find<QAction>(Frame, Name)->isEnabled());
  }
  for (const char* Name : {"btnAdd", "btnModify", "btnDelete"})
    EXPECT_FALSE(Find<QToolButton>(Frame, Name)->isEnabled());
  // Sending and copying to an own board stay.
  EXPECT_TRUE(Find<QAction>(Frame, "ActionSendPhrase")->isEnabled());
  EXPECT_TRUE(Find<QAction>(Frame, "ActionKnowledge_CopyToOtherBoard")->isEnabled());

  // The lead saves a new reply: it shows without the agent doing anything.
  ASSERT_EQ(Lead->Insert("T_KNOWLEDGE", {{"FOLDERID", TAnyVariant(Folder)}, {"PHRASE", "已发顺丰"}}).Result,
            TTeamWriteResult::twDone);
  // The same frame is read again without choosing the board anew, so the new reply has to arrive
  // in the tree that is already open.
  ASSERT_TRUE(WaitFor([&] { return Phrases(Frame).size() == 2; }));
  EXPECT_EQ(Phrases(Frame), (std::vector<std::string>{"三天内发货", "已发顺丰"}));

  // A drag of the second reply before the first is refused with the
  // reason, and the tree stays as it was.
  Dialogs.Clear();
  // Child 1 of folder 0 is dropped on child 0 of the same folder, which would swap the two replies
  // if it were allowed.
  ASSERT_NO_FATAL_FAILURE(DragOnTree(Frame, 0, 1, 0, 0));
  ASSERT_EQ(Dialogs.MessageBoxes().size(), 1u);
  EXPECT_EQ(Dialogs.MessageBoxes()[0].Text, TTeamKeys::ReadOnlyText);
  EXPECT_EQ(Phrases(Frame), (std::vector<std::string>{"三天内发货", "已发顺丰"}));

  // The agent has scrolled down and picked a reply when the lead saves
  // again: the pick and the scroll stay where they were.
  for (int I = 0; I < 40; ++I)
    ASSERT_EQ(
        Lead->Insert("T_KNOWLEDGE", {{"FOLDERID", TAnyVariant(Folder)}, {"PHRASE", "话术" + std::to_string(I)}}).Result,
        TTeamWriteResult::twDone);
  // Two replies were there and 40 more were added, which makes 42 rows and a list long enough to
  // scroll.
  ASSERT_TRUE(WaitFor([&] { return Phrases(Frame).size() == 42; }));
  auto* Tree = Find<QTreeWidget>(Frame, "tvMain");
  // Half way down leaves room in both directions, so a list that jumped to its top or its end
  // would be noticed.
  Tree->verticalScrollBar()->setValue(Tree->verticalScrollBar()->maximum() / 2);
  QApplication::processEvents();
  const QPoint Middle = Tree->viewport()->rect().center();
  QTreeWidgetItem* Picked = Tree->itemAt(Middle);
  ASSERT_NE(Picked, nullptr);
  QTest::mouseClick(Tree->viewport(), Qt::LeftButton, Qt::NoModifier, Middle);
  ASSERT_EQ(Tree->currentItem(), Picked);
  // The text is kept and not the item, because an update may replace the items of the tree and
  // leave the pointer stale.
  const QString PickedText = Picked->text(0);
  const int Scrolled = Tree->verticalScrollBar()->value();
  ASSERT_GT(Scrolled, 0);
  // An update has to name the stamp of the row it replaces, so the current one is read first. This
  // changes a row at the top of the list and the insert below adds one at the end, one on each
  // side of the pick.
  ASSERT_EQ(Lead->Update("T_KNOWLEDGE", Reply, Lead->Current("T_KNOWLEDGE", Reply)->Stamp,
                         {{"PHRASE", TAnyVariant("三天内发货（顺丰）")}})
                .Result,
            TTeamWriteResult::twDone);
  ASSERT_EQ(Lead->Insert("T_KNOWLEDGE", {{"FOLDERID", TAnyVariant(Folder)}, {"PHRASE", "最后一条"}}).Result,
            TTeamWriteResult::twDone);
  // Waits for both changes, 42 + 1 = 43 rows and the new first text, since they may arrive one
  // after the other.
  ASSERT_TRUE(WaitFor([&] { return Phrases(Frame).size() == 43 && Phrases(Frame)[0] == "三天内发货（顺丰）"; }));
  // If the pick was lost there is no current item; the empty text then fails the comparison
  // instead of a null pointer being read.
  EXPECT_EQ(Tree->currentItem() != nullptr ? Tree->currentItem()->text(0) : QString(), PickedText);
  EXPECT_EQ(Tree->verticalScrollBar()->value(), Scrolled);
}

TEST_F(TeamBoardTest, TheAgentsOwnCopyOfATeamReplyIsTheirsToEdit) {
  ASSERT_NO_FATAL_FAILURE(StartAsAgent());
  ASSERT_TRUE(WaitFor([&] { return Status().startsWith(QStringLiteral("团队回复已同步 ")); }));
  ASSERT_NE(KnowledgeList->Find_ByKnowledgeID(Reply), nullptr);
  TKnowledgeCommands& Commands = Panel()->Commands();
  // The board behind the first button is the agent's own, so a copy placed there leaves the team's
  // rows.
  const std::int32_t OwnBoard = Panel()->GetBoardID_ByButtonIndex(0);
  const std::int32_t Copy = Commands.CopyItemToBoard(0, Reply, OwnBoard);
  ASSERT_GT(Copy, 0);
  // The copy gets a key outside the team's range, and that is what makes it editable in the next
  // step although its text came from the team.
  EXPECT_FALSE(TTeamKeys::IsTeam(Copy));
  EXPECT_EQ(KnowledgeList->Find_ByKnowledgeID(Copy)->Phrase, "三天内发货");
  EXPECT_TRUE(Commands.UpdateItem(0, Copy, {TKnowledgeContentType::ctPhrase, "两天内发货", "", ""}));
  // Told, and nothing asked of the database.
  Dialogs.Clear();
  // The team's reply itself is refused. The command has to check this on its own, since a call
  // like this one does not pass through the disabled actions of the tree.
  EXPECT_FALSE(Commands.DeleteItem(Panel()->Handle(), Reply));
  ASSERT_EQ(Dialogs.MessageBoxes().size(), 1u);
  EXPECT_EQ(Dialogs.MessageBoxes()[0].Text, "团队回复只能由组长修改。");
  EXPECT_NE(KnowledgeList->Find_ByKnowledgeID(Reply), nullptr);
}

TEST_F(TeamBoardTest, OfflineTheCopyShowsAndSaysSoAndTheServerComingBackBringsTheChanges) {
  ASSERT_NO_FATAL_FAILURE(StartAsAgent());
  ASSERT_TRUE(WaitFor([&] { return Status().startsWith(QStringLiteral("团队回复已同步 ")); }));
  // The program and the lead's connection are gone before the server stops, so the copy on disk is
  // all the next start has to go by.
  Exit();
  MainForm.reset();
  Lead.reset();
  LeadConnection.reset();
  Server->Stop();

  // The next start follows the stored settings: the boards from the copy
  // at once, the status honest.
  ASSERT_EQ(Start(), TStartUpResult::srRunning);
  // The server is down, so the board can only come from the copy kept by the earlier run.
  ASSERT_TRUE(WaitFor([&] { return Panel()->Button_Find(Board) >= 0; }));
  ASSERT_TRUE(WaitFor([&] { return Status().startsWith(QStringLiteral("团队服务器连接不上，使用 ")); }))
      << Status().toStdString();
  // Only the beginning and the end of the status are compared, because the part between them
  // changes from run to run.
  EXPECT_TRUE(Status().endsWith(QStringLiteral(" 的副本")));

  ASSERT_TRUE(Server->Start());
  // The old connection was dropped before the stop, so the lead needs a new one. The keys from
  // SetUp still fit, as the restarted server serves the same database, and Folder is used again
  // below.
  LeadConnection = std::make_unique<TFbConnection>();
  Login("lena", "secret1", TTeamSchema::EditorRole).Apply(*LeadConnection);
  LeadConnection->Open();
  Lead = std::make_unique<TTeamWriter>(*LeadConnection, Login("lena", "secret1", TTeamSchema::EditorRole));
  const std::int32_t Later =
      Lead->Insert("T_KNOWLEDGE", {{"FOLDERID", TAnyVariant(Folder)}, {"PHRASE", "离线时加的"}}).Key;
  // Nothing in the program is touched after the server is back, so the link has to recover by
  // itself for this row to arrive.
  ASSERT_TRUE(WaitFor([&] { return KnowledgeList->Find_ByKnowledgeID(Later) != nullptr; }));
  ASSERT_TRUE(WaitFor([&] { return Status().startsWith(QStringLiteral("团队回复已同步 ")); }));
}

// The agent fills the "团队" page, tries the connection (each answer in
// plain words), and OK stores it and brings the team boards.
TEST_F(TeamBoardTest, TheTeamPageTestsTheConnectionInPlainWordsAndItsOkBringsTheTeamBoards) {
  ASSERT_EQ(Start(), TStartUpResult::srRunning);
  struct TCase {
    const char* User;
    const char* Password;
    int Port;  // 0: the server's
    const char* Database;
    std::string Expected;
  };
  // The first case is used again at the end for the values that OK stores, so it has to remain one
  // that connects.
  const TCase Cases[] = {
      {"anna", "secret1", 0, "team", "连接成功：以客服身份登录，团队回复只读。"},
      {"lena", "secret1", 0, "team", "连接成功：以组长身份登录，可以修改团队回复。"},
      {"anna", "wrong", 0, "team", "团队服务器拒绝登录：用户名或密码错误。"},
      {"anna", "secret1", 1, "team", "无法连接团队服务器 127.0.0.1/1：服务器没有运行、地址不对，或端口被防火墙挡住。"},
      {"anna", "secret1", 0, "nothere", "团队服务器上没有这个数据库：" + Server->DatabasePath("nothere")},
      {"", "secret1", 0, "team", "请填写服务器、数据库和用户名。"},
  };
  // Collected while the window is open and compared after it has closed. An assertion that fails
  // in the handler leaves only the handler, and the check on the number of answers then shows that
  // some are absent.
  std::vector<std::string> Answers;
  WhenDialogOpens([&](QWidget* ADialog) {
    auto* Tabs = Find<QTabWidget>(ADialog, "PageControl1");
    const int Team = Tabs->indexOf(Find<QWidget>(ADialog, "SheetTeam"));
    ASSERT_TRUE(Tabs->isTabVisible(Team));
    EXPECT_EQ(Tabs->tabText(Team), QStringLiteral("团队"));
    QTest::mouseClick(Tabs->tabBar(), Qt::LeftButton, Qt::NoModifier, Tabs->tabBar()->tabRect(Team).center());
    ASSERT_EQ(Tabs->currentIndex(), Team);
    auto Fill = [&](const TCase& C) {
      Find<QLineEdit>(ADialog, "edtTeamHost")->setText(QString::fromStdString(Server->Host()));
      Find<QSpinBox>(ADialog, "spnTeamPort")->setValue(C.Port != 0 ? C.Port : Server->Port());
      Find<QLineEdit>(ADialog, "edtTeamDatabase")->setText(QString::fromStdString(Server->DatabasePath(C.Database)));
      Find<QLineEdit>(ADialog, "edtTeamUser")->setText(QString::fromUtf8(C.User));
      Find<QLineEdit>(ADialog, "edtTeamPassword")->setText(QString::fromUtf8(C.Password));
    };
    auto* Result = Find<QLabel>(ADialog, "lblTeamTestResult");
    for (const TCase& C : Cases) {
      Fill(C);
      // Cleared before each click, so that the wait cannot be met by the answer to the case
      // before. The text shown while connecting does not count as an answer either.
      Result->clear();
      ClickOn(ADialog, "btnTeamTest");
      EXPECT_TRUE(QTest::qWaitFor(
          [&] { return !Result->text().isEmpty() && Result->text() != QStringLiteral("正在连接…"); }, 20000));
      Answers.push_back(Result->text().toStdString());
    }
    // The last case left the user name empty, so the page is filled with working values again
    // before OK stores them.
    Fill(Cases[0]);
    ClickOn(ADialog, "btnOK");
  });
  Choose(Panel(), "MenuSettings");
  ASSERT_EQ(Answers.size(), std::size(Cases));
  for (std::size_t I = 0; I < Answers.size(); ++I) EXPECT_EQ(Answers[I], Cases[I].Expected) << "case " << I;

  const TSettingPart_Team& Stored = *ActiveSetting().Team;
  EXPECT_EQ(Stored.User, "anna");
  EXPECT_EQ(Stored.Port, Server->Port());
  EXPECT_FALSE(Stored.PasswordToken.empty());
  // The password must not stand in the settings text as it was typed; only the token is kept
  // there.
  EXPECT_EQ(ActiveSetting().BlobText().find("secret1"), std::string::npos);
  // Nothing here starts the link by hand, so the OK of the window has to do it.
  ASSERT_TRUE(WaitFor([&] { return Panel()->Button_Find(Board) >= 0; })) << Status().toStdString();
}

// A lead's edits go to the server and show once it took them; a row
// someone changed meanwhile shows both texts and the lead chooses.
TEST_F(TeamBoardTest, ALeadEditsTeamRowsOnTheServerAndChoosesWhenSomeoneChangedOneMeanwhile) {
  ASSERT_NO_FATAL_FAILURE(StartAsAgent("lena"));
  // Waits for the right to write as well as for the row, because seeing the reply does not yet
  // mean that the lead may change it.
  ASSERT_TRUE(WaitFor([&] { return KnowledgeList->Find_ByKnowledgeID(Reply) != nullptr && MayWriteRow(Board); }));
  TFrameKnowledge* Frame = ChooseTeamBoard();
  ASSERT_NE(Frame, nullptr);
  EXPECT_TRUE(Find<QAction>(Frame, "ActionKnowledge_Modify")->isEnabled());
  EXPECT_TRUE(Find<QToolButton>(Frame, "btnAdd")->isEnabled());
  TKnowledgeCommands& Commands = Panel()->Commands();
  const TWnd Owner = Panel()->Handle();
  // Reads the row through the lead's separate connection, past anything the program holds in
  // memory. A row that is missing gives "<gone>", which no reply in this test uses as its text.
  const auto OnServer = [&](std::int32_t AKey) {
    const std::optional<TTeamRow> Row = Lead->Current("T_KNOWLEDGE", AKey);
    return Row ? Row->Field("PHRASE")->AsString() : std::string("<gone>");
  };
  const auto Content = [](const char* AText) {
    return TKnowledgeCommands::TContent{TKnowledgeContentType::ctPhrase, AText, "", ""};
  };

  ASSERT_TRUE(Commands.UpdateItem(Owner, Reply, Content("三天内发货（顺丰）")));
  // Read without waiting: when UpdateItem returns true, the server already has the text.
  EXPECT_EQ(OnServer(Reply), "三天内发货（顺丰）");
  const std::int32_t Added = Commands.AddItem(Owner, Folder, Content("可以开发票"));
  ASSERT_TRUE(TTeamKeys::IsTeam(Added));
  EXPECT_EQ(OnServer(Added), "可以开发票");
  ASSERT_TRUE(WaitFor([&] { return Phrases(Frame).size() == 2; }));
  QApplication::processEvents();
  const std::vector<std::string> Shown = Phrases(Frame);
  // A row the lead adds must not show twice, once for the command and once when the server's news
  // of it comes in, so its text is counted and not just looked for.
  EXPECT_EQ(std::count(Shown.begin(), Shown.end(), std::string("可以开发票")), 1);

  // Someone else saves first; the lead keeps the server's text.
  const auto Other = [&](const char* AText) {
    const double Stamp = Lead->Current("T_KNOWLEDGE", Reply)->Stamp;
    ASSERT_EQ(Lead->Update("T_KNOWLEDGE", Reply, Stamp, {{"PHRASE", TAnyVariant(AText)}}).Result,
              TTeamWriteResult::twDone);
  };
  Other("别人改的");
  Dialogs.Clear();
  // No keeps the server's text: UpdateItem returns false and the lead's own text is dropped. Yes,
  // in the next round, overwrites it.
  Dialogs.ScriptAnswer(MsgBoxResult::No);
  EXPECT_FALSE(Commands.UpdateItem(Owner, Reply, Content("我改的")));
  ASSERT_EQ(Dialogs.MessageBoxes().size(), 1u);
  EXPECT_NE(Dialogs.MessageBoxes()[0].Text.find("别人改的"), std::string::npos);
  EXPECT_NE(Dialogs.MessageBoxes()[0].Text.find("我改的"), std::string::npos);
  EXPECT_EQ(OnServer(Reply), "别人改的");
  // The program's list has to catch up with the server before the second round, so that the next
  // conflict comes from the next change alone.
  ASSERT_TRUE(WaitFor([&] { return KnowledgeList->Find_ByKnowledgeID(Reply)->Phrase == "别人改的"; }));

  // Again; this time the lead overwrites.
  Other("又有人改了");
  Dialogs.Clear();
  Dialogs.ScriptAnswer(MsgBoxResult::Yes);
  EXPECT_TRUE(Commands.UpdateItem(Owner, Reply, Content("我改的")));
  EXPECT_EQ(OnServer(Reply), "我改的");
  EXPECT_EQ(Dialogs.MessageBoxes().size(), 1u);

  ASSERT_TRUE(Commands.DeleteItem(Owner, Added));
  EXPECT_EQ(OnServer(Added), "<gone>");
  // Checked without a wait, so a deleted row has to leave the program's list by the time the
  // command returns.
  EXPECT_EQ(KnowledgeList->Find_ByKnowledgeID(Added), nullptr);
  // A move between a team board and an own one is refused; a copy is not.
  Dialogs.Clear();
  // 0 is the result of a refused move, where no row was made; the reply stays on the server with
  // its text, as checked below.
  EXPECT_EQ(Commands.MoveItemToBoard(Owner, Reply, Panel()->GetBoardID_ByButtonIndex(0)), 0);
  ASSERT_EQ(Dialogs.MessageBoxes().size(), 1u);
  EXPECT_EQ(Dialogs.MessageBoxes()[0].Text, TTeamKeys::CopyOnlyText);
  EXPECT_EQ(OnServer(Reply), "我改的");
}

// The exit from the tray while a lead's save waits on a server that has
// stopped answering: the save is given up without a word and the program
// ends, inside the program's own event loop as it runs for real.
TEST_F(TeamBoardTest, QuittingWhileALeadsSaveWaitsOnAFrozenServerEndsTheProgram) {
  ASSERT_NO_FATAL_FAILURE(StartAsAgent("lena"));
  ASSERT_TRUE(WaitFor([&] { return KnowledgeList->Find_ByKnowledgeID(Reply) != nullptr && MayWriteRow(Board); }));
  TKnowledgeCommands& Commands = Panel()->Commands();
  const TWnd Owner = Panel()->Handle();
  const auto Content = [](const char* AText) {
    return TKnowledgeCommands::TContent{TKnowledgeContentType::ctPhrase, AText, "", ""};
  };
  // The lead's connection for writes is open already.
  ASSERT_TRUE(Commands.UpdateItem(Owner, Reply, Content("三天内发货（顺丰）")));
  QAction* Quit = Find<QAction>(TrayMenu(), "N1");
  // Paused and not stopped: the connection stays up but nothing answers, so the save waits instead
  // of failing at once. This has to come after the first save, which needed an answer.
  Server->Pause();
  Dialogs.Clear();
  // Keeps three outcomes apart: empty when the save did not return at all, false when it was given
  // up and true when it was stored.
  std::optional<bool> Saved;
  QEventLoop ProgramLoop;
  QTimer::singleShot(0, [&] {
    // Armed before the save begins, because the save does not return while the server is silent.
    // The trigger fires 300 ms later, in the middle of that wait.
    QTimer::singleShot(300, Quit, &QAction::trigger);
    Saved = Commands.UpdateItem(Owner, Reply, Content("我改的"));
  });
  // Not this loop's quit: the program's exit quits the application's.
  QTimer Ended;
  // Looks every 10 ms whether the panel's global has been cleared, which is the sign that the
  // program has ended, and then leaves the loop.
  QObject::connect(&Ended, &QTimer::timeout, [&] {
    if (FormRightAssistant == nullptr) ProgramLoop.quit();
  });
  Ended.start(10);
  // An upper limit, so that an exit that does not finish ends in failed checks and not in a loop
  // without end.
  QTimer::singleShot(20000, &ProgramLoop, &QEventLoop::quit);
  ProgramLoop.exec();
  // The server runs again before the checks, so the teardown does not have to deal with a frozen
  // one.
  Server->Resume();
  EXPECT_EQ(Saved, std::optional<bool>(false));
  EXPECT_EQ(FormRightAssistant, nullptr);
  EXPECT_TRUE(Dialogs.MessageBoxes().empty());
}

TEST_F(TeamBoardTest, ALeadOfflineIsToldWhyTeamRowsCannotBeChanged) {
  ASSERT_NO_FATAL_FAILURE(StartAsAgent("lena"));
  ASSERT_TRUE(WaitFor([&] { return KnowledgeList->Find_ByKnowledgeID(Reply) != nullptr && MayWriteRow(Board); }));
  TFrameKnowledge* Frame = ChooseTeamBoard();
  ASSERT_NE(Frame, nullptr);
  // The action has to be enabled first; otherwise the wait for it to go off after the stop would
  // prove nothing.
  EXPECT_TRUE(Find<QAction>(Frame, "ActionKnowledge_Delete")->isEnabled());
  Server->Stop();
  // The open tree follows: its editing goes off.
  ASSERT_TRUE(WaitFor([&] { return !Find<QAction>(Frame, "ActionKnowledge_Delete")->isEnabled(); }));
  EXPECT_FALSE(MayWriteRow(Board));
  Dialogs.Clear();
  // Calls the command directly, past the disabled action, so it has to refuse by itself. A lead is
  // told that the server is offline, which differs from the text an agent gets, and the row stays
  // in the list.
  EXPECT_FALSE(Panel()->Commands().DeleteItem(Panel()->Handle(), Reply));
  ASSERT_EQ(Dialogs.MessageBoxes().size(), 1u);
  EXPECT_EQ(Dialogs.MessageBoxes()[0].Text, TTeamKeys::OfflineText);
  EXPECT_NE(KnowledgeList->Find_ByKnowledgeID(Reply), nullptr);
}

}  // namespace
