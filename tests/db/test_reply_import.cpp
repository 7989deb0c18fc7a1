// Replies in from spreadsheets and CSV files: reading, the plan the preview
// shows, and the one transaction, written apart from the lists, that adds it
// all or nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "KnowledgeBaseFixture.h"
#include "core/transfer/Unit_ReplyImport.h"
#include "core/transfer/zReplyTable.h"
#include "core/transfer/zXlsxFile.h"
#include "core/ui/Unit_KnowledgeChanges.h"
#include "core/util/xCodePage.h"
#include "core/util/xDateTime.h"
#include "core/util/xFile.h"
#include "support/HandMadeXlsx.h"

namespace fs = std::filesystem;

namespace {

// Keeps the notifications as "kind id" strings in the order they arrive, so one comparison checks
// what was told, for which number and in what sequence. An empty Told means that nothing was
// announced.
struct TToldListener : TKnowledgeChanges {
  std::vector<std::string> Told;
  void ItemPut(std::int32_t AID) override { Told.push_back("item " + std::to_string(AID)); }
  void FolderPut(std::int32_t AID) override { Told.push_back("folder " + std::to_string(AID)); }
  void BoardPut(std::int32_t AID) override { Told.push_back("board " + std::to_string(AID)); }
  void OrderChanged(std::int32_t AID) override { Told.push_back("order " + std::to_string(AID)); }
};

// Drops the line numbers of the rows, so that parser tests compare cell contents alone; the lines
// have a test of their own.
std::vector<std::vector<std::string>> CellsOf(const TReplyTable& ATable) {
  std::vector<std::vector<std::string>> Cells;
  for (const TReplyRow& Row : ATable.Rows) Cells.push_back(Row.Cells);
  return Cells;
}

// Joins line and reason, as in "5:空行", so that one comparison covers which rows were skipped, why,
// and in what order.
std::vector<std::string> Reasons(const TImportPlan& APlan) {
  std::vector<std::string> R;
  for (const TImportSkip& S : APlan.Skipped) R.push_back(std::to_string(S.Line) + ":" + S.Reason);
  return R;
}

// Runs on the stock knowledge base of TKnowledgeBaseFixture. The numbers expected below come from
// that stock: 4 boards and 37 items in memory, with 5, 12 and 42 as the next board, folder and
// item IDs.
class TReplyImportTest : public TKnowledgeBaseFixture {
 protected:
  TReplyImportTest() {
    LoadAll();
    // The folder paths end in a slash because file names are appended to them directly, as the
    // tests do with "smile.png".
    Places.ImagesFolder = ProgramFolder.FilePath("images") + "/";
    Places.FilesFolder = ProgramFolder.FilePath("files") + "/";
  }

  // Writes the text into Inputs and takes it through the same two steps as an import, ReadFile and
  // then MakePlan. Pictures that a test puts into Inputs are found by their relative names, since
  // they lie beside the list. The check is an EXPECT because gtest's ASSERT macros can't be used
  // in a function that returns a value.
  TImportPlan PlanOf(const std::string& AFileName, const std::string& AContent) {
    const std::string Path = Inputs.WriteFile(AFileName, AContent);
    TImportSource Source;
    std::string Problem;
    EXPECT_TRUE(TReplyImport::ReadFile(Path, Source, Problem)) << Problem;
    return TReplyImport::MakePlan(Source, Places);
  }

  // Asks the database and not the lists in memory, so that a test can tell rows that are written
  // from rows that are already loaded.
  int Count(const std::string& ATable) { return std::stoi(Rows("SELECT COUNT(*) FROM " + ATable).at(0)); }

  TTempDir Inputs;
  TImportPlaces Places;
  TToldListener Listener;
};

}  // namespace

