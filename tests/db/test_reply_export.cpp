// Replies out to a spreadsheet or an archive, and back in: an export
// imported into an empty database exports the same again.
#include <gtest/gtest.h>
#include <zip.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "KnowledgeBaseFixture.h"
#include "core/transfer/Unit_ReplyExport.h"
#include "core/transfer/Unit_ReplyImport.h"
#include "core/transfer/zXlsxFile.h"
#include "core/ui/Unit_KnowledgeChanges.h"
#include "core/util/xFile.h"

namespace fs = std::filesystem;

namespace {

// Maps each entry's name to its content, so two archives are equal whatever the order or times of
// their entries. A file that cannot be opened gives an empty map.
std::map<std::string, std::string> EntriesOf(const std::string& AZipPath) {
  std::map<std::string, std::string> Entries;
  int Error = 0;
  zip_t* Zip = zip_open(AZipPath.c_str(), ZIP_RDONLY, &Error);
  if (Zip == nullptr) return Entries;
  for (zip_int64_t I = 0; I < zip_get_num_entries(Zip, 0); ++I) {
    zip_stat_t Stat;
    zip_stat_index(Zip, static_cast<zip_uint64_t>(I), 0, &Stat);
    std::string Data(static_cast<std::size_t>(Stat.size), '\0');
    zip_file_t* File = zip_fopen_index(Zip, static_cast<zip_uint64_t>(I), 0);
    if (File != nullptr) {
      zip_fread(File, Data.data(), Stat.size);
      zip_fclose(File);
    }
    Entries[Stat.name] = Data;
  }
  // Closes the archive without writing anything back to it.
  zip_discard(Zip);
  return Entries;
}

class TReplyExportTest : public TKnowledgeBaseFixture {
 protected:
  // Rows go in by SQL before the lists are loaded, so LoadAll has to stay last. One picture lies
  // in the images folder, while the other files lie elsewhere, two of them with the same name in
  // different folders.
  TReplyExportTest() {
    // The closing slash is needed: file names are appended to the folder as they are.
    Places.ImagesFolder = ProgramFolder.FilePath("images") + "/";
    Places.FilesFolder = ProgramFolder.FilePath("files") + "/";
    fs::create_directories(TxFile::PathFromUtf8(Places.ImagesFolder));
    Elsewhere.WriteFile("docs/报价单.xls", "price list");
    Elsewhere.WriteFile("old/报价单.xls", "an older price list");
    Elsewhere.WriteFile("pics/face.gif", "gif bytes");
    std::ofstream(TxFile::PathFromUtf8(Places.ImagesFolder + "smile.png")) << "png bytes";
    const std::string Image = Places.ImagesFolder + "smile.png";
    // The new replies cover the awkward cells: a text with comma, quotes and both kinds of line
    // break, a picture without text, one attached file, and two attached files separated by a line
    // break.
    for (const std::string& Sql : std::vector<std::string>{
             "UPDATE T_SYS SET BOARDSORTTEXT = '3,1,2,4'",
             "UPDATE T_BOARD SET FOLDERSORTTEXT = '9,1,5', KNOWLEDGESORTTEXT = '20,19,2' WHERE BOARDID = 1",
             "INSERT INTO T_BOARD (BOARDID, BOARDNAME) VALUES (5, '空版块')",
             "INSERT INTO T_FOLDER (FOLDERID, BOARDID, FOLDERNAME) VALUES (12, 2, '空文件夹')",
             "INSERT INTO T_KNOWLEDGE VALUES (50, 2, 0, '带图片, 还有\"引号\"' || ASCII_CHAR(13) || ASCII_CHAR(10) || "
             "'和换行' || ASCII_CHAR(10) || '完', '" +
                 Image + "', '')",
             "INSERT INTO T_KNOWLEDGE VALUES (51, 2, 0, '', '" + Elsewhere.FilePath("pics/face.gif") + "', '')",
             "INSERT INTO T_KNOWLEDGE VALUES (52, 6, 1, '', '', '" + Elsewhere.FilePath("docs/报价单.xls") + "')",
             "INSERT INTO T_KNOWLEDGE VALUES (53, 6, 1, '', '', '" + Elsewhere.FilePath("old/报价单.xls") +
                 "' || ASCII_CHAR(13) || ASCII_CHAR(10) || '" + Elsewhere.FilePath("pics/face.gif") + "')",
         })
      EXPECT_TRUE(DB.ExecSqlOnConnection(*DB.Connection(), Sql)) << Sql;
    LoadAll();
  }

