// Team boards in the panel, against a private Firebird server: an agent
// sees them live and cannot change them; offline, the copy shows and says so.
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <memory>
#include <string>

#include "GuiFixture.h"
#include "core/app/Unit_App.h"
#include "core/app/zVarMan.h"
#include "core/data/Unit_DataGlobals.h"
#include "core/data/Unit_Knowledge.h"
#include "core/db/DmDB_Unit.h"
#include "core/settings/Unit_SettingField.h"
#include "core/settings/Unit_SettingPart_Team.h"
#include "core/team/Unit_TeamAdmin.h"
#include "core/team/Unit_TeamPassword.h"
#include "core/team/Unit_TeamSchema.h"
#include "core/team/Unit_TeamWrite.h"
#include "gui/knowledge/FrameKnowledge_Unit.h"
#include "gui/panel/zBoardButtonGroup.h"
#include "support/FirebirdServer.h"

namespace {

class TeamBoardTest : public TGuiFixture {
 protected:
  void SetUp() override {
    if (!TFirebirdServer::Installed()) GTEST_SKIP() << "firebird3.0-server is not installed";
    Server = std::make_unique<TFirebirdServer>();
    ASSERT_TRUE(Server->Running()) << Server->Problem();
    TTeamAdmin Admin(Login("SYSDBA", Server->SysdbaPassword()));
    ASSERT_EQ(Admin.Init(), "");
    ASSERT_EQ(Admin.AddUser("anna", "secret1", false), "");
    ASSERT_EQ(Admin.AddUser("lena", "secret1", true), "");
    LeadConnection = std::make_unique<TFbConnection>();
    Login("lena", "secret1", TTeamSchema::EditorRole).Apply(*LeadConnection);
    LeadConnection->Open();
    Lead = std::make_unique<TTeamWriter>(*LeadConnection, Login("lena", "secret1", TTeamSchema::EditorRole));
    Board = Lead->Insert("T_BOARD", {{"BOARDNAME", "团队话术"}}).Key;
    Folder = Lead->Insert("T_FOLDER", {{"BOARDID", TAnyVariant(Board)}, {"FOLDERNAME", "发货"}}).Key;
    Reply = Lead->Insert("T_KNOWLEDGE", {{"FOLDERID", TAnyVariant(Folder)}, {"PHRASE", "三天内发货"}}).Key;
    ASSERT_TRUE(TTeamKeys::IsTeam(Reply));
  }
  void TearDown() override {
    Exit();
    Lead.reset();
    LeadConnection.reset();
  }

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

  // The program started as agent "anna" of the team server.
  void StartAsAgent() {
    ASSERT_EQ(Start(), TStartUpResult::srRunning);
    TSettingPart_Team& Team = *ActiveSetting().Team;
    Team.Host = Server->Host();
    Team.Port = Server->Port();
    Team.Database = Server->DatabasePath("team");
    Team.User = "anna";
    Team.PasswordToken = TTeamPassword(App->DataPath + TTeamPassword::KeyFileName, &Desktop).Protect("secret1");
    ASSERT_FALSE(Team.PasswordToken.empty());
    ASSERT_TRUE(ActiveSetting().SaveToDB());
    MainForm->StartTeamLink();
  }

  TBoardButtonGroup* Buttons() const { return Find<TBoardButtonGroup>(Panel(), "ButtonGroup1"); }
  QString Status() const { return Find<QLabel>(Panel(), "lblTeamStatus")->text(); }
  bool WaitFor(const std::function<bool()>& ACondition) { return QTest::qWaitFor(ACondition, 20000); }

  // The team board chosen by a click on its button.
  TFrameKnowledge* ChooseTeamBoard() {
    const int Index = Panel()->Button_Find(Board);
    if (Index < 0) return nullptr;
    QTest::mouseClick(Buttons(), Qt::LeftButton, Qt::NoModifier, Buttons()->ButtonRect(Index).center());
    return Panel()->ActiveFrame();
  }
  // The replies' rows (the splitter row under a folder's replies has none).
  static std::vector<std::string> Phrases(const TFrameKnowledge* AFrame) {
    std::vector<std::string> Texts;
    const auto* Tree = Find<QTreeWidget>(AFrame, "tvMain");
    for (int F = 0; F < Tree->topLevelItemCount(); ++F)
      for (int I = 0; I < Tree->topLevelItem(F)->childCount(); ++I)
        if (!Tree->topLevelItem(F)->child(I)->text(0).isEmpty())
          Texts.push_back(Tree->topLevelItem(F)->child(I)->text(0).toStdString());
    return Texts;
  }