TEST(CsvText, FieldsQuotedWithSeparatorsQuotesAndLineBreaks) {
  struct TCase {
    std::string Text;
    std::vector<std::vector<std::string>> Cells;
  };
  // The separator may be a comma, a tab or a semicolon. In the tab case the comma in "有,逗号" must
  // stay part of its cell. A line break at the end adds no empty row, a last line without one
  // still counts, and ",,\n" is a row of three empty cells, not a missing row.
  const std::vector<TCase> Cases = {
      {"a,b,c\r\n1,2,3\r\n", {{"a", "b", "c"}, {"1", "2", "3"}}},
      {"a,\"b,c\",d\n", {{"a", "b,c", "d"}}},
      {"\"line 1\r\nline 2\",\"say \"\"hi\"\"\"\n", {{"line 1\r\nline 2", "say \"hi\""}}},
      {"\"only\nLF\",x", {{"only\nLF", "x"}}},
      {"a,,c\n,,\n", {{"a", "", "c"}, {"", "", ""}}},
      {"版块\t文件夹\t回复\n甲\t乙\t有,逗号\n", {{"版块", "文件夹", "回复"}, {"甲", "乙", "有,逗号"}}},
      {"a;b;c\n", {{"a", "b", "c"}}},
  };
  for (const TCase& C : Cases) EXPECT_EQ(CellsOf(TxCsv::Parse(C.Text)), C.Cells) << C.Text;
}

TEST(CsvText, RowsKnowTheirFirstLineAcrossLineBreaksInCells) {
  const TReplyTable Table = TxCsv::Parse("h\n\"a\nb\nc\"\nnext\n");
  ASSERT_EQ(Table.Rows.size(), 3u);
  EXPECT_EQ(Table.Rows[1].Line, 2);
  EXPECT_EQ(Table.Rows[2].Line, 5);
}

TEST(CsvText, ComposedTextReadsBackUnchanged) {
  // These values would change if quoting were incomplete: separators, doubled quotes, a leading
  // space, both kinds of line break, a tab and a text starting with "=". The row of five empty
  // cells must come back with five cells.
  const std::vector<std::vector<std::string>> Rows = {
      {"版块", "a,b", "say \"x\"", " lead", "line\r\nbreak\nand LF"}, {"", "", "", "", ""}, {"=1+1", "x;y", "t\tab"}};
  // Compose puts three bytes ahead of the text, the length of a UTF-8 byte order mark. They are
  // cut off here because Parse is given the bare text.
  EXPECT_EQ(CellsOf(TxCsv::Parse(TxCsv::Compose(Rows).substr(3))), Rows);
}

TEST(CsvText, EncodingIsDetectedAndNamed) {
  const std::string Utf8 = "版块,文件夹,回复\n客服,常用,您好，欢迎光临！\n";
  std::string Gbk;
  ASSERT_TRUE(TxCodePage::Utf8ToGbk(Utf8, Gbk));
  // Makes sure that the conversion really changed the bytes. Otherwise the GBK case below would
  // just repeat the UTF-8 one.
  ASSERT_NE(Gbk, Utf8);
  struct TCase {
    std::string Bytes;
    TTextEncoding Encoding;
  };
  for (const TCase& C : {TCase{Utf8, TTextEncoding::teUtf8}, TCase{"\xEF\xBB\xBF" + Utf8, TTextEncoding::teUtf8Bom},
                         TCase{Gbk, TTextEncoding::teGbk}}) {
    std::string Text;
    TTextEncoding Found{};
    ASSERT_TRUE(TxCsv::DecodeText(C.Bytes, Text, Found));
    EXPECT_EQ(Found, C.Encoding);
    // The decoded text is the same for the three encodings, so the byte order mark must be gone
    // from it and not stick to the first header cell.
    EXPECT_EQ(Text, Utf8);
  }
  std::string Text;
  TTextEncoding Found{};
  // These bytes fit neither encoding: 0x81 can't start a UTF-8 character, and 0xFF is no second
  // byte in GBK. DecodeText must then fail instead of returning damaged text.
  EXPECT_FALSE(TxCsv::DecodeText("\x81\xFF\xFF\x30", Text, Found));
}

TEST(XlsxFile, WrittenSheetReadsBackWithLineBreaksAndEscapes) {
  TTempDir Dir;
  // The sheet format writes a carriage return as _x000D_, so a cell that holds those very
  // characters has to be escaped on writing to come back as typed. The cell of 600 characters is
  // longer than a reply may be, yet reading keeps it whole; the length limit belongs to the plan.
  const std::vector<std::vector<std::string>> Rows = {{"版块", "文件夹", "回复"},
                                                      {"甲", "", "第一行\r\n第二行\n第三行"},
                                                      {"乙", "_x000D_ literal", std::string(600, 'x')}};
  std::string Problem;
  ASSERT_TRUE(TxXlsx::WriteSheet(Dir.FilePath("out.xlsx"), "回复", Rows, Problem)) << Problem;
  TReplyTable Table;
  ASSERT_TRUE(TxXlsx::ReadFirstSheet(Dir.FilePath("out.xlsx"), Table, Problem)) << Problem;
  ASSERT_EQ(Table.Rows.size(), 3u);
  for (std::size_t R = 0; R < Rows.size(); ++R)
    for (std::size_t C = 0; C < Rows[R].size(); ++C) EXPECT_EQ(Table.Rows[R].Cell(static_cast<int>(C)), Rows[R][C]);
  // Once the write has succeeded, no partial file may be left beside the finished one.
  EXPECT_FALSE(fs::exists(Dir.Path() / "out.xlsx.part"));
}

