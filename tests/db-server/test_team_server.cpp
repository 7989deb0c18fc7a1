// The team database on a real Firebird server started for each test: the
// connection, the admin's commands and tool, and who may write what.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <iostream>

#include "TeamServerFixture.h"
#include "core/db/DmDB_Unit.h"
#include "core/db/zDataFile.h"
#include "core/db/zFbSession.h"
#include "core/team/Unit_TeamSchema.h"
#include "core/util/xStr.h"
#include "support/TempDir.h"
#include "support/UpdatePackage.h"

namespace {

// Opens a connection with the login; "" or the problem in the team's words.
std::string Open(TFbConnection& AConnection, const TTeamLogin& ALogin) {
  ALogin.Apply(AConnection);
  try {
    AConnection.Open();
    return {};
  } catch (const TFbError& E) {
    return DescribeTeamError(E, ALogin);
  }
}

class TeamServerTest : public TTeamServerFixture {};

TEST_F(TeamServerTest, TheConnectionReachesTheServerAsAskedAndSaysWhyNot) {
  TFbConnection Admin;
  ASSERT_EQ(Open(Admin, AdminLogin()), "");
  TFbSession Session(Admin);
  EXPECT_EQ(Session
                .Scalar("SELECT TRIM(MON$REMOTE_PROTOCOL) FROM MON$ATTACHMENTS "
                        "WHERE MON$ATTACHMENT_ID = CURRENT_CONNECTION")
                .AsString(),
            "TCPv4");

  TTeamLogin ClosedPort = AdminLogin();
  {
    TFirebirdServer Other;  // its port, then nothing listens there
    ClosedPort.Port = Other.Port();
  }
  TTeamLogin NoDatabase = AdminLogin();
  NoDatabase.Database = Server->DatabasePath("nothing");
  struct TCase {
    const char* What;
    TTeamLogin Login;
    std::string Problem;
  };
  const std::vector<TCase> Cases = {
      {"agent", Login("anna", "secret1"), ""},
      {"wrong password", Login("anna", "wrong"), TeamText::WrongLogin},
      {"unknown user", Login("nobody", "secret1"), TeamText::WrongLogin},
      {"nothing listens on the port", ClosedPort,
       TeamText::Format(TeamText::NotReachable, "127.0.0.1/" + std::to_string(ClosedPort.Port))},
      {"no such database", NoDatabase, TeamText::Format(TeamText::NoDatabase, NoDatabase.Database)},
  };
  for (const TCase& C : Cases) {
    TFbConnection Connection;
    EXPECT_EQ(Open(Connection, C.Login), C.Problem) << C.What;
  }
}

TEST_F(TeamServerTest, AFrozenServerIsGivenUpWithinTheTimeout) {
  TTeamLogin Login = this->Login("anna", "secret1");
  Login.ConnectTimeout = 2;
  Server->Pause();
  const auto Started = std::chrono::steady_clock::now();
  auto Opening = std::async(std::launch::async, [&] {
    TFbConnection Connection;
    return Open(Connection, Login);
  });
  // Far beyond the timeout, far below the client's own three minutes.
  const bool Ended = Opening.wait_for(std::chrono::seconds(60)) == std::future_status::ready;
  const double Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - Started).count();
  Server->Resume();
  ASSERT_TRUE(Ended) << "the connection still waits on a frozen server";
  EXPECT_NE(Opening.get(), "");
  std::cout << "[ figures  ] a frozen server given up after " << Seconds << " s (timeout 2 s)\n";
}

