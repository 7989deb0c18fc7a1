/*
 * Checks how fields of an entity become database parameters and how a connection is opened or
 * fails. A member expression picks fields by name, the mapping turns the picked fields into
 * parameters kept on the database object, and inserts then use them; loads fill an entity from the
 * row found. The connection tests bind their own connection and record message boxes instead of
 * showing them, so the text a user would see can be compared. The failure text is also built
 * directly from given errors, with no database involved.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>

#include "DbFixture.h"
#include "DbTestEntities.h"
#include "core/db/zAnyDB_Firedac.h"

using namespace dbtest;

namespace {

// Selected lists the expected names in the order of the class's members, whatever order the
// expression has.
struct TExpressionCase {
  const char* Expression;
  std::string Selected;
};

// Commas and blanks both separate names, in ASCII or full width, and the minus sign may be either
// as well; case is ignored. Only whole names match, so "Board" picks nothing, and neither does an
// empty expression. "all -FolderSortText -BoardID" starts from four members and leaves BoardName
// and KnowledgeSortText.
TEST(MemberExpression, SelectsMembersOfABoard) {
  const std::vector<TExpressionCase> Cases = {
      {"all", "BoardID,BoardName,FolderSortText,KnowledgeSortText"},
      {"all,-BoardID", "BoardName,FolderSortText,KnowledgeSortText"},
      {"ALL , -BOARDID", "BoardName,FolderSortText,KnowledgeSortText"},
      {"all,－BoardID", "BoardName,FolderSortText,KnowledgeSortText"},
      {"  all －BoardID  ", "BoardName,FolderSortText,KnowledgeSortText"},
      {"all -FolderSortText -BoardID", "BoardName,KnowledgeSortText"},
      {"BoardName", "BoardName"},
      {"BoardName FolderSortText", "BoardName,FolderSortText"},
      {"BoardName,FolderSortText", "BoardName,FolderSortText"},
      {"BoardName，FolderSortText", "BoardName,FolderSortText"},
      {"BoardName　FolderSortText", "BoardName,FolderSortText"},
      {"boardname", "BoardName"},
      {"Board", ""},
      {"", ""},
  };
  TBoard B;
  for (const auto& C : Cases) {
    std::string Got;
    for (const auto& M : B.GetEntityInfoClass()->Members)
      if (TMemberExpression(C.Expression).Selects(M.Name)) Got += (Got.empty() ? "" : ",") + M.Name;
    EXPECT_EQ(Got, C.Selected) << C.Expression;
  }
}

// These names stay barred even when the expression asks for them outright. Case and surrounding
// blanks do not get round that, as " keyidvalue " shows.
TEST(MemberExpression, TableMembersAreNeverSelected) {
  for (const char* Name : {"FTableName", "KeyIDName", " keyidvalue "}) {
    EXPECT_FALSE(TMemberExpression("all").Selects(Name)) << Name;
    EXPECT_FALSE(TMemberExpression(Name).Selects(Name)) << Name;
  }
}

// A class that is not itself an entity is mapped through the closest base whose name has an entity
// prefix. With no such base the result is null, so callers have to check it.
TEST(EntityClass, NearestEntityClassIsMapped) {
  TBoard B;
  ASSERT_NE(B.GetEntityInfoClass(), nullptr);
  EXPECT_EQ(B.GetEntityInfoClass()->ClassName, "TEntity_Board");
  TPlainRecord P;
  EXPECT_EQ(P.GetEntityInfoClass(), nullptr);
  for (const char* Name : {"TEntity_X", "tentityinfo_X", "T_Entity_X", "T_EntityInfo_X"})
    EXPECT_TRUE(TEntityClassInfo::IsEntityClassName(Name)) << Name;
  EXPECT_FALSE(TEntityClassInfo::IsEntityClassName("TBoard"));
}

TEST(EntityClass, ClearAndCopy) {
  TBoard A;
  A.BoardID = 3;
  A.BoardName = "甲";
  A.FolderSortText = "1,2";
  A.LastActive = 9;
  TEntity_Board B;
  // The result names the fields copied. The key is left out here, so B keeps its own 0 instead of
  // taking over 3.
  EXPECT_EQ(B.CopyFromOtherInfo(A, "all,-BoardID"), "BoardName,FolderSortText,KnowledgeSortText");
  EXPECT_EQ(B.BoardID, 0);
  EXPECT_EQ(B.BoardName, "甲");
  TEntity_Knowledge K;
  // Nothing is copied between these two entity classes, and that is reported by an empty list of
  // names, not by an error.
  EXPECT_EQ(A.CopyToOtherInfo(K, "all"), "");
  A.ClearEntityInfo();
  EXPECT_EQ(A.BoardID, 0);
  EXPECT_EQ(A.BoardName, "");
  EXPECT_EQ(A.LastActive, 9);  // not persisted, not cleared
}

class MappingTest : public TDbFixture {};

TEST_F(MappingTest, ParametersFromAnEntity) {
  TBoard B;
  B.BoardID = 7;
  B.BoardName = "名";
  // Each call appends to the same parameter list: three values at 0 to 2, then the condition at 3,
  // four in all.
  EXPECT_EQ(DB().AddInParams_FromEntifyInfo(B, "all,-BoardID"), "BoardName,FolderSortText,KnowledgeSortText");
  EXPECT_EQ(DB().AddWhereParams_FromEntityInfo(B, "BoardID"), "BoardID");
  EXPECT_EQ(DB().Params().Count(), 4u);
  EXPECT_EQ(DB().Params()[0].VariantValue, TAnyVariant("名"));
  EXPECT_EQ(DB().Params()[3].ParamDirection, TAnyParamDirection::pdWhere);
  // Without this the parameters of the earlier calls would still be in the list for the next ones.
  DB().ClearParamsAndSqlText();
  // Takes the fields the object declares outside its entity class, so "all" gives LastActive alone
  // and none of the stored columns.
  EXPECT_EQ(DB().AddInParams_FromObject(B, "all"), "LastActive");
  DB().ClearParamsAndSqlText();
  EXPECT_EQ(DB().AddInParams_ByClass(B, TEntity_Board::ClassInfo(), "BoardID"), "BoardID");
  DB().ClearParamsAndSqlText();
  TPlainRecord P;
  // A record without an entity class adds no parameters and does not fail.
  EXPECT_EQ(DB().AddInParams_FromEntifyInfo(P, "all"), "");
  EXPECT_EQ(DB().Params().Count(), 0u);
}

TEST_F(MappingTest, LoadSingleRecordByIdAndNo) {
  TBoard B;
  B.BoardName = "客服";
  B.FolderSortText = "3,1";
  DB().AddInParams_FromEntifyInfo(B, "all");
  // B still has BoardID 0 and "all" includes it, yet the row gets the next free key, 1 in an empty
  // table.
  const int Key = DB().DoInsert_ReturnNewNextID("t_Board", "BoardID");
  ASSERT_EQ(Key, 1);
  TBoard R;
  // The select is passed without a condition; the method narrows it to the given key. When no row
  // matches it returns false, as the next load shows.
  EXPECT_TRUE(R.LoadSingleRecord_ByID("select * from t_Board", "BoardID", Key));
  EXPECT_EQ(R.BoardID, 1);
  EXPECT_EQ(R.BoardName, "客服");
  EXPECT_EQ(R.FolderSortText, "3,1");
  TBoard Missing;
  EXPECT_FALSE(Missing.LoadSingleRecord_ByID("select * from t_Board", "BoardID", 2));
  TBoard ByNo;
  EXPECT_TRUE(ByNo.LoadSingleRecord_ByNo("select * from t_Board", "BoardName", "客服"));
  EXPECT_EQ(ByNo.BoardID, 1);
}

// ---- connection ----

class ConnectionTest : public ::testing::Test {
 protected:
  ConnectionTest() { DB.BindConnection(&Dm.FDConnection1, &Dm.FDTransaction1); }
  TScriptedDialogs Dialogs;
  TTempDir Folder;
  // Declared before DB, which holds on to its connection and transaction, so it is destroyed after
  // DB.
  TDmDB Dm;
  TAnyDB_Firedac_Firebird DB;

  // Expects exactly one box, and a caller that opens twice has to count or clear in between. An
  // ASSERT that fails in here ends this helper only, not the test that called it.
  void ExpectConnectionMessage(const std::string& APath) {
    ASSERT_EQ(Dialogs.MessageBoxes().size(), 1u);
    const auto& Box = Dialogs.MessageBoxes()[0];
    EXPECT_EQ(Box.Caption, "数据库连接失败");
    EXPECT_EQ(Box.Flags, MsgBoxFlag::IconStop);
    const std::string Sep(49, '-');
    // A search from position 0 backwards is a test for the beginning of the text. What follows the
    // path comes from the driver and is left open.
    EXPECT_EQ(Box.Text.rfind("数据库连接失败！\r\n" + Sep + "\r\n" + APath + "\r\n" + Sep + "\r\n", 0), 0u) << Box.Text;
    EXPECT_EQ(Box.Text.find("解决方法"), std::string::npos);
    EXPECT_EQ(Dialogs.RegionalSettingsOpened(), 0);
    EXPECT_FALSE(DB.IsConnected());
  }
};

TEST_F(ConnectionTest, LocalParametersUseTheDefaults) {
  TFirebirdConnectionParams P;
  P.FromLocal_UTF8("/x/knowledge.fdb");
  EXPECT_EQ(P.UserName, "SYSDBA");
  EXPECT_EQ(P.Password, TFirebirdConnectionParams::DefaultPassword());
  EXPECT_FALSE(P.Password.empty());
  EXPECT_EQ(P.lc_ctype, "UTF8");
  EXPECT_EQ(P.ServerIP, "");
  // The character set is stored in upper case, whatever case it is given in.
  P.FromLocal("/y.fdb", "none", "u", "p");
  EXPECT_EQ(P.lc_ctype, "NONE");
  EXPECT_EQ(P.UserName, "u");
  P.Clear();
  EXPECT_EQ(P.ServerPort, 3050);
  DB.SetConnectionParams_Local_UTF8("/x/knowledge.fdb");
  EXPECT_EQ(Dm.FDConnection1.Param("Database"), "/x/knowledge.fdb");
  EXPECT_EQ(Dm.FDConnection1.Param("Server"), "");
  EXPECT_EQ(Dm.FDConnection1.Param("DriverID"), "FB");
  EXPECT_EQ(Dm.FDConnection1.Param("CharacterSet"), "UTF8");
}

TEST_F(ConnectionTest, MissingFileGivesTheMessage) {
  const std::string Path = (Folder.Path() / "missing.fdb").string();
  DB.SetConnectionParams_Local_UTF8(Path);
  EXPECT_FALSE(DB.OpenConnection(true));
  ExpectConnectionMessage(Path);
}

TEST_F(ConnectionTest, FileThatIsNotADatabaseGivesTheMessage) {
  const std::string Path = (Folder.Path() / "text.fdb").string();
  std::ofstream(Path) << "not a database\n";
  DB.SetConnectionParams_Local_UTF8(Path);
  EXPECT_FALSE(DB.OpenConnection(true));
  ExpectConnectionMessage(Path);
  // With false the failure is only returned: the count stays at the one box from the call before.
  EXPECT_FALSE(DB.OpenConnection(false));
  EXPECT_EQ(Dialogs.MessageBoxes().size(), 1u);
}

TEST_F(ConnectionTest, FileHeldByAnotherProcessGivesTheMessage) {
  const std::string Path = (Folder.Path() / "held.fdb").string();
  {
    // Closed before copying so that the copy is complete. Only the copy is used after this block.
    TTempDatabase Maker;  // a real database, copied while closed
    Maker.DB.CloseConnection();
    std::filesystem::copy_file(Maker.FilePath(), Path);
  }
  // The other process creates this file to report that it has the database open. The wait below
  // checks 600 times with 50 ms between, about 30 seconds at most.
  const std::string Marker = (Folder.Path() / "open.marker").string();
  const std::string Command = std::string("'") + QUILLET_DB_HOLDER + "' '" + Path + "' '" + Marker + "'";
  // Opened for writing, so the other process has a pipe as its input. pclose below closes that
  // pipe, waits for the process to end and returns its exit status.
  FILE* Holder = popen(Command.c_str(), "w");
  ASSERT_NE(Holder, nullptr);
  // Waits for the other process to hold the file; bounded so a broken holder
  // fails the test instead of hanging it.
  for (int I = 0; I < 600 && !std::filesystem::exists(Marker); ++I)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  ASSERT_TRUE(std::filesystem::exists(Marker));
  DB.SetConnectionParams_Local_UTF8(Path);
  EXPECT_FALSE(DB.OpenConnection(true));
  ExpectConnectionMessage(Path);
  EXPECT_NE(Dialogs.MessageBoxes()[0].Text.find("数据库文件正被另一个程序使用"), std::string::npos);
  EXPECT_EQ(pclose(Holder), 0);
  // Free again once the other process let go.
  Dialogs.Clear();
  // The same object opens the file after its earlier failure, without its parameters being set
  // again.
  EXPECT_TRUE(DB.OpenConnection(true));
  EXPECT_TRUE(Dialogs.MessageBoxes().empty());
}

TEST_F(ConnectionTest, ReopenAndClose) {
  TTempDatabase Other;
  // The fixture's own connection has to let go of the file before DB opens it.
  Other.DB.CloseConnection();
  DB.SetConnectionParams_Local_UTF8(Other.FilePath());
  EXPECT_TRUE(DB.OpenConnection(true));
  EXPECT_TRUE(DB.ReOpenDatabase());
  EXPECT_TRUE(DB.IsConnected());
  DB.CloseConnection();
  EXPECT_FALSE(DB.IsConnected());
  EXPECT_TRUE(Dialogs.MessageBoxes().empty());
}

struct TFailureTextCase {
  const char* Name;
  std::string Server;
  std::string Error;
  bool ClientError;
  bool Remedy;
};

// The remedy needs both the transliteration text somewhere in the error and the flag that the
// client raised it; either one alone is not enough.
TEST(ConnectionFailureText, RemedyLinesOnlyForTheClientsTransliterationError) {
  const std::string Transliterate = "Cannot transliterate character between character sets";
  const std::vector<TFailureTextCase> Cases = {
      {"client transliteration", "", "open failed\n-" + Transliterate, true, true},
      {"other client error", "", "I/O error during \"open\"", true, false},
      {"not the client's", "", Transliterate, false, false},
      {"with server", "10.0.0.2", "refused", true, false},
  };
  const std::string Sep(49, '-');
  for (const auto& C : Cases) {
    const std::string Text = TAnyDB_Firedac::MakeConnectionFailureText(C.Server, "D:\\k.fdb", C.Error, C.ClientError);
    // With a server the place is written as server@path, otherwise as the path alone.
    const std::string Where = C.Server.empty() ? "D:\\k.fdb" : C.Server + "@D:\\k.fdb";
    std::string Expected = "数据库连接失败！\r\n" + Sep + "\r\n" + Where + "\r\n" + Sep + "\r\n" + C.Error;
    if (C.Remedy)
      Expected += "\r\n" + Sep +
                  "\r\n解决方法：\r\n1、将软件复制或者安装到全英文的目录中，目录路径中不能有中文汉字\r\n"
                  "2、打开【控制面板\\区域和语言\\管理\\非Unicode程序的语言】，点击【更改系统区域设置】，"
                  "将【当前系统区域设置】改为 中文(简体,中国)，然后重启计算机\r\n"
                  "3、联系软件客服人员，qq远程协助解决";
    EXPECT_EQ(Text, Expected) << C.Name;
    EXPECT_EQ(TAnyDB_Firedac::IsTransliterationError(C.Error, C.ClientError), C.Remedy) << C.Name;
  }
}

}  // namespace