TEST(XlsxFile, InlineStringsFormulasRichTextAndGaps) {
  TTempDir Dir;
  // The second shared string is built from two runs that must be joined, with the trailing space
  // kept. Its phonetic part, "fu", is a reading aid and must not get into the text.
  const std::string Shared =
      "<si><t>共享</t></si>"
      "<si><r><t>富</t></r><r><rPr><b/></rPr><t xml:space=\"preserve\">文本 </t></r><rPh sb=\"0\" eb=\"1\"><t>fu</t></rPh></si>";
  // The elements carry a namespace prefix, which the reader has to accept. Row 1 stores no B1, row
  // 2 is absent, and the last row and its cell have no reference, so their position must follow
  // from what came before. The formulas have stored results, and those are what is read.
  const std::string Data =
      "<x:row r=\"1\"><x:c r=\"A1\" t=\"inlineStr\"><x:is><x:t>板块</x:t></x:is></x:c>"
      "<x:c r=\"C1\" t=\"inlineStr\"><x:is><x:t>内容</x:t></x:is></x:c></x:row>"
      "<x:row r=\"3\"><x:c r=\"A3\" t=\"s\"><x:v>0</x:v></x:c><x:c r=\"B3\" t=\"s\"><x:v>1</x:v></x:c>"
      "<x:c r=\"C3\" t=\"str\"><x:f>A3&amp;\"!\"</x:f><x:v>共享!</x:v></x:c><x:c r=\"D3\"><x:f>1+1</x:f><x:v>2</x:v></x:c>"
      "<x:c r=\"E3\" t=\"b\"><x:v>1</x:v></x:c><x:c r=\"F3\"><x:v>12.5</x:v></x:c></x:row>"
      "<x:row><x:c t=\"inlineStr\"><x:is><x:r><x:t>a_x000D_</x:t></x:r><x:r><x:t>\nb</x:t></x:r></x:is></x:c></x:row>";
  ASSERT_TRUE(WriteHandMadeXlsx(Dir.FilePath("hand.xlsx"), XlsxParts(Data, Shared)));
  TReplyTable Table;
  std::string Problem;
  ASSERT_TRUE(TxXlsx::ReadFirstSheet(Dir.FilePath("hand.xlsx"), Table, Problem)) << Problem;
  ASSERT_EQ(Table.Rows.size(), 3u);
  // The missing B1 becomes an empty cell. If the gap were closed up, the text of column C would be
  // taken for column B.
  EXPECT_EQ(Table.Rows[0].Cells, (std::vector<std::string>{"板块", "", "内容"}));
  // Line is the row number of the sheet and not the position in Rows: the second stored row is row
  // 3, and the row without a number after it counts as 4.
  EXPECT_EQ(Table.Rows[1].Line, 3);
  EXPECT_EQ(Table.Rows[1].Cells, (std::vector<std::string>{"共享", "富文本 ", "共享!", "2", "TRUE", "12.5"}));
  EXPECT_EQ(Table.Rows[2].Line, 4);
  // The escaped carriage return ends the first run and the line feed starts the second; decoded
  // and joined they make one line break.
  EXPECT_EQ(Table.Rows[2].Cells, (std::vector<std::string>{"a\r\nb"}));
}

TEST(XlsxFile, NotAWorkbookIsToldInWords) {
  TTempDir Dir;
  TReplyTable Table;
  std::string Problem;
  EXPECT_FALSE(TxXlsx::ReadFirstSheet(Dir.WriteFile("x.xlsx", "not a zip"), Table, Problem));
  EXPECT_NE(Problem.find("xlsx"), std::string::npos);
}

