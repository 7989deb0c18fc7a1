/*
 * Follows a database script from raw text to the statement handed to the engine. Comments go
 * first, so a commented statement leaves no piece. The rest is split at the separator and trimmed,
 * and a number before a colon then sorts each piece into run, create table or skip. The last test
 * sends a script from the resources down the same path.
 */
#include <gtest/gtest.h>

#include "core/db/zSqlScript.h"
#include "core/util/xRes.h"

namespace {

using TKind = TScriptPiece::TKind;

TEST(SqlScript, CommentsAreRemovedBeforeSplitting) {
  // The line that holds just a comment vanishes, as does the empty line, while the blank before
  // the tail comment stays. A bare \n comes back as \r\n.
  EXPECT_EQ(RemoveScriptComments("// head\r\nSELECT 1 // tail\r\n\r\n--- \nB"), "SELECT 1 \r\n--- \r\nB");
  // An address in a quoted text is text, also after a quote that was closed.
  struct TCase {
    const char* Line;
    const char* Kept;
  };
  for (const TCase& C :
       {TCase{"INSERT INTO T VALUES ('https://example.org') // note", "INSERT INTO T VALUES ('https://example.org') "},
        TCase{"SELECT 'it''s // here' FROM T", "SELECT 'it''s // here' FROM T"},
        TCase{"SELECT \"A//B\" FROM T // x", "SELECT \"A//B\" FROM T "}, TCase{"SELECT 'a' // 'b'", "SELECT 'a' "}})
    EXPECT_EQ(RemoveScriptComments(C.Line), C.Kept) << C.Line;
}

TEST(SqlScript, PiecesAreTrimmedAndEmptyOnesDropped) {
  // The cuts give four pieces, two of them blank. The last separator follows "B;" on the same line
  // and still cuts.
  EXPECT_EQ(SplitScript(" A \r\n---\r\n\r\n---\r\nB;---", "---"), (std::vector<std::string>{"A", "B;"}));
  EXPECT_EQ(SplitScript("A\r\n \r\nB", ""), (std::vector<std::string>{"A", "B"}));
}

TEST(SqlScript, PrefixesDecideWhatRuns) {
  const auto Pieces = ParseStructureScript(
      "ALTER TABLE T_SYS ADD X INTEGER\n---\n"
      "2:CREATE TABLE  T_NEW (A INTEGER)\n---\n"
      "1:DROP TABLE T_SYS\n---\n"
      "7:ANYTHING\n---\n"
      "2:create table(A INTEGER)\n---\n"
      "// 2:CREATE TABLE T_GONE (A INTEGER)\n---\n"
      "UPDATE T SET A = 'x:y'\n---\n",
      "---");
  // Seven pieces are written and the commented one leaves none. A wrong count has to stop the
  // test, because the lines below index up to 5.
  ASSERT_EQ(Pieces.size(), 6u);
  EXPECT_EQ(Pieces[0].Kind, TKind::pkRun);
  EXPECT_EQ(Pieces[0].Statement, "ALTER TABLE T_SYS ADD X INTEGER");
  EXPECT_EQ(Pieces[1].Kind, TKind::pkCreateTable);
  EXPECT_EQ(Pieces[1].TableName, "T_NEW");
  // The prefix is cut off, but the two blanks before the name stay as written.
  EXPECT_EQ(Pieces[1].Statement, "CREATE TABLE  T_NEW (A INTEGER)");
  EXPECT_EQ(Pieces[2].Kind, TKind::pkSkip);
  EXPECT_EQ(Pieces[3].Kind, TKind::pkSkip);
  EXPECT_EQ(Pieces[4].Kind, TKind::pkSkip);  // no table name
  EXPECT_EQ(Pieces[5].Kind, TKind::pkRun);   // "UPDATE T SET A = 'x" is no number
}

TEST(SqlScript, UpgradeScriptGivesOneStatementTheEngineTakes) {
  const auto Pieces = ParseStructureScript(TxRes::ReadText("SQL_001_Struct"), "---");
  ASSERT_EQ(Pieces.size(), 1u);
  EXPECT_EQ(Pieces[0].Kind, TKind::pkRun);
  EXPECT_EQ(StatementForEngine(Pieces[0].Statement), "ALTER TABLE T_SYS ADD QUICKPHRASESTEXT \"_TEXT_1024\"");
}

}  // namespace