TEST_F(TeamServerTest, TheAdminsCommandsAndTheirRefusals) {
  TTeamAdmin Admin(AdminLogin());
  TTeamStatus Status;
  ASSERT_EQ(Admin.Status(Status), "");
  EXPECT_EQ(Status.Users, (std::vector<std::string>{"ANNA", "LENA", "SYSDBA"}));
  EXPECT_EQ(Status.Leads, std::vector<std::string>{"LENA"});
  EXPECT_EQ(Status.Boards, 0);
  EXPECT_EQ(Status.Replies, 0);

  EXPECT_EQ(Admin.Init(), TeamText::Format(TeamText::AlreadyExists, AdminLogin().Database));
  EXPECT_EQ(Admin.AddUser("anna", "x", false), TeamText::Format(TeamText::UserExists, "anna"));
  EXPECT_EQ(Admin.AddUser("ann'a", "x", false), TeamText::Format(TeamText::BadUserName, "ann'a"));
  EXPECT_EQ(Admin.AddUser("1anna", "x", false), TeamText::Format(TeamText::BadUserName, "1anna"));
  EXPECT_EQ(Admin.AddUser("bert", "", false), TeamText::EmptyPassword);
  EXPECT_EQ(Admin.RemoveUser("nobody"), TeamText::Format(TeamText::NoSuchUser, "nobody"));
  EXPECT_EQ(Admin.SetLead("nobody", true), TeamText::Format(TeamText::NoSuchUser, "nobody"));

  // A password with a quote is a password, not a statement.
  ASSERT_EQ(Admin.AddUser("bert", "it's'; DROP USER anna", false), "");
  ASSERT_EQ(Admin.SetLead("anna", true), "");
  ASSERT_EQ(Admin.SetLead("lena", false), "");
  ASSERT_EQ(Admin.RemoveUser("lena"), "");
  ASSERT_EQ(Admin.Status(Status), "");
  EXPECT_EQ(Status.Users, (std::vector<std::string>{"ANNA", "BERT", "SYSDBA"}));
  EXPECT_EQ(Status.Leads, std::vector<std::string>{"ANNA"});
  TFbConnection Bert;
  EXPECT_EQ(Open(Bert, Login("bert", "it's'; DROP USER anna")), "");

  // An agent cannot manage users.
  TTeamAdmin NotAdmin(Login("bert", "it's'; DROP USER anna"));
  EXPECT_EQ(NotAdmin.AddUser("carl", "secret1", false), TeamText::NotAdmin);
  TTeamAdmin Wrong(Login("SYSDBA", "wrong"));
  EXPECT_EQ(Wrong.Status(Status), TeamText::WrongLogin);
}