TEST(ImportColumns, HeaderVariantsAndNoHeader) {
  struct TCase {
    std::vector<std::vector<std::string>> Rows;
    // Column positions count from 0, with -1 for a column that is not there. HeaderLine counts
    // from 1, and 0 means that no header was found.
    int Board, Folder, Text, Picture, Attachment, HeaderLine;
  };
  // Header names match in Chinese or English, with spaces around them and in any column order.
  // Without a recognised header the first three columns are taken as board, folder and text, and
  // the first row is data. A lone "回复" is not enough to make a header, so the last case falls back
  // to those positions too.
  const std::vector<TCase> Cases = {
      {{{"版块", "文件夹", "回复", "图片", "文件"}}, 0, 1, 2, 3, 4, 1},
      {{{"回复内容", "板块名称", "分类", "附件"}}, 1, 2, 0, -1, 3, 1},
      {{{"Reply", " Board ", "Folder name", "Image"}}, 1, 2, 0, 3, -1, 1},
      // A title merged across the columns above the header.
      {{{"客服回复导入表", "", ""}, {"", "", ""}, {"版块名", "文件夹名", "话术"}}, 0, 1, 2, -1, -1, 3},
      {{{"甲", "乙", "丙"}}, 0, 1, 2, -1, -1, 0},
      {{{"回复"}, {"x"}}, 0, 1, 2, -1, -1, 0},
  };
  for (const TCase& C : Cases) {
    TReplyTable Table;
    int Line = 0;
    for (const auto& Cells : C.Rows) Table.Rows.push_back({++Line, Cells});
    const TImportColumns Found = TReplyImport::FindColumns(Table);
    // The six values are compared as one vector, so a failure prints the whole mapping instead of
    // its first wrong column.
    EXPECT_EQ(
        std::vector<int>({Found.Board, Found.Folder, Found.Text, Found.Picture, Found.Attachment, Found.HeaderLine}),
        std::vector<int>({C.Board, C.Folder, C.Text, C.Picture, C.Attachment, C.HeaderLine}))
        << C.Rows.front().front();
  }
}

TEST_F(TReplyImportTest, PlanTellsWhatIsAddedReusedAndSkipped) {
  Inputs.WriteFile("smile.png", "png bytes");
  // One character above the limit of 500, to pin the exact edge.
  const std::string LongText(501, 'x');
  const TImportPlan Plan = PlanOf("list.csv",
                                  "版块,文件夹,回复,图片\n"
                                  "精品男装,常用回复,新的问候,\n"  // existing board and folder
                                  ",,\"两行\n回复\",smile.png\n"   // merged cells: board and folder above
                                  ",,,\n"                          // empty
                                  "精品男装,新文件夹,你好,\n"      // new folder in an existing board
                                  "新版块,,只有版块的回复,\n"      // new board, default folder
                                  "新版块,甲," +
                                      LongText +
                                      ",\n"                           // too long
                                      "新版块,甲,有图,nothere.png\n"  // missing picture
                                      "新版块的名字实在是太长太长太长太长太长了啊,甲,x,\n");
  EXPECT_EQ(Plan.SourceDescription, "CSV文件（UTF-8编码）");
  EXPECT_EQ(Plan.NewBoards(), 1);
  EXPECT_EQ(Plan.ReusedBoards(), 1);
  EXPECT_EQ(Plan.NewFolders(), 2);  // 新文件夹, 我的回复
  EXPECT_EQ(Plan.ReusedFolders(), 1);
  EXPECT_EQ(Plan.ReplyCount(), 4);
  EXPECT_EQ(Plan.PictureCount(), 1);
  EXPECT_EQ(Reasons(Plan), (std::vector<std::string>{"5:空行", "8:回复文字超过500个字（有501个字）",
                                                     "9:图片文件不存在：nothere.png", "10:版块名称超过20个字"}));
  ASSERT_EQ(Plan.Boards.size(), 2u);
  EXPECT_EQ(Plan.Boards[0].ExistingID, 1);
  // The row with empty board and folder cells ends up as the second reply of the folder named
  // above it.
  EXPECT_EQ(Plan.Boards[0].Folders[0].Replies[1].Text, "两行\n回复");
  EXPECT_EQ(Plan.Boards[1].Folders[0].Name, "我的回复");
}

