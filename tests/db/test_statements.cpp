/*
 * Runs the database object against a real test database and checks statement texts, row counts,
 * messages and stored values. A test gathers parameters, and often SQL text, on DB() and then
 * calls one operation, which builds the statement, executes it and leaves parameters and text
 * empty for the next. Gathering must therefore come right before the operation that uses it, and
 * whatever is left over would leak into the next statement. Outcomes are read from the return
 * value, the Last...RowCount fields, LastExceptionMessage, which later successes don't clear, and
 * the recorded message boxes.
 */
#include <gtest/gtest.h>

#include <functional>
#include <sstream>

#include "DbFixture.h"
#include "DbTestEntities.h"
#include "core/db/zAnyDB_Firedac.h"

using namespace dbtest;

namespace {

using TLines = std::vector<std::string>;

class StatementTest : public TDbFixture {
 protected:
  // Names the rows "B" plus key, which later checks rely on, as in "B1" or like 'B%'. Each
  // DoInsert uses up its two parameters, so the loop can add the next pair at once. A failing
  // ASSERT here leaves this helper but not the calling test.
  void InsertBoards(std::initializer_list<int> AKeys) {
    for (int Key : AKeys) {
      DB().AddInParam("BoardID", Key);
      DB().AddInParam("BoardName", "B" + std::to_string(Key));
      ASSERT_TRUE(DB().DoInsert("t_Board")) << DB().LastExceptionMessage;
    }
  }
};

// Expected holds the statement as separate lines, spaces at the line ends included, because the
// where part is added as a line of its own.
struct TTextCase {
  const char* Name;
  std::function<void(TAnyDB&)> Run;
  TLines Expected;
};

TEST_F(StatementTest, GeneratedStatementTextsAreExact) {
  // In the update, "-BoardID" keeps the key out of the Set list, so it appears just in the where
  // part. In the inserts the key stands once, as the last field.
  const std::vector<TTextCase> Cases = {
      {"board update",
       [](TAnyDB& D) {
         TBoard B;
         B.BoardID = 4;
         D.AddInParams_FromEntifyInfo(B, "all,-BoardID");
         D.DoUpdate("t_Board", "BoardID", B.BoardID);
       },
       {"Update t_Board Set BoardName=:BoardName,FolderSortText=:FolderSortText,KnowledgeSortText=:KnowledgeSortText ",
        " where BoardID=:BoardID"}},
      {"folder delete",
       [](TAnyDB& D) { D.DoDelete("t_Folder", "FolderID", 3); },
       {"delete from t_Folder ", " where FolderID=:FolderID"}},
      {"knowledge insert",
       [](TAnyDB& D) {
         TEntity_Knowledge K;
         D.AddInParams_FromEntifyInfo(K, "all");
         D.DoInsert_ReturnNewNextID("t_Knowledge", "KnowledgeID");
       },
       {"Insert Into t_Knowledge(FolderID,ContentType,Phrase,AttachmentFilePath,ImageFilePath,KnowledgeID) "
        "Values(:FolderID,:ContentType,:Phrase,:AttachmentFilePath,:ImageFilePath,:KnowledgeID)"}},
      {"board insert",
       [](TAnyDB& D) {
         TBoard B;
         D.AddInParams_FromEntifyInfo(B, "all");
         D.DoInsert_ReturnNewNextID("t_Board", "BoardID");
       },
       {"Insert Into t_Board(BoardName,FolderSortText,KnowledgeSortText,BoardID) "
        "Values(:BoardName,:FolderSortText,:KnowledgeSortText,:BoardID)"}},
  };
  for (const auto& C : Cases) {
    // The log is emptied so that the size of 1 counts this case alone. However the insert cases
    // find their new key, that adds no second entry.
    DB().Statements.clear();
    C.Run(DB());
    ASSERT_EQ(DB().Statements.size(), 1u) << C.Name;
    EXPECT_EQ(DB().Statements[0], C.Expected) << C.Name;
    EXPECT_TRUE(StateIsEmpty()) << C.Name;
  }
}

TEST_F(StatementTest, WhereAndUpdateTextsWithoutParametersAreEmpty) {
  // Used on its own, without a database: with no parameters the builders return an empty text
  // rather than a half statement.
  TAnyFieldParamList L;
  EXPECT_EQ(L.MakeInsertSql("t"), "");
  EXPECT_EQ(L.MakeUpdateSql("t"), "");
  EXPECT_EQ(L.MakeWhereSql(), "");
}

TEST_F(StatementTest, FirstKeyOfAnEmptyTableIsOne) {
  TBoard B;
  B.BoardName = "first";
  DB().AddInParams_FromEntifyInfo(B, "all");
  // No largest key exists yet, which counts as 0, so the first key is 1. The second check shows
  // that the row was really stored under it.
  EXPECT_EQ(DB().DoInsert_ReturnNewNextID("t_Board", "BoardID"), 1);
  EXPECT_EQ(DB().GetNextKeyID("t_Board", "BoardID"), 2);
}

TEST_F(StatementTest, NextKeyIsOneAboveTheLargest) {
  // The gap from 3 to 6 is not filled; 7 is the largest, so the new key is 8.
  InsertBoards({1, 2, 7});
  DB().AddInParam("BoardName", "new");
  EXPECT_EQ(DB().DoInsert_ReturnNewNextID("t_Board", "BoardID"), 8);
  EXPECT_EQ(DB().DoSelect_ScalarStr("select BoardName from t_Board", "BoardID", 8), "new");
}

TEST_F(StatementTest, NextKeyOverOtherTables) {
  InsertBoards({1, 2});
  // Puts BoardID 9 into the other table while t_Board ends at 2. The larger one decides, so the
  // next key is 10 and not 3.
  ASSERT_TRUE(DB().DoExecNonQuery("insert into t_Folder(FolderID, BoardID) values(9, 9)"));
  EXPECT_EQ(DB().GetNextKeyID_WithOtherTables("t_Board", "BoardID", "t_Folder"), 10);
  // The table list may be split by a semicolon, and a comma left at its end, as in the insert
  // below, does no harm.
  EXPECT_EQ(DB().GetMaxKeyID("t_Board;t_Folder", "BoardID"), 9);
  DB().AddInParam("BoardName", "x");
  // Still 10, because asking for the next key above reserved nothing.
  EXPECT_EQ(DB().DoInsert_ReturnNewNextID("t_Board", "BoardID", "t_Folder,"), 10);
}

TEST_F(StatementTest, FailingKeyQueryCountsAsZero) {
  // The query on a missing table fails and counts as a largest key of 0, so the answer is 1 and
  // not an error.
  EXPECT_EQ(DB().GetNextKeyID("t_Missing", "BoardID"), 1);
  DB().AddInParam("X", 1);
  // A return of 0 means that no row was inserted, although a key had been worked out. The row
  // count of -1 marks a statement that failed, while 0 stands for one that ran and touched
  // nothing.
  EXPECT_EQ(DB().DoInsert_ReturnNewNextID("t_Missing", "ID"), 0);
  EXPECT_EQ(DB().LastInsertRowCount, -1);
  EXPECT_TRUE(StateIsEmpty());
}

struct TGuardCase {
  const char* Sql;
  const char* Message;
};

// An update or delete without a where clause is stopped before execution, with a message box in
// place of an engine error. Upper or lower case and leading spaces must not get a statement past
// the check.
TEST_F(StatementTest, GuardRefusesUpdateAndDeleteWithoutWhere) {
  InsertBoards({1, 2});
  const std::vector<TGuardCase> Cases = {
      {"update t_Board set BoardName='gone'", "Update语句中Where条件不能为空"},
      {"UPDATE t_Board SET BoardName='gone'", "Update语句中Where条件不能为空"},
      {"  update t_Board set BoardName='gone'", "Update语句中Where条件不能为空"},
      {"delete from t_Board", "Delete语句中Where条件不能为空"},
      {"Delete From t_Board", "Delete语句中Where条件不能为空"},
  };
  for (const auto& C : Cases) {
    Dialogs.Clear();
    // Neither the boxes nor the last message reset themselves between statements, so leftovers of
    // the previous case would distort the checks below.
    DB().LastExceptionMessage.clear();
    DB().SetSqlText(C.Sql);
    // The first word of the expected message decides whether DoUpdate or DoDelete is called and
    // which row count is read.
    const bool IsUpdate = std::string(C.Message).starts_with("Update");
    EXPECT_FALSE(IsUpdate ? DB().DoUpdate() : DB().DoDelete()) << C.Sql;
    EXPECT_EQ(IsUpdate ? DB().LastUpdateRowCount : DB().LastDeleteRowCount, -1) << C.Sql;
    ASSERT_EQ(Dialogs.MessageBoxes().size(), 1u) << C.Sql;
    EXPECT_EQ(Dialogs.MessageBoxes()[0].Text, C.Message);
    EXPECT_EQ(Dialogs.MessageBoxes()[0].Caption, "");
    EXPECT_EQ(Dialogs.MessageBoxes()[0].Flags, MsgBoxFlag::IconStop);
    // It never reached the engine.
    EXPECT_EQ(DB().LastExceptionMessage, "") << C.Sql;
    EXPECT_TRUE(StateIsEmpty()) << C.Sql;
  }
  // Both rows still exist under their old names, so no refused statement renamed or deleted them.
  EXPECT_EQ(DB().DoSelect_ScalarInt("select count(*) from t_Board where BoardName like 'B%'"), 2);
}

TEST_F(StatementTest, GuardBoxShowsWithNothingOfTheRefusedStatementPending) {
  InsertBoards({1});
  // Another statement gets in while the box is open.
  Dialogs.WhileShown = [&] {
    // The refused statement must be cleared before the box opens. Otherwise its BoardName
    // parameter would mix with the one added next.
    EXPECT_TRUE(StateIsEmpty());
    DB().AddInParam("BoardName", TAnyVariant(std::string("meanwhile")));
    EXPECT_TRUE(DB().DoUpdate("t_Board", "BoardID", TAnyVariant(1)));
  };
  DB().AddInParam("BoardName", TAnyVariant(std::string("gone")));
  DB().SetSqlText("update t_Board set BoardName=:BoardName");
  EXPECT_FALSE(DB().DoUpdate());
  EXPECT_EQ(Dialogs.MessageBoxes().size(), 1u);
  EXPECT_TRUE(StateIsEmpty());
  // The update made while the box was open took effect, and the refused one changed nothing after
  // the box closed.
  EXPECT_EQ(DB().DoSelect_ScalarStr("select BoardName from t_Board where BoardID = 1"), "meanwhile");
}

TEST_F(StatementTest, GuardAlsoStopsExecNonQuery) {
  InsertBoards({1});
  // The general execute call goes through the same check, so it is no way round the where rule.
  EXPECT_FALSE(DB().DoExecNonQuery("delete from t_Board"));
  EXPECT_EQ(Dialogs.MessageBoxes().size(), 1u);
  EXPECT_EQ(DB().GetRecordCount_ByTableName("t_Board"), 1);
}

// Row counts of 0 are judged differently: an update or delete that matches nothing is a success,
// but an insert that adds nothing is a failure.
TEST_F(StatementTest, UpdateOfNoRowSucceedsInsertOfNoRowFails) {
  DB().AddInParam("BoardName", "x");
  EXPECT_TRUE(DB().DoUpdate("t_Board", "BoardID", 42));
  EXPECT_EQ(DB().LastUpdateRowCount, 0);
  // The condition 1=0 gives a valid insert that produces no rows, the way to reach a count of 0
  // without an error.
  DB().SetSqlText("insert into t_Board(BoardID) select BoardID + 100 from t_Board where 1=0");
  EXPECT_FALSE(DB().DoInsert());
  EXPECT_EQ(DB().LastInsertRowCount, 0);
  EXPECT_TRUE(DB().DoDelete("t_Board", "BoardID", 42));
  EXPECT_EQ(DB().LastDeleteRowCount, 0);
}

TEST_F(StatementTest, UpdateWithoutInParametersFails) {
  // The key is a where parameter, so the Set list stays empty and there is no statement to run.
  // Unlike a refusal by the guard, this does leave an exception message.
  EXPECT_FALSE(DB().DoUpdate("t_Board", "BoardID", 1));
  EXPECT_EQ(DB().LastUpdateRowCount, -1);
  EXPECT_NE(DB().LastExceptionMessage, "");
  EXPECT_TRUE(StateIsEmpty());
}

TEST_F(StatementTest, UpdateTouchesOnlyTheKeyedRow) {
  InsertBoards({1, 2});
  DB().AddInParam("BoardName", "changed");
  ASSERT_TRUE(DB().DoUpdate("t_Board", "BoardID", 2));
  EXPECT_EQ(DB().LastUpdateRowCount, 1);
  EXPECT_EQ(DB().DoSelect_Strings("select BoardName from t_Board order by BoardID"), (TLines{"B1", "changed"}));
}

TEST_F(StatementTest, ParameterWithoutMarkerIsIgnored) {
  DB().SetSqlText("insert into t_Board(BoardID, BoardName) values(:BoardID, :BoardName)");
  DB().AddInParam("BoardID", 5);
  // Stands between the two real parameters on purpose: values are bound by name, so an extra one
  // must not shift those after it.
  DB().AddInParam("Unused", 99);
  DB().AddInParam("BoardName", "five");
  EXPECT_TRUE(DB().DoInsert()) << DB().LastExceptionMessage;
  EXPECT_EQ(DB().DoSelect_ScalarStr("select BoardName from t_Board where BoardID=5"), "five");
}

TEST_F(StatementTest, MarkersInsideQuotesAndCommentsAreText) {
  // Only :BoardID and :Tail are real markers. The ones in the comments and in the quoted text must
  // neither ask for a value nor be replaced, so the stored name is ":BoardName" followed by "!".
  DB().SetSqlText(
      "insert into t_Board(BoardID, BoardName) /* :nope */ values(:BoardID, ':BoardName' || :Tail) -- :gone");
  DB().AddInParam("BoardID", 6);
  DB().AddInParam("Tail", "!");
  EXPECT_TRUE(DB().DoInsert()) << DB().LastExceptionMessage;
  EXPECT_EQ(DB().DoSelect_ScalarStr("select BoardName from t_Board where BoardID=6"), ":BoardName!");
}

TEST_F(StatementTest, SameInParameterTwiceKeepsTheSecondValue) {
  DB().AddInParam("BoardName", "first");
  // Parameter names are compared without regard to case, so this replaces the first value instead
  // of adding a second parameter.
  DB().AddInParam("boardname", "second");
  ASSERT_EQ(DB().Params().Count(), 1u);
  EXPECT_EQ(DB().Params()[0].VariantValue, TAnyVariant("second"));
  // No statement ran that would have used up the parameter, so the test clears it itself.
  DB().ClearParamsAndSqlText();
}

TEST_F(StatementTest, DeleteParamRemovesTheLastOfThatName) {
  // The same name is allowed once as a value and once as a condition, as in an update that changes
  // its own key field. DeleteParam then takes the one added last, here the condition, and leaves
  // the value.
  DB().AddInParam("A", 1);
  DB().AddWhereParam("A", 2);
  EXPECT_TRUE(DB().DeleteParam("a"));
  ASSERT_EQ(DB().Params().Count(), 1u);
  EXPECT_EQ(DB().Params()[0].ParamDirection, TAnyParamDirection::pdIn);
  EXPECT_FALSE(DB().DeleteParam("B"));
  DB().ClearAll();
}

struct TTextRoundTrip {
  const char* Name;
  std::string Written;
  std::string Read;
};

// The column holds 20 characters, and longer text is cut without an error. The limit counts
// characters and not bytes: 21 Chinese characters take 63 bytes in UTF-8, and 20 of them, 60
// bytes, are kept.
TEST_F(StatementTest, TextRoundTripsAndIsCutToTheColumn) {
  std::string Long21;
  for (int I = 0; I < 21; ++I) Long21 += "汉";
  std::string Cut20;
  for (int I = 0; I < 20; ++I) Cut20 += "汉";
  // In the last case the emoji replaces one x, which leaves 25 characters. It counts as one
  // despite its four bytes, so 19 x's follow it in the stored text.
  const std::vector<TTextRoundTrip> Cases = {
      {"chinese", "客服聊天助手", "客服聊天助手"},
      {"mixed", "Quillet 助手 ①", "Quillet 助手 ①"},
      {"exactly twenty", Cut20, Cut20},
      {"one over", Long21, Cut20},
      {"ascii over", std::string(30, 'a'), std::string(20, 'a')},
      {"four-byte characters", std::string(25, 'x').replace(0, 1, "😀"), "😀" + std::string(19, 'x')},
  };
  int Key = 0;
  for (const auto& C : Cases) {
    ++Key;
    DB().AddInParam("BoardID", Key);
    DB().AddInParam("BoardName", C.Written);
    ASSERT_TRUE(DB().DoInsert("t_Board")) << C.Name << ": " << DB().LastExceptionMessage;
    EXPECT_EQ(DB().DoSelect_ScalarStr("select BoardName from t_Board", "BoardID", Key), C.Read) << C.Name;
  }
}

TEST_F(StatementTest, LengthLimitedInParamCutsCharacters) {
  // The third argument cuts when the parameter is added, before any database is involved: four of
  // the six characters remain, with none split.
  DB().AddInParam("BoardName", std::string("客服聊天助手"), 4);
  EXPECT_EQ(DB().Params()[0].VariantValue, TAnyVariant("客服聊天"));
  DB().ClearParamsAndSqlText();
}

TEST_F(StatementTest, HundredKilobyteTextBlobRoundTrips) {
  // Each line carries its own offset, so a lost, repeated or swapped piece of the blob would show
  // in the comparison.
  std::string Text;
  while (Text.size() < 100 * 1024) Text += "第" + std::to_string(Text.size()) + "行：客服回复 text\r\n";
  struct TBlobCase {
    const char* Name;
    std::function<void()> Add;
  };
  const std::vector<TBlobCase> Cases = {
      {"memo", [&] { DB().AddInParam_Memo("Body", Text); }},
      {"variant", [&] { DB().AddInParam("Body", Text); }},
  };
  int Key = 0;
  for (const auto& C : Cases) {
    DB().AddInParam("ID", ++Key);
    C.Add();
    ASSERT_TRUE(DB().DoInsert("t_Sample")) << C.Name << ": " << DB().LastExceptionMessage;
    const std::string Back = DB().DoSelect_ScalarStr("select Body from t_Sample", "ID", Key);
    EXPECT_EQ(Back.size(), Text.size()) << C.Name;
    // Compared inside EXPECT_TRUE so that a failure doesn't print two texts of a hundred
    // kilobytes.
    EXPECT_TRUE(Back == Text) << C.Name;
  }
  // The parameter gets a pointer, so the stream has to live until DoInsert has run. Key 3 follows
  // the two used by the loop.
  std::istringstream Stream(Text);
  DB().AddInParam("ID", 3);
  DB().AddInParam_Stream("Body", &Stream);
  ASSERT_TRUE(DB().DoInsert("t_Sample")) << DB().LastExceptionMessage;
  EXPECT_TRUE(DB().DoSelect_ScalarStr("select Body from t_Sample", "ID", 3) == Text);
}

TEST_F(StatementTest, ValuesOfEveryKindRoundTrip) {
  TEntity_Sample S;
  S.ID = 1;
  S.Body = "正文";
  // A leap day with hours, minutes and seconds, so that a wrong calendar or a lost time of day is
  // noticed.
  S.Stamp = TDateTime::Encode(2024, 2, 29, 13, 45, 6);
  S.Amount = 12.5;
  S.Flag = true;
  S.Num = -7;
  S.Txt = "abc";
  DB().AddInParams_FromEntifyInfo(S, "all");
  ASSERT_TRUE(DB().DoInsert("t_Sample")) << DB().LastExceptionMessage;
  TEntity_Sample R;
  ASSERT_TRUE(R.LoadSingleRecord_ByID("select * from t_Sample", "ID", 1));
  EXPECT_EQ(R.Body, S.Body);
  // The stamp is a number of days in a double, and the database keeps a limited fraction of a
  // second. The tolerance of 1e-8 days is about 0.9 milliseconds.
  EXPECT_NEAR(R.Stamp.Value, S.Stamp.Value, 1e-8);
  EXPECT_EQ(R.Amount, 12.5);
  EXPECT_TRUE(R.Flag);
  EXPECT_EQ(R.Num, -7);
  EXPECT_EQ(R.Txt, "abc");
  // ReadFromDataset returns the names of the members it filled, so the list proves that no column
  // was passed over.
  EXPECT_EQ(R.ReadFromDataset(*DB().DoSelect_DataSet("select * from t_Sample")), "ID,Body,Stamp,Amount,Flag,Num,Txt");
}

TEST_F(StatementTest, DoubleIntoADateTimeFieldIsATimeStamp) {
  DB().SetSqlText("insert into t_Sample(ID, Stamp) values(:ID, :StampDateTime)");
  DB().AddInParam("ID", 1);
  const double Day = TDateTime::Encode(2023, 5, 6, 7, 8, 9).Value;
  // The value is handed over as a plain double of days. It must arrive as a point in time, which
  // the text read back shows down to the second.
  DB().AddParam(TAnyParamDirection::pdIn, "StampDateTime", "StampDateTime", Day);
  ASSERT_TRUE(DB().DoInsert()) << DB().LastExceptionMessage;
  EXPECT_EQ(DB().DoSelect_ScalarStr("select Stamp from t_Sample"), "2023-05-06 07:08:09");
}

TEST_F(StatementTest, NullColumnsReadAsZeroAndEmpty) {
  ASSERT_TRUE(DB().DoExecNonQuery("insert into t_Sample(ID) values(1)"));
  TEntity_Sample S;
  // The members start with other values, so the test fails if a null column is merely skipped and
  // the old value stays.
  S.Body = "old";
  S.Num = 5;
  S.Flag = true;
  S.Amount = 1;
  S.Stamp = TDateTime{3};
  ASSERT_TRUE(S.LoadSingleRecord_ByID("select * from t_Sample", "ID", 1));
  EXPECT_EQ(S.Body, "");
  EXPECT_EQ(S.Txt, "");
  EXPECT_EQ(S.Num, 0);
  EXPECT_FALSE(S.Flag);
  EXPECT_EQ(S.Amount, 0);
  EXPECT_EQ(S.Stamp.Value, 0);
  // A null is an ordinary value here and must not raise the read error box.
  EXPECT_TRUE(Dialogs.MessageBoxes().empty());
}

TEST_F(StatementTest, ReadErrorShowsTheMessageAndGoesOn) {
  ASSERT_TRUE(DB().DoExecNonQuery("insert into t_Board(BoardID, BoardName, FolderSortText) values(3, 'x', 'y')"));
  // BoardName lands in an integer member: the row is read all the same.
  class TEntity_Odd : public TMyEntityInfo {
   public:
    std::int32_t BoardID = 0;
    // Starts at 9 so that the check for 0 below shows the failed read resetting it.
    std::int32_t BoardName = 9;
    std::string FolderSortText;
    QUILLET_ENTITY_CLASS(TEntity_Odd, nullptr, QUILLET_MEMBER(TEntity_Odd, BoardID),
                         QUILLET_MEMBER(TEntity_Odd, BoardName), QUILLET_MEMBER(TEntity_Odd, FolderSortText))
  } Odd;
  const auto Set = DB().DoSelect_DataSet("select BoardID, BoardName, FolderSortText from t_Board");
  // The field that failed is missing from the returned names, while FolderSortText after it was
  // still read: one bad column doesn't end the record.
  EXPECT_EQ(Odd.ReadFromDataset(*Set), "BoardID,FolderSortText");
  EXPECT_EQ(Odd.BoardID, 3);
  EXPECT_EQ(Odd.BoardName, 0);
  EXPECT_EQ(Odd.FolderSortText, "y");
  ASSERT_EQ(Dialogs.MessageBoxes().size(), 1u);
  const auto& Box = Dialogs.MessageBoxes()[0];
  EXPECT_EQ(Box.Caption, "读取DataSet记录时异常");
  EXPECT_EQ(Box.Flags, MsgBoxFlag::IconStop);
  // The text gives the conversion error, the record's position, its key field and the field at
  // fault, enough to find the row in the database.
  EXPECT_EQ(Box.Text,
            "'x' is not a valid integer value\r\n记录编号：1/1\r\n关键字段：BOARDID=3\r\n问题字段：BOARDNAME=x");
}

TEST_F(StatementTest, StatementStateIsEmptyAfterEveryOperation) {
  InsertBoards({1});
  struct TOp {
    const char* Name;
    std::function<void()> Run;
  };
  TAnyVariant V1, V2;
  TAnyDataSet Set;
  // The operations run in this order on the same rows, and some need the ones before: "failed
  // insert" repeats key 2, which "insert" has just used. Results are ignored, since the point is
  // that failures and refusals clear the state just as successes do.
  const std::vector<TOp> Ops = {
      {"insert",
       [&] {
         DB().AddInParam("BoardID", 2);
         DB().DoInsert("t_Board");
       }},
      {"failed insert",
       [&] {
         DB().AddInParam("BoardID", 2);
         DB().DoInsert("t_Board");
       }},
      {"update",
       [&] {
         DB().AddInParam("BoardName", "u");
         DB().DoUpdate("t_Board", "BoardID", 1);
       }},
      {"refused update",
       [&] {
         DB().SetSqlText("update t_Board set BoardName='z'");
         DB().DoUpdate();
       }},
      {"delete", [&] { DB().DoDelete("t_Board", "BoardID", 2); }},
      {"refused delete",
       [&] {
         DB().SetSqlText("t_Board");
         DB().DoDelete();
       }},
      {"delete all", [&] { DB().DoDeleteAllRecords("t_Folder"); }},
      {"exec", [&] { DB().DoExecNonQuery("update t_Board set BoardName='q' where BoardID=1"); }},
      {"failed exec", [&] { DB().DoExecNonQuery("update t_Nothing set a=1 where b=2"); }},
      {"select", [&] { DB().DoSelect_DataSet("select * from t_Board", "BoardID", 1); }},
      {"failed select", [&] { DB().DoSelect_DataSet("select * from t_Nothing"); }},
      {"scalar", [&] { DB().DoSelect_ScalarInt("select count(*) from t_Board"); }},
      {"scalar variant", [&] { DB().DoSelect_ScalarVariant("select BoardID, BoardName from t_Board", V1, V2); }},
      {"exists", [&] { DB().DoSelect_ExistRecord("t_Board", "BoardID", 1); }},
      {"exists count", [&] { DB().IsExistFieldValue("t_Board", "BoardID", 1); }},
      {"count", [&] { DB().GetRecordCount_ByForeignID("t_Folder", "BoardID", 1); }},
      {"strings", [&] { DB().DoSelect_FillComboBox_ID_Text("select BoardID, BoardName from t_Board"); }},
      {"open data set", [&] { DB().OpenDataSet(Set, "select * from t_Board"); }},
      {"new key",
       [&] {
         DB().AddInParam("BoardName", "k");
         DB().DoInsert_ReturnNewNextID("t_Board", "BoardID");
       }},
  };
  for (const auto& Op : Ops) {
    Op.Run();
    EXPECT_TRUE(StateIsEmpty()) << Op.Name;
  }
}

TEST_F(StatementTest, SelectOperationsOfTheRepertoire) {
  InsertBoards({1, 2, 3});
  // Gives boards 1 and 3 the same name, so that the lists with and without repeats differ.
  ASSERT_TRUE(DB().DoExecNonQuery("update t_Board set BoardName='B1' where BoardID=3"));
  EXPECT_EQ(DB().DoSelect_FillComboBox("select BoardName from t_Board order by BoardID"), (TLines{"B1", "B2", "B1"}));
  EXPECT_EQ(DB().DoSelect_FillComboBox_NoRepeart("select BoardName from t_Board order by BoardID"),
            (TLines{"B1", "B2"}));
  EXPECT_EQ(DB().DoSelect_FillComboBox_ID_Text("select BoardID, BoardName from t_Board where BoardID<3 order by 1"),
            (std::vector<TAnyIdText>{{1, "B1"}, {2, "B2"}}));
  EXPECT_TRUE(DB().DoSelect_ExistRecord("t_Board", "BoardID", 2));
  EXPECT_FALSE(DB().IsExistFieldValue("t_Board", "BoardID", 9));
  EXPECT_EQ(DB().GetRecordCount_ByTableName("t_Board"), 3);
  // A missing table counts as 0 records, so a caller can't tell it from an empty one by the number
  // alone.
  EXPECT_EQ(DB().GetRecordCount_ByTableName("t_Nothing"), 0);
  TAnyVariant A, B;
  EXPECT_TRUE(DB().DoSelect_ScalarVariant("select BoardID, BoardName from t_Board where BoardID=2", A, B));
  EXPECT_EQ(A, TAnyVariant(2));
  EXPECT_EQ(B, TAnyVariant("B2"));
  // No matching row is reported by the return value, whereas the string version below just gives
  // an empty text.
  EXPECT_FALSE(DB().DoSelect_ScalarVariant("select BoardID from t_Board where BoardID=9", A));
  EXPECT_EQ(DB().DoSelect_ScalarStr("select BoardName from t_Board where BoardID=9"), "");
  const auto Failed = DB().DoSelect_DataSet("select * from t_Nothing");
  // A failed select still returns a data set object, so callers have to ask Active() before they
  // read from it.
  EXPECT_FALSE(Failed->Active());
  // The engine folds unquoted names to upper case, hence T_NOTHING for t_Nothing.
  EXPECT_NE(DB().LastExceptionMessage.find("T_NOTHING"), std::string::npos);
  // A later good statement leaves the message alone.
  EXPECT_EQ(DB().GetRecordCount_ByTableName("t_Board"), 3);
  EXPECT_NE(DB().LastExceptionMessage.find("T_NOTHING"), std::string::npos);
}

TEST_F(StatementTest, LikeLinesUseNumberedKeys) {
  InsertBoards({1, 2});
  DB().AddSqlText("select BoardID from t_Board");
  DB().AddSQLText_Where_Like("BoardName", "b1");
  DB().AddSQLText_Or_Like("BoardName", "B2");
  // The conditions get numbered parameters because both are on BoardName; under one shared name
  // the second value would replace the first, and a single row would be found.
  EXPECT_EQ(DB().SqlLines()[1], " where (Upper(BoardName) Like :Key1)  ");
  EXPECT_EQ(DB().SqlLines()[2], " or (Upper(BoardName) Like :Key2)  ");
  TAnyDataSet Set;
  ASSERT_TRUE(DB().OpenDataSet(Set));
  // The lower-case "b1" finds B1, so the search value is put into upper case as the column is.
  EXPECT_EQ(Set.RecordCount(), 2);
}

TEST_F(StatementTest, OutsideTextStaysAValue) {
  InsertBoards({1});
  // The quote and the delete in this text must stay part of the name. They would act as SQL only
  // if the value were pasted into the statement instead of bound to it.
  DB().AddInParam("BoardName", "x'; delete from t_Board where 1=1; --");
  ASSERT_TRUE(DB().DoUpdate("t_Board", "BoardID", 1));
  EXPECT_EQ(DB().GetRecordCount_ByTableName("t_Board"), 1);
}

TEST_F(StatementTest, ExplicitTransactionCommitsOrRollsBack) {
  // Between BeginTrans and its end the operations don't commit by themselves; the rollback could
  // not bring the count back to 0 otherwise.
  DB().BeginTrans();
  InsertBoards({1});
  DB().RollbackTrans();
  EXPECT_EQ(DB().GetRecordCount_ByTableName("t_Board"), 0);
  DB().BeginTrans();
  InsertBoards({2});
  DB().CommitTrans();
  DB().CommitTrans();  // nothing active: nothing happens
  EXPECT_EQ(DB().GetRecordCount_ByTableName("t_Board"), 1);
}

TEST_F(StatementTest, DayNumberedIdentifiers) {
  ASSERT_TRUE(TAnyDB_Firedac::ExecSqlOnConnection(Db.Dm.FDConnection1,
                                                  "create table t_Order (OrderNo varchar(20), OrderDate date)"));
  const TDateTime Day = TDateTime::Encode(2024, 3, 5, 10, 0, 0);
  // The number is made of the prefix, the day as yyyymmdd and four digits. With no number for that
  // day yet, it starts at 0001.
  EXPECT_EQ(DB().GetNextKeyNo("t_Order", "OrderNo", Day, "SO"), "SO202403050001");
  ASSERT_TRUE(DB().DoExecNonQuery("insert into t_Order values('SO202403050007', '2024-03-05')"));
  EXPECT_EQ(DB().GetNextKeyNo("t_Order", "OrderNo", Day, "SO"), "SO202403050008");
  // Finds the day's rows by the date column, although Day carries a time of 10:00, and goes on
  // from the stored 0007. The result has no prefix, even though the stored number has one.
  EXPECT_EQ(DB().GetNextNo("t_Order", "OrderDate", "OrderNo", Day), "202403050008");
}

TEST_F(StatementTest, SchemaLookUps) {
  auto& C = Db.Dm.FDConnection1;
  EXPECT_TRUE(TAnyDB_Firedac::TableExists(C, "T_BOARD"));
  // Table and field names are found in any case, as the engine stores unquoted names in upper
  // case.
  EXPECT_TRUE(TAnyDB_Firedac::TableExists(C, "t_board"));
  EXPECT_FALSE(TAnyDB_Firedac::TableExists(C, "t_Nothing"));
  EXPECT_TRUE(TAnyDB_Firedac::FieldExists(C, "t_Board", "boardname"));
  EXPECT_FALSE(TAnyDB_Firedac::FieldExists(C, "t_Board", "Missing"));
  // A statement with broken syntax is reported by the return value and not by an exception that
  // reaches the caller.
  EXPECT_FALSE(TAnyDB_Firedac::ExecSqlOnConnection(C, "create table broken ("));
  EXPECT_TRUE(TAnyDB_Firedac::ExecSqlOnConnection(C, "create generator g_Test"));
  EXPECT_EQ(DB().GetGenerateID("g_Test"), 1);
  // Each call takes a number from the generator for good, so asking twice gives two different
  // values.
  EXPECT_EQ(DB().GetGenerateID("g_Test"), 2);
  // Compares day numbers; the bound is just high enough to tell a real present-day date from zero.
  EXPECT_GT(DB().GetServerDateTime().Value, 40000);
}

}  // namespace