  // The knowledge gone, as in a database made for another agent.
  void EmptyTheDatabase() {
    // The sort text goes too, as it names boards that no longer exist. The files on disk stay
    // where they are.
    for (const char* Sql : {"DELETE FROM T_KNOWLEDGE", "DELETE FROM T_FOLDER", "DELETE FROM T_BOARD",
                            "UPDATE T_SYS SET BOARDSORTTEXT = NULL"})
      ASSERT_TRUE(DB.ExecSqlOnConnection(*DB.Connection(), Sql));
    // SQL goes past the lists, which would otherwise still hold the deleted content and export it.
    ResetMemory();
    LoadAll();
  }

  // Reads the file, makes a plan from it and applies the plan. A skipped line fails the test,
  // because it would mean that a reply was lost on the way.
  void Import(const std::string& AFile, const TImportPlaces& APlaces) {
    TImportSource Source;
    std::string Problem;
    ASSERT_TRUE(TReplyImport::ReadFile(AFile, Source, Problem)) << Problem;
    const TImportPlan Plan = TReplyImport::MakePlan(Source, APlaces);
    // The text after the check is only built when the check fails, so front() is not reached on an
    // empty list.
    EXPECT_TRUE(Plan.Skipped.empty()) << Plan.Skipped.front().Line << Plan.Skipped.front().Reason;
    TImportResult Result;
    TKnowledgeChanges Nobody;
    ASSERT_TRUE(TReplyImport::Apply(Plan, DB, APlaces, Nobody, Result, Problem)) << Problem;
  }

  TTempDir Elsewhere;
  TTempDir Out;
  TImportPlaces Places;
};

}  // namespace

TEST_F(TReplyExportTest, RowsFollowTheAgentsOrderWithEmptyBoardsAndFolders) {
  // 0 stands for all boards; any other number is the key of the one to export.
  const auto Rows = TReplyExport::Rows(0);
  ASSERT_FALSE(Rows.empty());
  // Board 3 first; in board 1 folder 9 first, with its items 20 then 19.
  EXPECT_EQ(Rows.front()[0], "面膜代理");
  std::vector<std::string> Board1;
  for (const auto& Row : Rows)
    if (Row[0] == "精品男装") Board1.push_back(Row[1] + "|" + Row[2]);
  ASSERT_GE(Board1.size(), 3u);
  EXPECT_EQ(Board1[0], "男士西服|亲，这款西服不要水洗，请干洗。");
  EXPECT_EQ(Board1[1], "男士西服|亲，这款西服很适合20来岁的人穿的");
  EXPECT_EQ(Board1[2], "常用回复|你好");
  // Board 5 is missing from the sort text "3,1,2,4" and comes last. With no folders it still gets
  // a row, so that an import can make the board again.
  EXPECT_EQ(Rows.back(), (std::vector<std::string>{"空版块", "", "", "", ""}));
  bool EmptyFolder = false;
  // Only the presence of this row is tested, not its place.
  for (const auto& Row : Rows) EmptyFolder |= Row == std::vector<std::string>{"玩具批发", "空文件夹", "", "", ""};
  EXPECT_TRUE(EmptyFolder);
}

