/*
 * Checks the database that a first start creates, then the upgrade steps run on existing files.
 * Both suites are aliases of one fixture, so each test begins with a newly provisioned, connected
 * file and may alter it freely. Schema and content are read back with queries and compared as text
 * rows. Tests that provision the same file again or let another program open it close the
 * connection first.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "KnowledgeBaseFixture.h"
#include "core/data/Unit_AttachmentText.h"
#include "core/db/zDataFile.h"
#include "core/db/zResSQL_FireDAC.h"
#include "core/util/xFile.h"

namespace {

using Strings = std::vector<std::string>;

// Phrases stored by a first start: CRLF line ends, blank lines between groups and none at the end.
// The text differs from the default list that an upgrade writes, so a test can tell which of the
// two filled the column.
const char* const TemplateQuickPhrases =
    "你好\r\n\r\n在\r\n在了\r\n\r\n好\r\n好的\r\n好了\r\n\r\n是\r\n是的\r\n\r\n可以\r\n可以的\r\n\r\n能\r\n不能\r\n\r\n不客气\r\n谢谢";

using FirstStartTest = TKnowledgeBaseFixture;

TEST_F(FirstStartTest, CreatesTheTabledSchema) {
  // The file is built under a temporary name, which must be gone once provisioning has succeeded.
  EXPECT_FALSE(std::filesystem::exists(ProgramFolder.Path() / TDataFile::TempFileName));
  EXPECT_EQ(Rows("select mon$page_size from mon$database"), Strings{"16384"});
  EXPECT_EQ(Rows("select rdb$character_set_name from rdb$database"), Strings{"UTF8"});
  // Lists each user column with its domain and its not-null flag. A column declared with a plain
  // type gets an automatic domain whose name starts with RDB$, so its type number is shown
  // instead: BOARDID, an INTEGER, gives "type 8|1", while BOARDNAME gives "_VARCHAR_20|0".
  EXPECT_EQ(Rows("select rf.rdb$relation_name, rf.rdb$field_name,"
                 " iif(rf.rdb$field_source starting with 'RDB$', 'type ' || f.rdb$field_type, rf.rdb$field_source),"
                 " coalesce(rf.rdb$null_flag, 0)"
                 " from rdb$relation_fields rf join rdb$relations r on r.rdb$relation_name = rf.rdb$relation_name"
                 " join rdb$fields f on f.rdb$field_name = rf.rdb$field_source"
                 " where coalesce(r.rdb$system_flag, 0) = 0 order by rf.rdb$relation_name, rf.rdb$field_position"),
            (Strings{"T_BOARD|BOARDID|type 8|1",
                     "T_BOARD|BOARDNAME|_VARCHAR_20|0",
                     "T_BOARD|FOLDERSORTTEXT|_TEXT_1024|0",
                     "T_BOARD|KNOWLEDGESORTTEXT|_TEXT_1024|0",
                     "T_FOLDER|FOLDERID|type 8|1",
                     "T_FOLDER|BOARDID|type 8|0",
                     "T_FOLDER|FOLDERNAME|_VARCHAR_100|0",
                     "T_KNOWLEDGE|KNOWLEDGEID|type 8|1",
                     "T_KNOWLEDGE|FOLDERID|_INTEGER|0",
                     "T_KNOWLEDGE|CONTENTTYPE|_INTEGER|0",
                     "T_KNOWLEDGE|PHRASE|_VARCHAR_500|0",
                     "T_KNOWLEDGE|IMAGEFILEPATH|_VARCHAR_500|0",
                     "T_KNOWLEDGE|ATTACHMENTFILEPATH|_VARCHAR_500|0",
                     "T_SYS|SYSID|type 8|1",
                     "T_SYS|BOARDSORTTEXT|_TEXT_1024|0",
                     "T_SYS|PUBLICPHRASESTEXT|_TEXT_1024|0",
                     "T_SYS|PUBLICIMAGESTEXT|_TEXT_1024|0",
                     "T_SYS|PUBLICATTACHMENTSTEXT|_TEXT_1024|0",
                     "T_SYS|QUICKPHRASESTEXT|_TEXT_1024|0",
                     "T_SYS|SETTINGTEXT|_TEXT_1024|0",
                     "T_SYS|STATESTEXT|_TEXT_1024|0"}));
  // The constraints must carry explicit names; the engine would otherwise generate names of the
  // form INTEG_n.
  EXPECT_EQ(Rows("select rdb$relation_name, rdb$constraint_name from rdb$relation_constraints"
                 " where rdb$constraint_type = 'PRIMARY KEY' order by 1"),
            (Strings{"T_BOARD|PK_T_BOARD", "T_FOLDER|PK_T_FOLDER", "T_KNOWLEDGE|PK_T_KNOWLEDGE", "T_SYS|PK_T_SYS"}));
  // Domains: type, sub-type, character length, character set, segment size.
  EXPECT_EQ(
      Rows("select f.rdb$field_name, f.rdb$field_type, coalesce(f.rdb$field_sub_type, 0),"
           " coalesce(f.rdb$character_length, 0), coalesce(c.rdb$character_set_name, '-'),"
           " coalesce(f.rdb$segment_length, 0)"
           " from rdb$fields f left join rdb$character_sets c on c.rdb$character_set_id = f.rdb$character_set_id"
           " where f.rdb$field_name in ('_INTEGER', '_VARCHAR_20', '_VARCHAR_100', '_VARCHAR_500', '_TEXT_1024',"
           " '_BINARY_0256', '_BOOL') order by 1"),
      (Strings{"_BINARY_0256|261|0|0|-|256", "_BOOL|7|0|0|-|0", "_INTEGER|8|0|0|-|0", "_TEXT_1024|261|1|0|UTF8|1024",
               "_VARCHAR_100|37|0|100|UTF8|0", "_VARCHAR_20|37|0|20|UTF8|0", "_VARCHAR_500|37|0|500|UTF8|0"}));
  // Counts the domains beyond those detailed above. STARTING WITH takes the underscore literally,
  // where LIKE would treat it as a wildcard.
  EXPECT_EQ(Rows("select count(*) from rdb$fields where rdb$field_name starting with '_'"), Strings{"27"});
  // Views are listed in rdb$relations too, so this also rules out extra views.
  EXPECT_EQ(Rows("select count(*) from rdb$relations where coalesce(rdb$system_flag, 0) = 0"), Strings{"4"});
  // No user generator exists, so keys cannot come from a sequence in the database.
  EXPECT_EQ(Rows("select count(*) from rdb$generators where coalesce(rdb$system_flag, 0) = 0"), Strings{"0"});
}

TEST_F(FirstStartTest, FillsTheSampleContent) {
  EXPECT_EQ(
      Rows("select BoardID, BoardName, FolderSortText, KnowledgeSortText from t_Board order by 1"),
      (Strings{"1|精品男装|1,5,9|2,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20", "2|玩具批发|2,6|21,22,23,24,25,26,27,28",
               "3|面膜代理|3,7,10|29,30,31,32,33,34", "4|Vantorm软件|4,8,11|35,36,37,38,39,40,41"}));
  // One folder from each board; the ids agree with the boards' sort texts, as folder 7 appears in
  // board 3's "3,7,10".
  EXPECT_EQ(Rows("select FolderID, BoardID, FolderName from t_Folder where FolderID in (1, 4, 7, 11) order by 1"),
            (Strings{"1|1|常用回复", "4|4|Vantorm客服聊天助手", "7|3|抗衰老面膜", "11|4|向好友推荐"}));
  // Ids 2 to 41 would make 40 items; the gap at 3 to 5, checked next, leaves 37. The boards' lists
  // add up to the same: 16 + 8 + 6 + 7.
  EXPECT_EQ(Rows("select count(*), min(KnowledgeID), max(KnowledgeID), sum(ContentType) from t_Knowledge"),
            Strings{"37|2|41|0"});
  EXPECT_EQ(Rows("select count(*) from t_Knowledge where KnowledgeID between 3 and 5"), Strings{"0"});
  EXPECT_EQ(
      Rows("select KnowledgeID, FolderID, Phrase from t_Knowledge where KnowledgeID in (2, 8, 19, 34) order by 1"),
      (Strings{"2|1|你好", "8|1|新，有什么可以帮助的吗？", "19|9|亲，这款西服很适合20来岁的人穿的",
               "34|10|它可以将毛孔里多余的油脂和粉尘等都吸附出来，价格又便宜，很实用的哦。"}));
  // Every item sits in a folder of the board whose sort text lists it.
  EXPECT_EQ(Rows("select count(*) from t_Knowledge k join t_Folder f on f.FolderID = k.FolderID"
                 " join t_Board b on b.BoardID = f.BoardID"
                 " where position(',' || k.KnowledgeID || ',' in ',' || b.KnowledgeSortText || ',') > 0"),
            Strings{"37"});
  // The four texts between the board order and the last column are empty, hence the run of five
  // bars. The phrases are only tested for null here, which keeps a long text out of the row.
  EXPECT_EQ(Rows("select SysID, BoardSortText, PublicImagesText, PublicAttachmentsText, SettingText, StatesText,"
                 " iif(PublicPhrasesText is null, 'null', 'set') from t_Sys"),
            Strings{"1|1,2,3,4|||||set"});
  EXPECT_EQ(DB.DoSelect_ScalarStr("select QuickPhrasesText from t_Sys"), TemplateQuickPhrases);
}

TEST_F(FirstStartTest, SecondStartLeavesTheFileAlone) {
  // Marks the file: a newly provisioned one would have the sample name for board 1 again.
  EXPECT_TRUE(DB.DoExecNonQuery("update t_Board set BoardName = 'kept' where BoardID = 1"));
  Disconnect();
  // An existing file counts as success, so the call returns true without creating anything.
  EXPECT_TRUE(TDataFile::ProvisionIfMissing(FdbPath));
  Connect();
  EXPECT_EQ(Rows("select BoardName from t_Board where BoardID = 1"), Strings{"kept"});
}

TEST_F(FirstStartTest, MissingFoldersAreCreatedAndAStaleHalfMadeFileIsReplaced) {
  const std::string Nested = ProgramFolder.FilePath("深/层/knowledge.fdb");
  const auto Folder = std::filesystem::path(TxFile::PathFromUtf8(Nested)).parent_path();
  // The folders exist before the call here, because the leftover has to lie in them.
  std::filesystem::create_directories(Folder);
  ProgramFolder.WriteFile(std::string("深/层/") + TDataFile::TempFileName, "interrupted start");
  EXPECT_TRUE(TDataFile::ProvisionIfMissing(Nested));
  EXPECT_TRUE(std::filesystem::exists(TxFile::PathFromUtf8(Nested)));
  // The leftover must not block the build, and its name must be free again afterwards.
  EXPECT_FALSE(std::filesystem::exists(Folder / TDataFile::TempFileName));
}

TEST_F(FirstStartTest, UnwritableFolderFailsWithoutLeavingAFile) {
  // A regular file in place of the parent folder makes creation fail even for a user whom
  // permission bits do not stop.
  const std::string Blocked = ProgramFolder.WriteFile("blocker", "a file, not a folder");
  EXPECT_FALSE(TDataFile::ProvisionIfMissing(Blocked + "/knowledge.fdb"));
  EXPECT_FALSE(std::filesystem::exists(TxFile::PathFromUtf8(Blocked + "/knowledge.fdb")));
}

TEST_F(FirstStartTest, OpensWithTheEnginesOwnTool) {
  // Releases the file, so that the separate process can open it by itself.
  Disconnect();
  const std::string Script =
      ProgramFolder.WriteFile("show.sql",
                              "show table T_BOARD;\nselect BoardName from t_Board where BoardID = 1;\n"
                              "select count(*) from t_Knowledge;\n");
  const std::string Output = ProgramFolder.FilePath("show.out");
  // The quotes keep paths with spaces whole. Error output goes to the same file, so it shows up in
  // the messages of the checks below.
  const std::string Command =
      "isql-fb -q -user SYSDBA -ch UTF8 -i '" + Script + "' '" + FdbPath + "' > '" + Output + "' 2>&1";
  // Needs isql-fb on the search path; without a successful run there is no output worth checking.
  ASSERT_EQ(std::system(Command.c_str()), 0);
  std::ifstream File(Output);
  const std::string Text((std::istreambuf_iterator<char>(File)), std::istreambuf_iterator<char>());
  EXPECT_NE(Text.find("BOARDNAME                       (_VARCHAR_20) VARCHAR(20) Nullable"), std::string::npos) << Text;
  EXPECT_NE(Text.find("精品男装"), std::string::npos) << Text;
  EXPECT_NE(Text.find("37"), std::string::npos) << Text;
}

using UpgradeTest = TKnowledgeBaseFixture;

TEST_F(UpgradeTest, OlderFileGetsTheColumnAndTheDefaultListOnce) {
  // Imitates an older file by dropping the column, then reconnects so the upgrade meets it as on a
  // fresh start.
  ASSERT_TRUE(TAnyDB_Firedac::ExecSqlOnConnection(Dm.FDConnection1, "alter table T_SYS drop QUICKPHRASESTEXT"));
  Disconnect();
  Connect();
  // Without this precondition the upgrade would have nothing to add and the test would prove
  // nothing.
  ASSERT_FALSE(TAnyDB_Firedac::FieldExists(Dm.FDConnection1, "t_Sys", "QuickPhrasesText"));

  TDataFile::Try_AlterDatabaseStructure_001(DB);
  EXPECT_TRUE(TAnyDB_Firedac::FieldExists(Dm.FDConnection1, "t_Sys", "QuickPhrasesText"));
  // Read as a scalar because Rows trims its columns, and the line end that closes the default list
  // is part of what is compared.
  const std::string Default = DB.DoSelect_ScalarStr("select QuickPhrasesText from t_Sys");
  EXPECT_EQ(Default, TDataFile::DefaultQuickPhrasesText());
  EXPECT_EQ(AttachmentCount(Default), 22);  // counted as lines
  EXPECT_TRUE(Default.ends_with("谢谢\r\n谢谢你\r\n"));

  // A user's edit has to survive the second call: the default is written only when the column is
  // being added.
  EXPECT_TRUE(DB.DoExecNonQuery("update t_Sys set QuickPhrasesText = 'mine' where SysID = 1"));
  TDataFile::Try_AlterDatabaseStructure_001(DB);
  EXPECT_EQ(DB.DoSelect_ScalarStr("select QuickPhrasesText from t_Sys"), "mine");
}

TEST_F(UpgradeTest, StructureScriptCreatesMissingTablesOnlyAndSkipsFailures) {
  // Entries are separated by lines of "---". T_EXTRA is new and gets created; T_BOARD exists, so
  // its entry must not touch it; the invalid statement must not stop the last entry, which adds
  // column B and carries a trailing comment.
  const std::string Script =
      "// tables of a later version\r\n"
      "2:CREATE TABLE T_EXTRA (A INTEGER);\r\n---\r\n"
      "2:CREATE TABLE T_BOARD (A INTEGER)\r\n---\r\n"
      "1:DROP TABLE T_SYS\r\n---\r\n"
      "NOT A STATEMENT\r\n---\r\n"
      "ALTER TABLE T_EXTRA ADD B INTEGER // the second column\r\n---\r\n";
  // The result is true although one entry cannot be executed.
  EXPECT_TRUE(TResSQL_FireDAC(Dm.FDConnection1, Script).DoAlterStruct());
  EXPECT_TRUE(TAnyDB_Firedac::FieldExists(Dm.FDConnection1, "T_EXTRA", "B"));
  // The "1:" entry must leave the existing table in place.
  EXPECT_TRUE(TAnyDB_Firedac::TableExists(Dm.FDConnection1, "T_SYS"));
  // Column A would appear only if T_BOARD had been created anew from the script.
  EXPECT_FALSE(TAnyDB_Firedac::FieldExists(Dm.FDConnection1, "T_BOARD", "A"));
  // Run again: the table exists and its creation is skipped; the column
  // already exists, so that statement fails and is skipped.
  EXPECT_TRUE(TResSQL_FireDAC(Dm.FDConnection1, Script).DoAlterStruct());

  // Uses bare LF line ends, where the script above has CRLF. The second row can only arrive if
  // execution continues past the broken entry.
  EXPECT_TRUE(TResSQL_FireDAC(Dm.FDConnection1,
                              "INSERT INTO T_EXTRA VALUES (1, 2)\n---\nBROKEN\n---\n"
                              "INSERT INTO T_EXTRA VALUES (3, 4);")
                  .DoInitData());
  EXPECT_EQ(Rows("select A, B from T_EXTRA order by A"), (Strings{"1|2", "3|4"}));
}

TEST_F(UpgradeTest, FileWithTheColumnKeepsItsPhrases) {
  // The column is already there, so the call must keep the template's phrases rather than write
  // the default list.
  TDataFile::Try_AlterDatabaseStructure_001(DB);
  EXPECT_EQ(DB.DoSelect_ScalarStr("select QuickPhrasesText from t_Sys"), TemplateQuickPhrases);
}

}  // namespace