  std::unique_ptr<TFirebirdServer> Server;
  std::unique_ptr<TFbConnection> LeadConnection;
  std::unique_ptr<TTeamWriter> Lead;
  std::int32_t Board = 0, Folder = 0, Reply = 0;
};

TEST_F(TeamBoardTest, AnAgentSeesTheTeamBoardMarkedAndLiveAndItsEditingIsOff) {
  ASSERT_NO_FATAL_FAILURE(StartAsAgent());
  ASSERT_TRUE(WaitFor([&] { return Panel()->Button_Find(Board) >= 0; })) << Status().toStdString();
  const int Index = Panel()->Button_Find(Board);
  EXPECT_TRUE(Buttons()->Buttons()[Index].Team);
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
  ASSERT_TRUE(WaitFor([&] { return Phrases(Frame).size() == 2; }));
  EXPECT_EQ(Phrases(Frame), (std::vector<std::string>{"三天内发货", "已发顺丰"}));
}

TEST_F(TeamBoardTest, TheAgentsOwnCopyOfATeamReplyIsTheirsToEdit) {
  ASSERT_NO_FATAL_FAILURE(StartAsAgent());
  ASSERT_TRUE(WaitFor([&] { return KnowledgeList->Find_ByKnowledgeID(Reply) != nullptr; }));
  TKnowledgeCommands& Commands = Panel()->Commands();
  const std::int32_t OwnBoard = Panel()->GetBoardID_ByButtonIndex(0);
  const std::int32_t Copy = Commands.CopyItemToBoard(0, Reply, OwnBoard);
  ASSERT_GT(Copy, 0);
  EXPECT_FALSE(TTeamKeys::IsTeam(Copy));
  EXPECT_EQ(KnowledgeList->Find_ByKnowledgeID(Copy)->Phrase, "三天内发货");
  EXPECT_TRUE(Commands.UpdateItem(0, Copy, {TKnowledgeContentType::ctPhrase, "两天内发货", "", ""}));
  // Told, and nothing asked of the database.
  Dialogs.Clear();
  EXPECT_FALSE(Commands.DeleteItem(Panel()->Handle(), Reply));
  ASSERT_EQ(Dialogs.MessageBoxes().size(), 1u);
  EXPECT_EQ(Dialogs.MessageBoxes()[0].Text, "团队回复只能由组长修改。");
  EXPECT_NE(KnowledgeList->Find_ByKnowledgeID(Reply), nullptr);
}

TEST_F(TeamBoardTest, OfflineTheCopyShowsAndSaysSoAndTheServerComingBackBringsTheChanges) {
  ASSERT_NO_FATAL_FAILURE(StartAsAgent());
  ASSERT_TRUE(WaitFor([&] { return Status().startsWith(QStringLiteral("团队回复已同步 ")); }));
  Exit();
  MainForm.reset();
  Lead.reset();
  LeadConnection.reset();
  Server->Stop();

  // The next start: the boards from the copy at once, the status honest.
  ASSERT_EQ(Start(), TStartUpResult::srRunning);
  MainForm->StartTeamLink();
  ASSERT_TRUE(WaitFor([&] { return Panel()->Button_Find(Board) >= 0; }));
  ASSERT_TRUE(WaitFor([&] { return Status().startsWith(QStringLiteral("团队服务器连接不上，使用 ")); }))
      << Status().toStdString();
  EXPECT_TRUE(Status().endsWith(QStringLiteral(" 的副本")));

  ASSERT_TRUE(Server->Start());
  LeadConnection = std::make_unique<TFbConnection>();
  Login("lena", "secret1", TTeamSchema::EditorRole).Apply(*LeadConnection);
  LeadConnection->Open();
  Lead = std::make_unique<TTeamWriter>(*LeadConnection, Login("lena", "secret1", TTeamSchema::EditorRole));
  const std::int32_t Later =
      Lead->Insert("T_KNOWLEDGE", {{"FOLDERID", TAnyVariant(Folder)}, {"PHRASE", "离线时加的"}}).Key;
  ASSERT_TRUE(WaitFor([&] { return KnowledgeList->Find_ByKnowledgeID(Later) != nullptr; }));
  ASSERT_TRUE(WaitFor([&] { return Status().startsWith(QStringLiteral("团队回复已同步 ")); }));
}

}  // namespace