TEST_F(TReplyExportTest, ZipRoundTripIntoAnEmptyDatabaseIsLossless) {
  TExportResult First;
  std::string Problem;
  ASSERT_TRUE(TReplyExport::Write(Out.FilePath("first.zip"), TExportFormat::efZip, 0, First, Problem)) << Problem;
  EXPECT_EQ(First.Boards, 5);
  // 37 sample replies and the 4 added by the fixture.
  EXPECT_EQ(First.Replies, 41);
  // face.gif as a picture and as a file; two price lists of one name.
  EXPECT_EQ(First.FilesPacked, 5);
  const auto Packed = EntriesOf(Out.FilePath("first.zip"));
  EXPECT_EQ(Packed.at("images/smile.png"), "png bytes");
  // Both price lists want the same name in the archive: the first keeps it and the second gets
  // "_2".
  EXPECT_EQ(Packed.at("files/报价单.xls"), "price list");
  EXPECT_EQ(Packed.at("files/报价单_2.xls"), "an older price list");

  EmptyTheDatabase();
  TTempDir OtherMachine;
  // New folders that the test does not create itself, so the import has to make them.
  const TImportPlaces There{OtherMachine.FilePath("images") + "/", OtherMachine.FilePath("files") + "/"};
  Import(Out.FilePath("first.zip"), There);
  EXPECT_EQ(BoardList->Count(), 5u);
  EXPECT_EQ(KnowledgeList->Count(), 41u);
  EXPECT_TRUE(fs::exists(TxFile::PathFromUtf8(There.ImagesFolder + "smile.png")));

  TExportResult Second;
  ASSERT_TRUE(TReplyExport::Write(Out.FilePath("second.zip"), TExportFormat::efZip, 0, Second, Problem)) << Problem;
  // The second export takes its files from other folders than the first, so equal entries also
  // show that no path of either machine ends up in the archive.
  EXPECT_EQ(EntriesOf(Out.FilePath("second.zip")), Packed);
  EXPECT_TRUE(Second.Missing.empty());
}

// A spreadsheet holds paths, not files, so the import uses the same places and relies on the files
// still being on disk.
TEST_F(TReplyExportTest, XlsxRoundTripOnThisMachineIsLossless) {
  TExportResult First;
  std::string Problem;
  ASSERT_TRUE(TReplyExport::Write(Out.FilePath("first.xlsx"), TExportFormat::efXlsx, 0, First, Problem)) << Problem;
  TReplyTable Before;
  ASSERT_TRUE(TxXlsx::ReadFirstSheet(Out.FilePath("first.xlsx"), Before, Problem));
  EmptyTheDatabase();
  Import(Out.FilePath("first.xlsx"), Places);
  TExportResult Second;
  ASSERT_TRUE(TReplyExport::Write(Out.FilePath("second.xlsx"), TExportFormat::efXlsx, 0, Second, Problem)) << Problem;
  TReplyTable After;
  ASSERT_TRUE(TxXlsx::ReadFirstSheet(Out.FilePath("second.xlsx"), After, Problem));
  // A picture from outside the images folder now lives in it, as the
  // picture chooser keeps them; everything else is as it was.
  for (TReplyRow& Row : Before.Rows)
    if (Row.Line > 1 && !Row.Cell(3).empty() && !TxStr::StartsText(Places.ImagesFolder, Row.Cell(3)))
      Row.Cells[3] = Places.ImagesFolder + TxFile::PathToUtf8(TxFile::PathFromUtf8(Row.Cells[3]).filename());
  // Checked first, because the loop uses the row count of one table to index both.
  ASSERT_EQ(After.Rows.size(), Before.Rows.size());
  for (std::size_t I = 0; I < Before.Rows.size(); ++I) EXPECT_EQ(After.Rows[I].Cells, Before.Rows[I].Cells) << I;
}

TEST_F(TReplyExportTest, OneBoardAndMissingFiles) {
  ASSERT_TRUE(DB.ExecSqlOnConnection(*DB.Connection(),
                                     "INSERT INTO T_KNOWLEDGE VALUES (60, 3, 0, 'x', '/nowhere/gone.png', '')"));
  // The reply was added by SQL, so the lists have to be loaded again before the export can see it.
  ResetMemory();
  LoadAll();
  TExportResult Result;
  std::string Problem;
  ASSERT_TRUE(TReplyExport::Write(Out.FilePath("one.zip"), TExportFormat::efZip, 3, Result, Problem)) << Problem;
  EXPECT_EQ(Result.Boards, 1);
  // The reply whose picture is gone still counts. A missing file is only listed in the result and
  // does not make the export fail.
  EXPECT_EQ(Result.Replies, 7);
  EXPECT_EQ(Result.Missing, std::vector<std::string>{"/nowhere/gone.png"});
}