TEST_F(TReplyImportTest, NoMoreThanTenBoards) {
  std::string Csv = "版块,文件夹,回复\n";
  for (int I = 1; I <= 8; ++I) Csv += "B" + std::to_string(I) + ",F,r\n";
  const TImportPlan Plan = PlanOf("many.csv", Csv);  // 4 boards exist
  EXPECT_EQ(Plan.NewBoards(), 6);
  EXPECT_EQ(Reasons(Plan),
            (std::vector<std::string>{"8:版块已达10个，不能再建新版块：B7", "9:版块已达10个，不能再建新版块：B8"}));
}

TEST_F(TReplyImportTest, AWorkbookWithMergedCellsAFormulaAndAVeryLongCell) {
  // A merged title above the header; the board merged down three rows (only
  // its first cell is stored); a reply made by a formula; a cell too long.
  const std::string Long(40000, 'x');
  // Rows 4 and 5 store column C alone, as spreadsheets do for merged cells. Their board and folder
  // must come from row 3.
  const std::string Data =
      "<x:row r=\"1\"><x:c r=\"A1\" t=\"inlineStr\"><x:is><x:t>售后回复</x:t></x:is></x:c></x:row>"
      "<x:row r=\"2\"><x:c r=\"A2\" t=\"s\"><x:v>0</x:v></x:c><x:c r=\"B2\" t=\"s\"><x:v>1</x:v></x:c>"
      "<x:c r=\"C2\" t=\"s\"><x:v>2</x:v></x:c></x:row>"
      "<x:row r=\"3\"><x:c r=\"A3\" t=\"s\"><x:v>3</x:v></x:c><x:c r=\"B3\" t=\"inlineStr\"><x:is><x:t>退换</x:t></x:is></x:c>"
      "<x:c r=\"C3\" t=\"inlineStr\"><x:is><x:t>七天无理由</x:t></x:is></x:c></x:row>"
      "<x:row r=\"4\"><x:c r=\"C4\" t=\"str\"><x:f>\"运费\"&amp;\"自理\"</x:f><x:v>运费自理</x:v></x:c></x:row>"
      "<x:row r=\"5\"><x:c r=\"C5\" t=\"inlineStr\"><x:is><x:t>" +
      Long + "</x:t></x:is></x:c></x:row>";
  const std::string Shared = "<si><t>板块名称</t></si><si><t>分类</t></si><si><t>话术</t></si><si><t>售后</t></si>";
  // The merge list goes in just before the closing worksheet tag, after the sheet data, where the
  // format expects it. The loop binds by reference, so the part itself is changed.
  auto Parts = XlsxParts(Data, Shared);
  for (auto& [Name, Text] : Parts)
    if (Name == "xl/worksheets/data.xml")
      Text.insert(Text.find("</x:worksheet>"),
                  "<x:mergeCells count=\"2\"><x:mergeCell ref=\"A1:C1\"/><x:mergeCell ref=\"A3:A5\"/></x:mergeCells>");
  const std::string Path = Inputs.FilePath("merged.xlsx");
  ASSERT_TRUE(WriteHandMadeXlsx(Path, Parts));
  TImportSource Source;
  std::string Problem;
  ASSERT_TRUE(TReplyImport::ReadFile(Path, Source, Problem)) << Problem;
  const TImportPlan Plan = TReplyImport::MakePlan(Source, Places);
  EXPECT_EQ(Plan.SourceDescription, "Excel工作簿（.xlsx）");
  // The title fills just one cell of row 1 and is passed over; the header is found in row 2.
  EXPECT_EQ(Plan.Columns.HeaderLine, 2);
  ASSERT_EQ(Plan.Boards.size(), 1u);
  EXPECT_EQ(Plan.Boards[0].Name, "售后");
  ASSERT_EQ(Plan.Boards[0].Folders.size(), 1u);
  ASSERT_EQ(Plan.Boards[0].Folders[0].Replies.size(), 2u);
  EXPECT_EQ(Plan.Boards[0].Folders[0].Replies[1].Text, "运费自理");
  // The long cell is read in full, so the message can give its real length, and it costs only its
  // own row.
  EXPECT_EQ(Reasons(Plan), std::vector<std::string>{"5:回复文字超过500个字（有40000个字）"});
}