// Everyone reads; only a lead who took the editor role writes boards,
// folders and replies; nobody but the admin writes the system row. Every
// write is stamped and every delete leaves a tombstone.
TEST_F(TeamServerTest, OnlyALeadWithTheRoleWritesTeamRows) {
  struct TTableRow {
    const char* Table;
    const char* Insert;
    const char* Update;
    const char* Delete;
  };
  const std::vector<TTableRow> Rows = {
      {"T_BOARD", "INSERT INTO T_BOARD (BOARDID, BOARDNAME) VALUES (101, '售后')",
       "UPDATE T_BOARD SET BOARDNAME = '退换' WHERE BOARDID = 101", "DELETE FROM T_BOARD WHERE BOARDID = 101"},
      {"T_FOLDER", "INSERT INTO T_FOLDER (FOLDERID, BOARDID, FOLDERNAME) VALUES (201, 101, '物流')",
       "UPDATE T_FOLDER SET FOLDERNAME = '快递' WHERE FOLDERID = 201", "DELETE FROM T_FOLDER WHERE FOLDERID = 201"},
      {"T_KNOWLEDGE", "INSERT INTO T_KNOWLEDGE (KNOWLEDGEID, FOLDERID, PHRASE) VALUES (301, 201, '三天内发货')",
       "UPDATE T_KNOWLEDGE SET PHRASE = '两天内发货' WHERE KNOWLEDGEID = 301",
       "DELETE FROM T_KNOWLEDGE WHERE KNOWLEDGEID = 301"},
  };
  TFbConnection Agent, LeadWithoutRole, Lead;
  ASSERT_EQ(Open(Agent, Login("anna", "secret1")), "");
  ASSERT_EQ(Open(LeadWithoutRole, Login("lena", "secret1")), "");
  ASSERT_EQ(Open(Lead, Login("lena", "secret1", TTeamSchema::EditorRole)), "");
  const auto Refused = [](TFbConnection& AConnection, const std::string& ASql) {
    try {
      TFbSession(AConnection).Run(ASql);
      return std::string("allowed");
    } catch (const TFbError& E) {
      return E.SqlState;
    }
  };
  for (const TTableRow& Row : Rows) {
    SCOPED_TRACE(Row.Table);
    EXPECT_EQ(Refused(Agent, Row.Insert), "28000");
    EXPECT_EQ(Refused(LeadWithoutRole, Row.Insert), "28000");
    TFbSession LeadSession(Lead);
    EXPECT_EQ(LeadSession.Run(Row.Insert).RowsAffected, 1);
    EXPECT_EQ(Refused(Agent, Row.Update), "28000");
    EXPECT_EQ(Refused(Agent, Row.Delete), "28000");
    EXPECT_EQ(LeadSession.Run(Row.Update).RowsAffected, 1);
    TFbSession AgentSession(Agent);
    EXPECT_GT(AgentSession.Scalar(std::string("SELECT MAX(CHANGETX) FROM ") + Row.Table).AsFloat(), 0);
  }
  for (auto It = Rows.rbegin(); It != Rows.rend(); ++It) EXPECT_EQ(TFbSession(Lead).Run(It->Delete).RowsAffected, 1);
  TFbSession AgentSession(Agent);
  const auto Tombstones = AgentSession.Run("SELECT TRIM(TABLENAME), ROWKEY FROM T_TOMBSTONE ORDER BY CHANGETX, 1").Rows;
  ASSERT_EQ(Tombstones.size(), 3u);
  EXPECT_EQ(Tombstones[0][0].AsString(), "T_KNOWLEDGE");
  EXPECT_EQ(Tombstones[0][1].AsInteger(), 301);
  EXPECT_EQ(Tombstones[2][0].AsString(), "T_BOARD");
  // The system row is the admin's.
  EXPECT_EQ(Refused(Lead, "UPDATE T_SYS SET BOARDSORTTEXT = '1' WHERE SYSID = 1"), "28000");
  EXPECT_EQ(Refused(Agent, "UPDATE T_SYS SET BOARDSORTTEXT = '1' WHERE SYSID = 1"), "28000");
  // New keys come from the team's sequence, for leads only.
  EXPECT_GT(TFbSession(Lead)
                .Scalar(std::string("SELECT NEXT VALUE FOR ") + TTeamSchema::KeySequence + " FROM RDB$DATABASE")
                .AsFloat(),
            0);
  EXPECT_NE(Refused(Agent, std::string("SELECT NEXT VALUE FOR ") + TTeamSchema::KeySequence + " FROM RDB$DATABASE"),
            "allowed");
}

// The admin tool as an admin runs it: passwords from files or the
// terminal, never from the command line; every refusal in plain words and
// a failing exit code.
TEST_F(TeamServerTest, TheAdminToolRunsTheCommandsAndRefusesPasswordsOnTheCommandLine) {
  TTempDir Files;
  const std::string AdminPassword = Files.WriteFile("admin.txt", Server->SysdbaPassword() + "\n");
  const std::string NewPassword = Files.WriteFile("new.txt", "secret2\n");
  const std::string WrongPassword = Files.WriteFile("wrong.txt", "wrong\n");
  const std::string Address = "127.0.0.1/" + std::to_string(Server->Port());
  const std::string Database = Server->DatabasePath("team");
  const auto Tool = [&](std::vector<std::string> AArguments, const std::string& APasswordFile) {
    std::vector<std::string> Command = {QUILLET_TEAM_TOOL, "--server", Address, "--database", Database};
    if (!APasswordFile.empty()) {
      Command.push_back("--password-file");
      Command.push_back(APasswordFile);
    }
    Command.insert(Command.end(), AArguments.begin(), AArguments.end());
    return RunProgram(Command);
  };
  EXPECT_EQ(Tool({"add-user", "carl", "--lead", "--new-password-file", NewPassword}, AdminPassword), 0);
  EXPECT_EQ(Tool({"status"}, AdminPassword), 0);
  EXPECT_EQ(Tool({"add-user", "carl", "--new-password-file", NewPassword}, AdminPassword), 1);
  EXPECT_EQ(Tool({"status"}, WrongPassword), 1);
  EXPECT_EQ(Tool({"init"}, AdminPassword), 1);
  EXPECT_EQ(Tool({"status", "--password", "x"}, ""), 2);
  EXPECT_EQ(Tool({"frobnicate"}, AdminPassword), 2);
  // Without a terminal and without a file there is no password to read.
  EXPECT_EQ(Tool({"status"}, ""), 1);
  TFbConnection Carl;
  EXPECT_EQ(Open(Carl, Login("carl", "secret2", TTeamSchema::EditorRole)), "");
  TTeamStatus Status;
  ASSERT_EQ(TTeamAdmin(AdminLogin()).Status(Status), "");
  EXPECT_EQ(Status.Leads, (std::vector<std::string>{"CARL", "LENA"}));
}

}  // namespace