TEST_F(TReplyImportTest, GbkCsvIsReadAndSaidSo) {
  std::string Gbk;
  ASSERT_TRUE(TxCodePage::Utf8ToGbk("版块,文件夹,回复\r\n玩具批发,玩具汽车,\"您好，\r\n这款车可以充电\"\r\n", Gbk));
  const TImportPlan Plan = PlanOf("gbk.csv", Gbk);
  EXPECT_EQ(Plan.SourceDescription, "CSV文件（GBK编码）");
  // An ASSERT, because the lines below index into the plan and would run past its end if it were
  // empty.
  ASSERT_EQ(Plan.ReplyCount(), 1);
  EXPECT_EQ(Plan.Boards[0].ExistingID, 2);
  EXPECT_EQ(Plan.Boards[0].Folders[0].ExistingID, 2);
  EXPECT_EQ(Plan.Boards[0].Folders[0].Replies[0].Text, "您好，\r\n这款车可以充电");
}

TEST_F(TReplyImportTest, WrittenApartInOneGoThenAdoptedKeepingOrderCopyingPicturesAndTelling) {
  // The agent's own order in the first board: folder 9 first, item 20 first.
  ASSERT_TRUE(DB.ExecSqlOnConnection(*DB.Connection(),
                                     "UPDATE T_BOARD SET FOLDERSORTTEXT = '9,1,5', "
                                     "KNOWLEDGESORTTEXT = '20,19,2' WHERE BOARDID = 1"));
  ResetMemory();
  LoadAll();
  Inputs.WriteFile("pic/smile.png", "new picture");
  fs::create_directories(TxFile::PathFromUtf8(Places.ImagesFolder));
  // Takes the name in the target folder with different contents, so the import can neither reuse
  // nor overwrite that file and has to choose another name.
  std::ofstream(TxFile::PathFromUtf8(Places.ImagesFolder + "smile.png")) << "another picture of that name";
  const TImportPlan Plan = PlanOf("list.csv",
                                  "版块,文件夹,回复,图片\n"
                                  "精品男装,常用回复,加到已有的文件夹,pic/smile.png\n"
                                  "精品男装,新文件夹,新文件夹的回复,\n"
                                  "新版块,甲,新版块的回复,pic/smile.png\n");
  TImportBasis Basis;
  std::string Problem;
  // Must run while the lists are still in place: it collects from them what the write needs, since
  // WriteApart may not touch them.
  ASSERT_TRUE(TReplyImport::TakeBasis(Plan, Basis, Problem)) << Problem;

  // The write, on a connection of its own, with no list and no database
  // object of the program's to reach.
  TImportWritten Written;
  bool Done = false;
  {
    // With the globals set to null, any use of them inside WriteApart shows up as a crash instead
    // of passing unnoticed.
    TSys* SysHeld = Sys;
    TBoardList* BoardsHeld = BoardList;
    TFolderList* FoldersHeld = FolderList;
    TKnowledgeList* ItemsHeld = KnowledgeList;
    Sys = nullptr;
    BoardList = nullptr;
    FolderList = nullptr;
    KnowledgeList = nullptr;
    SetActiveAnyDB(nullptr);
    const std::string BackupFolder = ProgramFolder.FilePath("backup") + "/";
    Done = TReplyImport::WriteApart(FdbPath, BackupFolder, TxDateTime::LocalNow(), Plan, Basis, Places, {}, Written,
                                    Problem);
    // The globals are put back before the ASSERT on Done. A failing ASSERT leaves the test at
    // once, and the teardown would then meet null lists.
    Sys = SysHeld;
    BoardList = BoardsHeld;
    FolderList = FoldersHeld;
    KnowledgeList = ItemsHeld;
    SetActiveAnyDB(&DB);
  }
  ASSERT_TRUE(Done) << Problem;
  EXPECT_NE(Written.Backup.find("_导入前.fdb"), std::string::npos) << Written.Backup;
  EXPECT_TRUE(TxFile::FileExists(Written.Backup));
  // Written, not yet in memory and not yet told.
  EXPECT_EQ(Count("T_KNOWLEDGE"), 40);
  // The three new rows are in the file, 40 against 37, but the lists don't know them until Adopt
  // runs.
  EXPECT_EQ(KnowledgeList->Count(), 37u);
  EXPECT_EQ(BoardList->Find_ByBoardID(1)->FolderSortText, "9,1,5");
  EXPECT_TRUE(Listener.Told.empty());

  TImportResult Result;
  // Second half of the import: brings the written rows into the lists and tells the listener,
  // without writing them anew.
  TReplyImport::Adopt(Written, Listener, Result);
  ASSERT_EQ(Result.NewBoardIDs, std::vector<std::int32_t>{5});
  ASSERT_EQ(Result.NewFolderIDs, (std::vector<std::int32_t>{12, 13}));
  // New IDs follow the largest one in use and not the row count, hence 42 after 37 items.
  ASSERT_EQ(Result.NewKnowledgeIDs, (std::vector<std::int32_t>{42, 43, 44}));
  // What lies inside something new is not told by itself: item 43 comes with folder 12, and folder
  // 13 and item 44 come with board 5. The order messages come last, when the things they arrange
  // are known.
  EXPECT_EQ(Listener.Told, (std::vector<std::string>{"board 5", "folder 12", "item 42", "order 1", "order 0"}));

  // Existing order first, the new ones after.
  EXPECT_EQ(Rows("SELECT FOLDERSORTTEXT, KNOWLEDGESORTTEXT FROM T_BOARD WHERE BOARDID = 1"),
            std::vector<std::string>{"9,1,5,12|20,19,2,6,7,8,9,10,11,12,13,14,15,16,17,18,42,43"});
  // The new board lists just its own folder and item. Rows joins the columns of a record with "|".
  EXPECT_EQ(Rows("SELECT BOARDNAME, FOLDERSORTTEXT, KNOWLEDGESORTTEXT FROM T_BOARD WHERE BOARDID = 5"),
            std::vector<std::string>{"新版块|13|44"});
  EXPECT_EQ(Rows("SELECT BOARDSORTTEXT FROM T_SYS"), std::vector<std::string>{"1,2,3,4,5"});
  // The picture's name was taken by another picture: a stamped copy, once.
  const auto Pictures = Rows("SELECT DISTINCT IMAGEFILEPATH FROM T_KNOWLEDGE WHERE KNOWLEDGEID IN (42, 44)");
  ASSERT_EQ(Pictures.size(), 1u);
  EXPECT_TRUE(TxStr::StartsText(Places.ImagesFolder + "smile_", Pictures[0])) << Pictures[0];
  // Items 42 and 44 share one copy, and the result names that file once.
  EXPECT_EQ(Result.CopiedFiles, Pictures);

  // Memory holds the same as the file.
  EXPECT_EQ(BoardList->Find_ByBoardID(1)->FolderSortText, "9,1,5,12");
  EXPECT_EQ(Sys->BoardSortText, "1,2,3,4,5");
  EXPECT_EQ(KnowledgeList->Find_ByKnowledgeID(43)->Phrase, "新文件夹的回复");
  EXPECT_EQ(FolderList->Find_ByFolderID(13)->BoardID, 5);
}

TEST_F(TReplyImportTest, ARefusalOrTheProgramsStopAnywhereInTheWriteLeavesNothing) {
  Inputs.WriteFile("a.png", "picture");
  Inputs.WriteFile("b.png", "another picture");
  const TImportPlan Plan = PlanOf("list.csv",
                                  "版块,文件夹,回复,图片\n"
                                  "新版块,甲,第一,a.png\n"
                                  "精品男装,新文件夹,第二,b.png\n"
                                  "精品男装,常用回复,refuse me,\n"
                                  "精品男装,常用回复,第四,\n");
  // WriteApart asks whether to stop before the backup, before each of the
  // four files are brought, before each of the four rows and before the
  // commit: 10 questions in all.
  struct TCase {
    const char* Name;
    int StopAtQuestion;  // 0: never
    bool Refused;
  };
  // Question 3 comes after the first picture has been copied, and question 7 after the first row
  // has been inserted, so there is something to undo in both. The refusal has to stay last: its
  // trigger is not dropped and would hit any case after it.
  const std::vector<TCase> Cases = {
      {"stop before anything", 1, false},      {"stop after a picture was copied", 3, false},
      {"stop between rows", 7, false},         {"stop just before the commit", 10, false},
      {"the database refuses a row", 0, true},
  };
  // Read once, before the loop. A case that left something behind would therefore fail here and
  // also spoil the cases after it.
  const auto Before = std::vector<int>{Count("T_BOARD"), Count("T_FOLDER"), Count("T_KNOWLEDGE")};
  const std::string OrderBefore =
      Rows("SELECT FOLDERSORTTEXT || '/' || KNOWLEDGESORTTEXT FROM T_BOARD WHERE BOARDID = 1")[0];
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    if (C.Refused) {
      // The exception has to exist before the trigger that names it can be created.
      ASSERT_TRUE(DB.ExecSqlOnConnection(*DB.Connection(), "CREATE EXCEPTION E_REFUSED 'refused'"));
      ASSERT_TRUE(DB.ExecSqlOnConnection(*DB.Connection(),
                                         "CREATE TRIGGER T_REFUSE FOR T_KNOWLEDGE BEFORE INSERT AS BEGIN "
                                         "IF (NEW.PHRASE = 'refuse me') THEN EXCEPTION E_REFUSED; END"));
    }
    TImportBasis Basis;
    std::string Problem;
    ASSERT_TRUE(TReplyImport::TakeBasis(Plan, Basis, Problem)) << Problem;
    int Asked = 0;
    // Counts first, so that Asked is right even when the answer is never to stop. Once the chosen
    // question is reached, the answer stays yes.
    const auto StopAsked = [&] { return ++Asked >= C.StopAtQuestion && C.StopAtQuestion > 0; };
    TImportWritten Written;
    EXPECT_FALSE(TReplyImport::WriteApart(FdbPath, ProgramFolder.FilePath("backup") + "/", TxDateTime::LocalNow(), Plan,
                                          Basis, Places, StopAsked, Written, Problem));
    // Shows that the write got as far as the chosen question; a failure for some earlier reason
    // would otherwise pass for the stop.
    EXPECT_GE(Asked, C.StopAtQuestion);
    EXPECT_NE(Problem.find("什么也没有改变"), std::string::npos) << Problem;
    // With Written empty there is nothing that could be adopted by mistake.
    EXPECT_TRUE(Written.Items.empty());
    EXPECT_EQ((std::vector<int>{Count("T_BOARD"), Count("T_FOLDER"), Count("T_KNOWLEDGE")}), Before);
    EXPECT_EQ(Rows("SELECT FOLDERSORTTEXT || '/' || KNOWLEDGESORTTEXT FROM T_BOARD WHERE BOARDID = 1")[0], OrderBefore);
    EXPECT_EQ(Rows("SELECT BOARDSORTTEXT FROM T_SYS"), std::vector<std::string>{"1,2,3,4"});
    EXPECT_EQ(BoardList->Count(), 4u);
    EXPECT_EQ(KnowledgeList->Count(), 37u);
    EXPECT_TRUE(Listener.Told.empty());
    // A rollback doesn't cover files, so pictures copied before the stop have to be deleted
    // separately.
    EXPECT_FALSE(fs::exists(TxFile::PathFromUtf8(Places.ImagesFolder + "a.png")));
    EXPECT_FALSE(fs::exists(TxFile::PathFromUtf8(Places.ImagesFolder + "b.png")));
  }
}