namespace {

// A lead's own file, with the sample boards a first start makes, becomes
// team boards: keys renewed, order kept, appended to the team's order.
TEST_F(TeamServerTest, ALeadsOwnBoardsBecomeTeamBoards) {
  TTempDir Files;
  const std::string Own = Files.FilePath("knowledge.fdb");
  ASSERT_TRUE(TDataFile::ProvisionIfMissing(Own));
  TTeamAdmin Admin(AdminLogin());
  TTeamImport Imported;
  ASSERT_EQ(Admin.Import(Own, Imported), "");
  EXPECT_EQ(Imported.Boards, 4);
  EXPECT_GT(Imported.Replies, 10);

  TFbConnection Agent;
  ASSERT_EQ(Open(Agent, Login("anna", "secret1")), "");
  TFbSession Session(Agent);
  EXPECT_EQ(Session.Scalar("SELECT COUNT(*) FROM T_KNOWLEDGE").AsInteger(), Imported.Replies);
  EXPECT_EQ(Session
                .Scalar("SELECT COUNT(*) FROM T_KNOWLEDGE WHERE KNOWLEDGEID < :K OR FOLDERID IS NULL",
                        TFbSession::Params({{"K", TAnyVariant(TTeamSchema::FirstKey)}}))
                .AsInteger(),
            0);
  // Every folder a board's order names is one of its folders.
  for (const auto& Row : Session.Run("SELECT BOARDID, FOLDERSORTTEXT FROM T_BOARD").Rows)
    for (const std::string& Id : TxStr::SplitListText(Row[1].AsString()))
      EXPECT_EQ(Session
                    .Scalar("SELECT BOARDID FROM T_FOLDER WHERE FOLDERID = :F",
                            TFbSession::Params({{"F", TAnyVariant(static_cast<std::int32_t>(std::stol(Id)))}}))
                    .AsInteger(),
                Row[0].AsInteger());
  // The first board of the lead's order is the first team board.
  const std::string Order = Session.Scalar("SELECT BOARDSORTTEXT FROM T_SYS").AsString();
  ASSERT_FALSE(Order.empty());
  EXPECT_EQ(
      Session
          .Scalar("SELECT BOARDNAME FROM T_BOARD WHERE BOARDID = :B",
                  TFbSession::Params(
                      {{"B", TAnyVariant(static_cast<std::int32_t>(std::stol(TxStr::SplitListText(Order).front())))}}))
          .AsString(),
      "精品男装");
  // A second import appends; a file that is not a database is told.
  ASSERT_EQ(Admin.Import(Own, Imported), "");
  EXPECT_EQ(TxStr::SplitListText(Session.Scalar("SELECT BOARDSORTTEXT FROM T_SYS").AsString()).size(), 8u);
  EXPECT_NE(Admin.Import(Files.WriteFile("not.fdb", "text"), Imported), "");
}

}  // namespace