TEST_F(TReplyImportTest, ABoardOrFolderGoneSinceThePlanIsToldBeforeAnythingIsWritten) {
  const TImportPlan Plan = PlanOf("list.csv", "版块,文件夹,回复\n精品男装,常用回复,x\n");
  // An ID of 0 would mean a folder yet to be made, and its removal would then test nothing.
  ASSERT_NE(Plan.Boards.at(0).Folders.at(0).ExistingID, 0);
  struct TCase {
    const char* Name;
    std::function<void()> Remove;
    std::string Problem;
  };
  // The cases build on each other: when the board is removed the folder is already gone, and the
  // message must still name the board, so boards are checked before their folders.
  const std::vector<TCase> Cases = {
      {"folder", [&] { FolderList->Remove(FolderList->Find_ByFolderID(Plan.Boards[0].Folders[0].ExistingID)); },
       "文件夹已经不存在：常用回复"},
      {"board", [&] { BoardList->Remove(BoardList->Find_ByBoardID(Plan.Boards[0].ExistingID)); },
       "版块已经不存在：精品男装"},
  };
  for (const TCase& C : Cases) {
    C.Remove();
    TImportBasis Basis;
    std::string Problem;
    EXPECT_FALSE(TReplyImport::TakeBasis(Plan, Basis, Problem)) << C.Name;
    EXPECT_EQ(Problem, C.Problem);
  }
}
