/*
 * Brings replies from an .xlsx workbook, a .csv or .txt list or an exported .zip into the program.
 * ReadFile turns the file into a table, and MakePlan sorts its rows into boards, folders and
 * replies, or notes why a row is skipped. TakeBasis then records the order the lists show now,
 * Write copies the files and inserts the rows in one transaction, and Adopt repeats the result in
 * the lists in memory. Apply runs these last three in a row, while WriteApart does only the
 * writing, on its own connection and after a backup. The folder a .zip is unpacked into is held by
 * both source and plan, so it lasts until Write has copied from it.
 */
#include "core/transfer/Unit_ReplyImport.h"

#include <zip.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <system_error>

#include "core/data/Unit_Board.h"
#include "core/data/Unit_DataGlobals.h"
#include "core/data/Unit_Folder.h"
#include "core/data/Unit_Knowledge.h"
#include "core/data/Unit_SortText.h"
#include "core/data/Unit_Sys.h"
#include "core/data/Unit_TeamKeys.h"
#include "core/db/zAnyDB_Firedac.h"
#include "core/db/zAutoBackup.h"
#include "core/db/zFbSession.h"
#include "core/db/zOwnConnection.h"
#include "core/transfer/Unit_TransferFiles.h"
#include "core/transfer/zXlsxFile.h"
#include "core/ui/Unit_KnowledgeChanges.h"
#include "core/ui/Unit_PictureChooser.h"
#include "core/util/xDateTime.h"
#include "core/util/xFile.h"
#include "core/util/xStr.h"

namespace fs = std::filesystem;

namespace {

// A file larger than this is no list of replies.
constexpr std::uintmax_t MaxTextFileBytes = 64u * 1024u * 1024u;

std::string Lower(const std::string& AText) { return TxStr::LowerCaseAscii(AText); }

bool IsBlankText(const std::string& AText) { return TxStr::Trim(AText).empty(); }

// A header cell as compared: no blanks, letters A to Z in lower case, and
// without the "名称" / "name" most headers may carry.
std::string HeaderKey(const std::string& ACell) {
  std::string Key;
  // Blanks, underscores and hyphens go first, so "Image File", "image_file" and "image-file" all
  // end as "imagefile".
  for (const char C : TxStr::Trim(ACell))
    if (C != ' ' && C != '_' && C != '-') Key += C;
  Key = Lower(Key);
  // At most one ending is cut, and only when something is left before it: "Board Name" becomes
  // "boardname" and then "board", while a cell holding just "name" stays as it is and matches no
  // column.
  for (const std::string_view Tail : {std::string_view("名称"), std::string_view("名"), std::string_view("name")})
    if (Key.size() > Tail.size() && Key.compare(Key.size() - Tail.size(), Tail.size(), Tail) == 0) {
      Key.resize(Key.size() - Tail.size());
      break;
    }
  return Key;
}

// What a header cell can stand for; cNone marks a cell that names no column, which is how ordinary
// data cells come out.
enum class TColumn { cBoard, cFolder, cText, cPicture, cAttachment, cNone };

TColumn ColumnOfHeader(const std::string& ACell) {
  // Keys must be written the way HeaderKey returns them: lower case, without blanks, "_" or "-",
  // and without the endings it cuts. A key such as "board name" would never be found.
  static const std::map<std::string, TColumn> Names = {
      {"版块", TColumn::cBoard},          {"板块", TColumn::cBoard},
      {"分组", TColumn::cBoard},          {"board", TColumn::cBoard},
      {"文件夹", TColumn::cFolder},       {"目录", TColumn::cFolder},
      {"分类", TColumn::cFolder},         {"类别", TColumn::cFolder},
      {"folder", TColumn::cFolder},       {"category", TColumn::cFolder},
      {"回复", TColumn::cText},           {"回复内容", TColumn::cText},
      {"回复文字", TColumn::cText},       {"内容", TColumn::cText},
      {"话术", TColumn::cText},           {"短语", TColumn::cText},
      {"文字", TColumn::cText},           {"文本", TColumn::cText},
      {"reply", TColumn::cText},          {"text", TColumn::cText},
      {"phrase", TColumn::cText},         {"content", TColumn::cText},
      {"图片", TColumn::cPicture},        {"图片文件", TColumn::cPicture},
      {"回复图片", TColumn::cPicture},    {"图片路径", TColumn::cPicture},
      {"图片表情", TColumn::cPicture},    {"picture", TColumn::cPicture},
      {"image", TColumn::cPicture},       {"imagefile", TColumn::cPicture},
      {"文件", TColumn::cAttachment},     {"附件", TColumn::cAttachment},
      {"附件文件", TColumn::cAttachment}, {"文件路径", TColumn::cAttachment},
      {"附件路径", TColumn::cAttachment}, {"attachment", TColumn::cAttachment},
      {"file", TColumn::cAttachment},     {"attachmentfile", TColumn::cAttachment},
  };
  const auto It = Names.find(HeaderKey(ACell));
  return It == Names.end() ? TColumn::cNone : It->second;
}

bool ReadBytes(const fs::path& APath, std::string& AData, std::string& AProblem) {
  std::error_code Error;
  // The size is asked for first, so a file over the limit is refused before memory is set aside
  // for it. The error code form reports a failure here instead of throwing.
  const std::uintmax_t Size = fs::file_size(APath, Error);
  if (Error) {
    AProblem = "不能读取文件：" + Error.message();
    return false;
  }
  if (Size > MaxTextFileBytes) {
    AProblem = "文件太大（超过64MB），不像是回复表格。";
    return false;
  }
  std::ifstream In(APath, std::ios::binary);
  AData.assign(static_cast<std::size_t>(Size), '\0');
  // Reading must deliver exactly Size bytes: a file that could not be opened, or that shrank since
  // its size was taken, fails here. An empty file passes with empty data.
  if (!In.read(AData.data(), static_cast<std::streamsize>(Size))) {
    AProblem = "不能读取文件。";
    return false;
  }
  return true;
}

// Shared by plain CSV files and the list inside an export. The encoding found is kept in ASource
// because Description shows it to the user.
bool ReadCsvBytes(const std::string& ABytes, TImportSource& ASource, std::string& AProblem) {
  std::string Text;
  if (!TxCsv::DecodeText(ABytes, Text, ASource.Encoding)) {
    AProblem = "CSV文件的文字编码无法识别：既不是UTF-8，也不是GBK。";
    return false;
  }
  ASource.Table = TxCsv::Parse(Text);
  return true;
}

// A folder of our own under the temporary one, its name hard to guess.
std::string NewUnpackFolder() {
  std::random_device Entropy;
  std::mt19937_64 Random(Entropy() ^
                         static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
  std::error_code Error;
  const fs::path Base = fs::temp_directory_path(Error);
  for (int Try = 0; Try < 20; ++Try) {
    const fs::path Candidate = Base / ("quillet-import-" + std::to_string(Random()));
    // create_directory gives false when the name is already taken, so a folder left by someone
    // else is not reused and another number is tried. After 20 failures the empty result tells
    // ReadExport to give up.
    if (fs::create_directory(Candidate, Error)) return TxFile::PathToUtf8(Candidate);
  }
  return {};
}

// Unpacks our own export: the list (the one .csv file at the top) and the
// pictures and files beside it. Entries that would land outside the
// folder are refused.
bool ReadExport(const std::string& AFilePath, TImportSource& ASource, std::string& AProblem) {
  int Error = 0;
  zip_t* Zip = zip_open(AFilePath.c_str(), ZIP_RDONLY, &Error);
  if (Zip == nullptr) {
    AProblem = "文件不是有效的ZIP压缩包。";
    return false;
  }
  // From here on the archive is open, so each way out has to pass zip_discard. Inside the loop
  // errors therefore set Ok and leave the loop instead of returning.
  const std::string Folder = NewUnpackFolder();
  if (Folder.empty()) {
    zip_discard(Zip);
    AProblem = "不能建立临时文件夹。";
    return false;
  }
  // Handed to ASource before the first entry is written, so that a half unpacked folder is also
  // removed once its last holder lets go.
  ASource.Unpacked = std::make_shared<TUnpackedFolder>(Folder);
  std::string CsvBytes;
  bool CsvFound = false;
  const zip_int64_t Count = zip_get_num_entries(Zip, 0);
  constexpr zip_uint64_t MaxTotal = 4ull * 1024 * 1024 * 1024;
  zip_uint64_t Total = 0;
  bool Ok = true;
  for (zip_int64_t I = 0; Ok && I < Count; ++I) {
    zip_stat_t Stat;
    if (zip_stat_index(Zip, static_cast<zip_uint64_t>(I), 0, &Stat) != 0) continue;
    const std::string Name = Stat.name != nullptr ? Stat.name : "";
    // A name ending in "/" is a folder entry without data. The folders needed are made from the
    // paths of the files themselves further down.
    if (Name.empty() || Name.back() == '/') continue;
    if (!TTransferFiles::IsSafeEntryName(Name)) continue;
    // The unpacked size is added before the entry is read, so the entry that would carry the total
    // past 4 GiB is refused without being loaded into memory.
    Total += Stat.size;
    if (Total > MaxTotal) {
      AProblem = "压缩包太大。";
      Ok = false;
      break;
    }
    std::string Data;
    Ok = TTransferFiles::ReadEntry(Zip, static_cast<zip_uint64_t>(I), Stat.size, Data);
    if (!Ok) {
      AProblem = "压缩包里的文件读不出来：" + Name;
      break;
    }
    const bool TopLevelCsv = Name.find('/') == std::string::npos && TxStr::EndsText(".csv", Name);
    // The first .csv at the top is taken for the list until one named ListFileName turns up and
    // replaces it. Once a list is held, a top-level .csv with another name is unpacked like the
    // other files, since a reply may have it as an attachment.
    if (TopLevelCsv && (!CsvFound || Name == TTransferFiles::ListFileName)) {
      CsvBytes = Data;
      CsvFound = true;
      continue;
    }
    const fs::path Target = TxFile::PathFromUtf8(Folder) / TxFile::PathFromUtf8(Name);
    std::error_code Ec;
    fs::create_directories(Target.parent_path(), Ec);
    std::ofstream Out(Target, std::ios::binary);
    if (!Out.write(Data.data(), static_cast<std::streamsize>(Data.size()))) {
      AProblem = "不能解压文件：" + Name;
      Ok = false;
    }
  }
  zip_discard(Zip);
  if (!Ok) return false;
  if (!CsvFound) {
    AProblem = "压缩包里没有回复列表（.csv文件），它不是本软件导出的文件。";
    return false;
  }
  // Replaces the folder of the .zip set by ReadFile: relative names in the list refer to the files
  // unpacked beside it.
  ASource.BaseFolder = Folder;
  return ReadCsvBytes(CsvBytes, ASource, AProblem);
}

// The full path of an existing file named in a cell: as it is, or taken
// from ABase when relative; "" when there is no such file.
std::string ResolveFile(const std::string& ACell, const std::string& ABase) {
  std::string Raw = TxStr::Trim(ACell);
  // A path may have been pasted with quotes around it; one pair is taken off. A cell with nothing
  // but the two quotes counts as empty.
  if (Raw.size() >= 2 && Raw.front() == '"' && Raw.back() == '"') Raw = Raw.substr(1, Raw.size() - 2);
  if (Raw.empty()) return {};
  // The first pass tries the path as written. Only if that finds nothing and the path has a "\"
  // does a second pass try it with "/": "pics\a.png" is then looked for as "pics/a.png". A folder
  // of that name does not count, only a regular file.
  for (int Pass = 0; Pass < 2; ++Pass) {
    fs::path P = TxFile::PathFromUtf8(Raw);
    if (P.is_relative() && !ABase.empty()) P = TxFile::PathFromUtf8(ABase) / P;
    std::error_code Error;
    // Normalizing gives one spelling for paths like "a/./b.png" and "a/b.png". PictureCount and
    // the cache in Write compare paths as text and would otherwise treat them as two files.
    if (fs::is_regular_file(P, Error)) return TxFile::PathToUtf8(P.lexically_normal());
    // A list made on Windows names its relative paths with "\".
    if (Raw.find('\\') == std::string::npos) break;
    std::replace(Raw.begin(), Raw.end(), '\\', '/');
  }
  return {};
}

std::string FileNameOf(const std::string& APath) { return TxFile::PathToUtf8(TxFile::PathFromUtf8(APath).filename()); }

// The board order that Write extends and stores. Team boards are left out, so the stored text
// lists the agent's other boards only. Without Sys the sort runs with an empty order text.
std::vector<std::int32_t> EffectiveBoardOrder() {
  std::vector<TBoard*> Boards;
  for (const auto& B : BoardList->Items())
    if (!TTeamKeys::IsTeam(B->BoardID)) Boards.push_back(B.get());
  SortByText(Boards, Sys != nullptr ? Sys->BoardSortText : std::string(), TSortTextVariant::stvBoards,
             [](TBoard* B) { return B->BoardID; });
  std::vector<std::int32_t> IDs;
  for (TBoard* B : Boards) IDs.push_back(B->BoardID);
  return IDs;
}

}  // namespace

TUnpackedFolder::~TUnpackedFolder() {
  // The error code form keeps remove_all from throwing, which a destructor must not do. What
  // cannot be deleted simply stays in the temporary folder.
  std::error_code Ignored;
  if (!FPath.empty()) fs::remove_all(TxFile::PathFromUtf8(FPath), Ignored);
}

std::string TImportSource::Description() const {
  switch (Kind) {
    case TImportSourceKind::iskXlsx: return "Excel工作簿（.xlsx）";
    case TImportSourceKind::iskExport:
      return "本软件导出的压缩包（.zip，回复列表为" + TxCsv::EncodingName(Encoding) + "编码的CSV）";
    case TImportSourceKind::iskCsv: return "CSV文件（" + TxCsv::EncodingName(Encoding) + "编码）";
  }
  return {};
}

// ExistingID 0 means the board has no row yet. The other counts and Write use the same mark, for
// boards and folders alike.
int TImportPlan::NewBoards() const {
  return static_cast<int>(std::count_if(Boards.begin(), Boards.end(), [](const auto& B) { return B.ExistingID == 0; }));
}

int TImportPlan::ReusedBoards() const { return static_cast<int>(Boards.size()) - NewBoards(); }

int TImportPlan::NewFolders() const {
  int N = 0;
  for (const auto& B : Boards)
    for (const auto& F : B.Folders) N += F.ExistingID == 0 ? 1 : 0;
  return N;
}

int TImportPlan::ReusedFolders() const {
  int N = 0;
  for (const auto& B : Boards)
    for (const auto& F : B.Folders) N += F.ExistingID != 0 ? 1 : 0;
  return N;
}

int TImportPlan::ReplyCount() const {
  int N = 0;
  for (const auto& B : Boards)
    for (const auto& F : B.Folders) N += static_cast<int>(F.Replies.size());
  return N;
}

// Counts different files, not uses: two replies with the same picture path add one. This fits
// Write, which brings each picture over once.
int TImportPlan::PictureCount() const {
  std::set<std::string> Pictures;
  for (const auto& B : Boards)
    for (const auto& F : B.Folders)
      for (const auto& R : F.Replies)
        if (!R.Picture.empty()) Pictures.insert(R.Picture);
  return static_cast<int>(Pictures.size());
}

std::string TImportPlan::SourceLine() const {
  // HeaderLine 0 means FindColumns met no header row and the default columns apply, which the
  // second text spells out for the user.
  const std::string Header = Columns.HeaderLine > 0 ? "，第" + std::to_string(Columns.HeaderLine) + "行是标题行"
                                                    : "，没有标题行：前三列依次是版块、文件夹、回复";
  return "来源：" + SourceDescription + Header;
}

std::string TImportPlan::CountsLine() const {
  const auto N = [](int AValue) { return std::to_string(AValue); };
  return "新建版块 " + N(NewBoards()) + " 个，使用已有版块 " + N(ReusedBoards()) + " 个；新建文件夹 " +
         N(NewFolders()) + " 个，使用已有文件夹 " + N(ReusedFolders()) + " 个；添加回复 " + N(ReplyCount()) +
         " 条（图片 " + N(PictureCount()) + " 张）；跳过 " + N(static_cast<int>(Skipped.size())) + " 行。";
}

// Counts UTF-8 code points by leaving out continuation bytes, those of the form 10xxxxxx. "回复" has
// 6 bytes and counts as 2, so the limits hold for characters and not for bytes.
int TReplyImport::CharCount(const std::string& AText) {
  int N = 0;
  for (const char C : AText)
    if ((static_cast<unsigned char>(C) & 0xC0) != 0x80) ++N;
  return N;
}

bool TReplyImport::ReadFile(const std::string& AFilePath, TImportSource& ASource, std::string& AProblem) {
  // Starting from a fresh source also lets go of the unpacked folder of an earlier read, and so
  // that folder may be deleted here.
  ASource = TImportSource();
  const fs::path Path = TxFile::PathFromUtf8(AFilePath);
  // The extension alone picks the reader, in any letter case: "List.XLSX" is read as a workbook.
  const std::string Extension = Lower(TxFile::PathToUtf8(Path.extension()));
  std::error_code Error;
  if (!fs::is_regular_file(Path, Error)) {
    AProblem = "文件不存在：" + AFilePath;
    return false;
  }
  // Relative picture and attachment paths are looked up from the folder of the list. For a .zip,
  // ReadExport puts the unpacked folder in its place.
  ASource.BaseFolder = TxFile::PathToUtf8(Path.parent_path());
  if (Extension == ".xlsx") {
    ASource.Kind = TImportSourceKind::iskXlsx;
    return TxXlsx::ReadFirstSheet(AFilePath, ASource.Table, AProblem);
  }
  if (Extension == ".csv" || Extension == ".txt") {
    ASource.Kind = TImportSourceKind::iskCsv;
    std::string Bytes;
    return ReadBytes(Path, Bytes, AProblem) && ReadCsvBytes(Bytes, ASource, AProblem);
  }
  if (Extension == ".zip") {
    ASource.Kind = TImportSourceKind::iskExport;
    return ReadExport(AFilePath, ASource, AProblem);
  }
  AProblem = "只能导入Excel工作簿（.xlsx）、CSV文件（.csv）或本软件导出的压缩包（.zip）。";
  return false;
}

// Looks for a header in the first five rows that are not blank, so a title or note above the table
// does no harm. A row counts as header when it names at least two different columns and one of
// them holds content: "Board | Folder" is not enough, "Board | Reply" is.
TImportColumns TReplyImport::FindColumns(const TReplyTable& ATable) {
  int Looked = 0;
  for (const TReplyRow& Row : ATable.Rows) {
    if (Row.IsBlank()) continue;
    if (++Looked > 5) break;
    TImportColumns Found;
    // The defaults for these three point at real columns, for tables without a header. They must
    // be cleared here, or the slots would look filled and the header cells would be passed over.
    Found.Board = Found.Folder = Found.Text = -1;
    int Named = 0;
    for (std::size_t I = 0; I < Row.Cells.size(); ++I) {
      int* Slot = nullptr;
      switch (ColumnOfHeader(Row.Cells[I])) {
        case TColumn::cBoard: Slot = &Found.Board; break;
        case TColumn::cFolder: Slot = &Found.Folder; break;
        case TColumn::cText: Slot = &Found.Text; break;
        case TColumn::cPicture: Slot = &Found.Picture; break;
        case TColumn::cAttachment: Slot = &Found.Attachment; break;
        case TColumn::cNone: break;
      }
      // The first cell of a kind wins. A second one is ignored and does not add to Named, so "内容 |
      // 文字", both text, gives 1 and is no header.
      if (Slot == nullptr || *Slot >= 0) continue;
      *Slot = static_cast<int>(I);
      ++Named;
    }
    if (Named >= 2 && (Found.Text >= 0 || Found.Picture >= 0 || Found.Attachment >= 0)) {
      Found.HeaderLine = Row.Line;
      return Found;
    }
  }
  return {};
}

// Works out what an import would do without writing anything, so the user can be shown the counts
// first. A row either adds to a board or is listed in Skipped with its reason; the header and the
// rows above it are passed over silently.
TImportPlan TReplyImport::MakePlan(const TImportSource& ASource, const TImportPlaces& APlaces) {
  TImportPlan Plan;
  Plan.SourceDescription = ASource.Description();
  Plan.Unpacked = ASource.Unpacked;
  Plan.Columns = FindColumns(ASource.Table);
  const TImportColumns& Col = Plan.Columns;

  int ExistingBoards = 0;
  for (const auto& B : BoardList->Items())
    if (!TTeamKeys::IsTeam(B->BoardID)) ++ExistingBoards;

  // Finds a board in the plan, or adds it with the ID of an existing board of that name. It
  // returns an index and not a pointer, because push_back may move the boards in memory.
  const auto BoardIndex = [&](const std::string& AName, bool& AFull) -> int {
    AFull = false;
    for (std::size_t I = 0; I < Plan.Boards.size(); ++I)
      if (TxStr::SameText(Plan.Boards[I].Name, AName)) return static_cast<int>(I);
    TImportBoard Board;
    Board.Name = AName;
    for (const auto& B : BoardList->Items())
      if (!TTeamKeys::IsTeam(B->BoardID) && TxStr::SameText(TxStr::Trim(B->BoardName), AName)) {
        Board.ExistingID = B->BoardID;
        Board.Name = B->BoardName;
        break;
      }
    // New boards in the plan count towards the limit along with the existing ones. With one place
    // left, the first new name takes it and the next is refused, while rows for boards already
    // there still go in.
    if (Board.ExistingID == 0 && ExistingBoards + Plan.NewBoards() >= MaxBoards) {
      AFull = true;
      return -1;
    }
    Plan.Boards.push_back(std::move(Board));
    return static_cast<int>(Plan.Boards.size()) - 1;
  };
  const auto FolderIndex = [&](TImportBoard& ABoard, const std::string& AName) -> int {
    for (std::size_t I = 0; I < ABoard.Folders.size(); ++I)
      if (TxStr::SameText(ABoard.Folders[I].Name, AName)) return static_cast<int>(I);
    TImportFolder Folder;
    Folder.Name = AName;
    // A board that is still to be made has no folders in FolderList, so the lookup is left out and
    // the folder is new as well.
    if (ABoard.ExistingID != 0)
      if (const TFolder* Found = FolderList->Find_ByFolderName(ABoard.ExistingID, AName)) {
        Folder.ExistingID = Found->FolderID;
        Folder.Name = Found->FolderName;
      }
    ABoard.Folders.push_back(std::move(Folder));
    return static_cast<int>(ABoard.Folders.size()) - 1;
  };

  std::string PreviousBoard, PreviousFolder;
  for (const TReplyRow& Row : ASource.Table.Rows) {
    // With no header, HeaderLine is 0 and the first row is already data.
    if (Col.HeaderLine > 0 && Row.Line <= Col.HeaderLine) continue;
    // Only notes the reason; the caller must still continue to the next row itself.
    const auto Skip = [&](const std::string& AReason) { Plan.Skipped.push_back({Row.Line, AReason}); };
    if (Row.IsBlank()) {
      Skip("空行");
      continue;
    }
    const std::string BoardCell = TxStr::Trim(Row.Cell(Col.Board));
    std::string Board = BoardCell;
    std::string Folder = TxStr::Trim(Row.Cell(Col.Folder));
    const std::string& TextCell = Row.Cell(Col.Text);
    // Text of nothing but blanks counts as none. Any other text keeps its leading and trailing
    // blanks, unlike the names and paths, which are trimmed.
    const std::string Text = IsBlankText(TextCell) ? std::string() : TextCell;
    const std::string PictureCell = TxStr::Trim(Row.Cell(Col.Picture));
    const std::string AttachmentCell = TxStr::Trim(Row.Cell(Col.Attachment));
    // A merged cell keeps its value in its first row only.
    if (Board.empty()) Board = PreviousBoard;
    // The folder is carried down only within the same board. After "Sales | Greeting | Hi", a row
    // " | | Bye" goes to Sales and Greeting, but "Support | | Bye" must not land in a Greeting
    // folder of Support and gets the default folder instead.
    if (Folder.empty() && TxStr::SameText(Board, PreviousBoard)) Folder = PreviousFolder;
    const bool HasContent = !Text.empty() || !PictureCell.empty() || !AttachmentCell.empty();
    if (Board.empty()) {
      Skip("没有版块名称");
      continue;
    }
    if (HasContent && Folder.empty()) Folder = DefaultFolderName;
    // Remembered before the length checks on purpose of order: rows below an overlong name inherit
    // that name and are skipped too, instead of slipping into the board before it.
    PreviousBoard = Board;
    PreviousFolder = Folder;

    if (CharCount(Board) > MaxBoardName) {
      Skip("版块名称超过" + std::to_string(MaxBoardName) + "个字");
      continue;
    }
    if (CharCount(Folder) > MaxFolderName) {
      Skip("文件夹名称超过" + std::to_string(MaxFolderName) + "个字");
      continue;
    }
    if (CharCount(Text) > MaxPhrase) {
      Skip("回复文字超过" + std::to_string(MaxPhrase) + "个字（有" + std::to_string(CharCount(Text)) + "个字）");
      continue;
    }
    TImportReply Reply;
    Reply.Line = Row.Line;
    Reply.Text = Text;
    if (!PictureCell.empty()) {
      Reply.Picture = ResolveFile(PictureCell, ASource.BaseFolder);
      if (Reply.Picture.empty()) {
        Skip("图片文件不存在：" + PictureCell);
        continue;
      }
      // The stored path: in the images folder, maybe with a time stamp.
      const std::string Stored = PictureIsInImagesFolder(Reply.Picture, APlaces.ImagesFolder)
                                     ? Reply.Picture
                                     : APlaces.ImagesFolder + FileNameOf(Reply.Picture) + "_00000000000000_00";
      // Measured with room for the stamp a copied picture may get. A path that is too long costs
      // one row here; found later, in Write, it would end the whole import.
      if (CharCount(Stored) > MaxPath) {
        Skip("图片文件的路径超过" + std::to_string(MaxPath) + "个字");
        continue;
      }
    }
    // A flag is needed because a continue inside the loop would only move on to the next
    // attachment line, not to the next row.
    bool Missing = false;
    int AttachmentChars = 0;
    for (const std::string& Line : TxStr::SplitLines(AttachmentCell)) {
      if (IsBlankText(Line)) continue;
      const std::string Path = ResolveFile(Line, ASource.BaseFolder);
      if (Path.empty()) {
        Skip("附件文件不存在：" + TxStr::Trim(Line));
        Missing = true;
        break;
      }
      Reply.Attachments.push_back(Path);
      // Unpacked files will be copied, so the length of their future path counts, with "_00" as
      // room for a suffix. Other attachments stay where they are and count with their own path.
      const bool Unpacked = ASource.Unpacked != nullptr && TxStr::StartsText(ASource.Unpacked->Path(), Path);
      AttachmentChars += CharCount(Unpacked ? APlaces.FilesFolder + FileNameOf(Path) + "_00" : Path) + 2;
    }
    if (Missing) continue;
    // Each path was counted with 2 extra characters for the line break that joins it to the next,
    // and the last one has none. Paths of 10 and 20 characters add up to 34, the joined text has
    // 32, hence the 2 added to the limit.
    if (AttachmentChars > MaxPath + 2) {
      Skip("附件文件的路径超过" + std::to_string(MaxPath) + "个字");
      continue;
    }
    bool Full = false;
    // Comes after the checks on names, text and files, so a row skipped by them leaves no empty
    // board or folder in the plan.
    const int B = BoardIndex(Board, Full);
    if (B < 0) {
      Skip("版块已达" + std::to_string(MaxBoards) + "个，不能再建新版块：" + Board);
      continue;
    }
    if (Folder.empty()) continue;  // a board alone
    // This reference holds for the rest of the row: FolderIndex adds to the board's folders, not
    // to Plan.Boards.
    TImportBoard& Target = Plan.Boards[static_cast<std::size_t>(B)];
    const int F = FolderIndex(Target, Folder);
    // A row that names a folder but has no content still creates the folder, just without a reply.
    if (HasContent) Target.Folders[static_cast<std::size_t>(F)].Replies.push_back(std::move(Reply));
  }
  return Plan;
}

namespace {

// The order a board shows now: its sort texts as the tree reads them, with
// the folders and items they leave out after the listed ones.
void CurrentOrder(const TBoard& ABoard, std::vector<std::int32_t>& AFolders, std::vector<std::int32_t>& AItems) {
  std::vector<TFolder*> Folders = FolderList->PickFolderList_ByBoardID(ABoard.BoardID);
  SortByText(Folders, ABoard.FolderSortText, TSortTextVariant::stvFolders, [](TFolder* F) { return F->FolderID; });
  // An item knows its folder but is not asked for its board, so the items of a board are those
  // whose folder is in this set.
  std::set<std::int32_t> FolderIDs;
  for (TFolder* F : Folders) {
    AFolders.push_back(F->FolderID);
    FolderIDs.insert(F->FolderID);
  }
  std::vector<TKnowledge*> Items;
  for (const auto& K : KnowledgeList->Items())
    if (FolderIDs.contains(K->FolderID)) Items.push_back(K.get());
  SortByText(Items, ABoard.KnowledgeSortText, TSortTextVariant::stvKnowledge,
             [](TKnowledge* K) { return K->KnowledgeID; });
  for (TKnowledge* K : Items) AItems.push_back(K->KnowledgeID);
}

// The highest key plus one; in an empty table MAX is null and the first key is 1. Later keys are
// counted on in memory, so this runs once per table, within the transaction. The names go straight
// into the SQL, as names cannot be bound as parameters.
std::int32_t NextKey(TFbSession& ASession, const std::string& ATable, const std::string& AKey) {
  const TAnyVariant Max = ASession.Scalar("SELECT MAX(" + AKey + ") FROM " + ATable);
  return (Max.IsBlank() ? 0 : Max.AsInteger()) + 1;
}

// Thrown between rows once the program asks the write to end.
struct TStopped {};
constexpr const char* StoppedText = "程序正在退出，导入停止了，什么也没有改变。";

}  // namespace

// Takes from the lists what Write needs to know of them, so that Write can work from plan and
// basis alone. It fails if a board or folder the plan relies on has been deleted since the plan
// was made.
bool TReplyImport::TakeBasis(const TImportPlan& APlan, TImportBasis& ABasis, std::string& AProblem) {
  ABasis = TImportBasis();
  for (const TImportBoard& B : APlan.Boards) {
    TImportBasis::TBoardNow Now;
    if (B.ExistingID != 0) {
      const TBoard* Existing = BoardList->Find_ByBoardID(B.ExistingID);
      if (Existing == nullptr) {
        AProblem = "版块已经不存在：" + B.Name;
        return false;
      }
      CurrentOrder(*Existing, Now.Folders, Now.Items);
    }
    for (const TImportFolder& F : B.Folders)
      if (F.ExistingID != 0 && FolderList->Find_ByFolderID(F.ExistingID) == nullptr) {
        AProblem = "文件夹已经不存在：" + F.Name;
        return false;
      }
    // A new board gets an empty entry, because Write pairs ABasis.Boards with the boards of the
    // plan by index.
    ABasis.Boards.push_back(std::move(Now));
  }
  ABasis.BoardOrder = EffectiveBoardOrder();
  return true;
}

bool TReplyImport::Write(const TImportPlan& APlan, const TImportBasis& ABasis, TAnyDB_Firedac& ADB,
                         const TImportPlaces& APlaces, const std::function<bool()>& AStopAsked,
                         TImportWritten& AWritten, std::string& AProblem) {
  AWritten = TImportWritten();
  TFbConnection* Connection = ADB.Connection();
  if (Connection == nullptr || !Connection->Connected()) {
    AProblem = "数据库没有打开。";
    return false;
  }
  if (ABasis.Boards.size() != APlan.Boards.size()) {
    AProblem = "导入的计划和现有的回复对不上。";
    return false;
  }
  // The way out for failures once copying may have begun. The copies must be removed before
  // AWritten is cleared, since the list of them is kept in it.
  const auto Fail = [&](const std::string& AWhy) {
    TTransferFiles::RemoveFiles(AWritten.CopiedFiles);
    AWritten = TImportWritten();
    AProblem = AWhy;
    return false;
  };
  // An empty AStopAsked, as Apply passes it, means the write cannot be stopped.
  const auto CheckStop = [&AStopAsked] {
    if (AStopAsked && AStopAsked()) throw TStopped();
  };

  // The files first: a reply is only written with its picture in place.
  const std::tm Now = TxDateTime::LocalNow();
  const std::string UnpackedRoot = APlan.Unpacked != nullptr ? APlan.Unpacked->Path() : std::string();
  // Maps each source file to its kept path, so a file used by many replies is brought over once.
  // The "p" or "f" in front keeps apart the two uses of one file, as picture and as attachment,
  // because they end in different folders.
  std::map<std::string, std::string> Brought;
  const auto Bring = [&](const std::string& ASource, bool APicture) -> std::string {
    const std::string Key = (APicture ? "p" : "f") + ASource;
    const auto Known = Brought.find(Key);
    if (Known != Brought.end()) return Known->second;
    // Pictures go through BringPicture. Attachments from an export are copied, because the
    // unpacked folder will be deleted; attachments from elsewhere keep their path and no copy is
    // made.
    std::string Kept;
    if (APicture)
      Kept = TTransferFiles::BringPicture(ASource, APlaces.ImagesFolder, Now, AWritten.CopiedFiles);
    else if (!UnpackedRoot.empty() && TxStr::StartsText(UnpackedRoot, ASource))
      Kept = TTransferFiles::CopyIntoFolder(ASource, APlaces.FilesFolder, AWritten.CopiedFiles);
    else
      Kept = ASource;
    Brought.emplace(Key, Kept);
    return Kept;
  };

  std::vector<TImportWritten::TNewItem>& Items = AWritten.Items;
  try {
    for (const TImportBoard& B : APlan.Boards)
      for (const TImportFolder& F : B.Folders)
        for (const TImportReply& R : F.Replies) {
          // Asked before each reply, as copying large files may take long. No transaction is open
          // yet during this part.
          CheckStop();
          TImportWritten::TNewItem Item;
          Item.Phrase = R.Text;
          if (!R.Picture.empty()) {
            Item.Picture = Bring(R.Picture, true);
            if (Item.Picture.empty()) return Fail("图片文件复制失败：" + R.Picture);
            if (CharCount(Item.Picture) > MaxPath) return Fail("图片文件的路径太长：" + Item.Picture);
          }
          for (const std::string& A : R.Attachments) {
            const std::string Kept = Bring(A, false);
            if (Kept.empty()) return Fail("附件文件复制失败：" + A);
            Item.Attachments += (Item.Attachments.empty() ? "" : "\r\n") + Kept;
          }
          if (CharCount(Item.Attachments) > MaxPath) return Fail("附件文件的路径太长：" + Item.Attachments);
          Items.push_back(std::move(Item));
        }

    // Keys, order texts and rows, all in one transaction.
    TFbSession Session(*Connection);
    Session.Begin();
    std::int32_t NextBoard = NextKey(Session, "T_BOARD", "BOARDID");
    std::int32_t NextFolder = NextKey(Session, "T_FOLDER", "FOLDERID");
    std::int32_t NextItem = NextKey(Session, "T_KNOWLEDGE", "KNOWLEDGEID");
    // Runs through Items in the order the loops above filled it: with 2 replies in the first
    // folder and 3 in the second, they get 0 to 1 and 2 to 4. Both nestings must stay alike, or
    // replies would end up in the wrong folders.
    std::size_t ItemIndex = 0;
    std::vector<std::int32_t> BoardOrder = ABasis.BoardOrder;
    for (std::size_t BoardIndex = 0; BoardIndex < APlan.Boards.size(); ++BoardIndex) {
      const TImportBoard& B = APlan.Boards[BoardIndex];
      std::vector<std::int32_t> FolderOrder = ABasis.Boards[BoardIndex].Folders;
      std::vector<std::int32_t> ItemOrder = ABasis.Boards[BoardIndex].Items;
      const bool IsNew = B.ExistingID == 0;
      const std::int32_t BoardID = IsNew ? NextBoard++ : B.ExistingID;
      // Stays false for an existing board that gains neither folder nor reply; its stored order is
      // then left alone.
      bool Changed = IsNew;
      for (const TImportFolder& F : B.Folders) {
        std::int32_t FolderID = F.ExistingID;
        if (FolderID == 0) {
          FolderID = NextFolder++;
          AWritten.Folders.push_back({FolderID, BoardID, F.Name});
          FolderOrder.push_back(FolderID);
          Changed = true;
        }
        for (std::size_t R = 0; R < F.Replies.size(); ++R, ++ItemIndex) {
          Items[ItemIndex].ID = NextItem++;
          Items[ItemIndex].FolderID = FolderID;
          ItemOrder.push_back(Items[ItemIndex].ID);
          Changed = true;
        }
      }
      if (IsNew) {
        AWritten.Boards.push_back({BoardID, B.Name});
        BoardOrder.push_back(BoardID);
      }
      // The order texts are written whole, not extended: the basis order with the new IDs at the
      // end. Folders 3, 1 and a new 9 are stored in the order 3, 1, 9.
      if (Changed) AWritten.Orders.push_back({BoardID, MakeSortText(FolderOrder), MakeSortText(ItemOrder)});
    }

    // Boards, then folders, then replies, so that a row is inserted after the one its BOARDID or
    // FOLDERID names. The order texts of the boards follow as updates.
    for (const TImportWritten::TNewBoard& B : AWritten.Boards)
      Session.Run("INSERT INTO T_BOARD (BOARDID, BOARDNAME) VALUES (:I, :N)",
                  TFbSession::Params({{"I", TAnyVariant(B.ID)}, {"N", TAnyVariant(B.Name)}}));
    for (const TImportWritten::TNewFolder& F : AWritten.Folders)
      Session.Run(
          "INSERT INTO T_FOLDER (FOLDERID, BOARDID, FOLDERNAME) VALUES (:I, :B, :N)",
          TFbSession::Params({{"I", TAnyVariant(F.ID)}, {"B", TAnyVariant(F.BoardID)}, {"N", TAnyVariant(F.Name)}}));
    for (const TImportWritten::TNewItem& K : Items) {
      CheckStop();
      // One attachment is enough to make the reply an attachment, even if it has text or a picture
      // too. Adopt decides by the same rule, and the two must agree or the type would differ after
      // a restart.
      const bool IsFile = !K.Attachments.empty();
      Session.Run(
          "INSERT INTO T_KNOWLEDGE (KNOWLEDGEID, FOLDERID, CONTENTTYPE, PHRASE, IMAGEFILEPATH, ATTACHMENTFILEPATH) "
          "VALUES (:I, :F, :C, :P, :G, :A)",
          TFbSession::Params({{"I", TAnyVariant(K.ID)},
                              {"F", TAnyVariant(K.FolderID)},
                              {"C", TAnyVariant(static_cast<std::int32_t>(IsFile ? TKnowledgeContentType::ctAttachment
                                                                                 : TKnowledgeContentType::ctPhrase))},
                              {"P", TAnyVariant(K.Phrase)},
                              {"G", TAnyVariant(K.Picture)},
                              {"A", TAnyVariant(K.Attachments)}}));
    }
    // The rows the agent's own commands write too come last: they stay
    // locked for the shortest time.
    for (const TImportWritten::TBoardOrder& O : AWritten.Orders)
      Session.Run("UPDATE T_BOARD SET FOLDERSORTTEXT = :F, KNOWLEDGESORTTEXT = :K WHERE BOARDID = :B",
                  TFbSession::Params(
                      {{"F", TAnyVariant(O.Folders)}, {"K", TAnyVariant(O.Items)}, {"B", TAnyVariant(O.BoardID)}}));
    // Without a new board the order of the boards is not touched, and the empty BoardOrder tells
    // Adopt the same.
    if (!AWritten.Boards.empty()) {
      AWritten.BoardOrder = MakeSortText(BoardOrder);
      Session.Run("UPDATE T_SYS SET BOARDSORTTEXT = :T WHERE SYSID = 1",
                  TFbSession::Params({{"T", TAnyVariant(AWritten.BoardOrder)}}));
    }
    // The last chance to stop. After Commit the rows refer to the copied files, so these must no
    // longer be removed.
    CheckStop();
    Session.Commit();
  } catch (const TStopped&) {
    // TStopped does not derive from std::exception, so the general handler below would not catch
    // it.
    return Fail(StoppedText);
  } catch (const TFbError& E) {
    return Fail(std::string("导入没有保存到数据库，什么也没有改变。\r\n\r\n") + E.what());
  } catch (const std::exception& E) {
    return Fail(std::string("导入没有完成，什么也没有改变。\r\n\r\n") + E.what());
  }
  return true;
}

// Writes a plan through a connection of its own, after backing up the database. The lists in
// memory are left as they are: the caller has to pass AWritten to Adopt after a success.
bool TReplyImport::WriteApart(const std::string& AFdbFilePath, const std::string& ABackupFolder, const std::tm& ANow,
                              const TImportPlan& APlan, const TImportBasis& ABasis, const TImportPlaces& APlaces,
                              const std::function<bool()>& AStopAsked, TImportWritten& AWritten,
                              std::string& AProblem) {
  AWritten = TImportWritten();
  TOwnConnection Own(AFdbFilePath);
  if (!Own.DB().OpenConnection(false)) {
    AProblem = "数据库打不开：" + Own.DB().LastExceptionMessage;
    return false;
  }
  // Stopped before it began: not even the backup is made.
  if (AStopAsked && AStopAsked()) {
    AProblem = StoppedText;
    return false;
  }
  const std::string Backup =
      TAutoBackup::Make(Own.DB(), AFdbFilePath, ABackupFolder, TBackupKind::bkImport, ANow, AProblem);
  // An empty path means the backup failed, with the reason in AProblem; nothing is imported
  // without one.
  if (Backup.empty()) return false;
  if (!Write(APlan, ABasis, Own.DB(), APlaces, AStopAsked, AWritten, AProblem)) return false;
  // Set only now because Write clears AWritten when it starts. If Write fails, the backup stays on
  // disk but is not reported.
  AWritten.Backup = Backup;
  return true;
}

// Must run only after Write has succeeded, and once per result: it adds the objects without
// checking whether they are there already. It has no way to fail, since the rows are already
// committed.
void TReplyImport::Adopt(const TImportWritten& AWritten, TKnowledgeChanges& AChanges, TImportResult& AResult) {
  AResult = TImportResult();
  AResult.CopiedFiles = AWritten.CopiedFiles;
  for (const TImportWritten::TNewBoard& B : AWritten.Boards) {
    auto Board = std::make_unique<TBoard>();
    Board->BoardID = B.ID;
    Board->BoardName = B.Name;
    BoardList->Add(std::move(Board));
    AResult.NewBoardIDs.push_back(B.ID);
  }
  for (const TImportWritten::TNewFolder& F : AWritten.Folders) {
    auto Folder = std::make_unique<TFolder>();
    Folder->FolderID = F.ID;
    Folder->BoardID = F.BoardID;
    Folder->FolderName = F.Name;
    FolderList->Add(std::move(Folder));
    AResult.NewFolderIDs.push_back(F.ID);
  }
  for (const TImportWritten::TNewItem& K : AWritten.Items) {
    auto Item = std::make_unique<TKnowledge>();
    Item->KnowledgeID = K.ID;
    Item->FolderID = K.FolderID;
    Item->SetContentTypeT(K.Attachments.empty() ? TKnowledgeContentType::ctPhrase
                                                : TKnowledgeContentType::ctAttachment);
    Item->Phrase = K.Phrase;
    Item->ImageFilePath = K.Picture;
    Item->AttachmentFilePath = K.Attachments;
    KnowledgeList->Add(std::move(Item));
    AResult.NewKnowledgeIDs.push_back(K.ID);
  }
  // Runs after the new boards were added, so they are found as well. A board that has left the
  // list since the basis was taken is passed over.
  for (const TImportWritten::TBoardOrder& O : AWritten.Orders)
    if (TBoard* Board = BoardList->Find_ByBoardID(O.BoardID)) {
      Board->FolderSortText = O.Folders;
      Board->KnowledgeSortText = O.Items;
    }
  if (!AWritten.BoardOrder.empty() && Sys != nullptr) Sys->BoardSortText = AWritten.BoardOrder;

  // These sets let a change be reported at its topmost new level only. A new board 5 with folder 8
  // and reply 20 gives just BoardPut(5); a new folder 9 in an old board gives FolderPut(9), and a
  // reply 21 in an old folder gives ItemPut(21).
  const std::set<std::int32_t> NewBoardSet(AResult.NewBoardIDs.begin(), AResult.NewBoardIDs.end());
  const std::set<std::int32_t> NewFolderSet(AResult.NewFolderIDs.begin(), AResult.NewFolderIDs.end());
  // A new board brings its folders and replies, a new folder its replies.
  for (const std::int32_t ID : AResult.NewBoardIDs) AChanges.BoardPut(ID);
  for (const TImportWritten::TNewFolder& F : AWritten.Folders)
    if (!NewBoardSet.contains(F.BoardID)) AChanges.FolderPut(F.ID);
  // Checking the folder is enough: in a new board the folders are new too, so its replies are left
  // out here as well.
  for (const TImportWritten::TNewItem& K : AWritten.Items)
    if (!NewFolderSet.contains(K.FolderID)) AChanges.ItemPut(K.ID);
  for (const TImportWritten::TBoardOrder& O : AWritten.Orders)
    if (!NewBoardSet.contains(O.BoardID)) {
      AResult.ReorderedBoardIDs.push_back(O.BoardID);
      AChanges.OrderChanged(O.BoardID);
    }
  // The 0 stands for the order of the boards themselves. It cannot be mistaken for a board made
  // here, as NextKey starts at 1.
  if (!AWritten.BoardOrder.empty()) AChanges.OrderChanged(0);
}

// The direct way, on the caller's connection, with no backup and no means to stop. The basis is
// taken right before writing, so the stored order builds on the lists as they are now, and on
// failure they stay unchanged and AResult empty.
bool TReplyImport::Apply(const TImportPlan& APlan, TAnyDB_Firedac& ADB, const TImportPlaces& APlaces,
                         TKnowledgeChanges& AChanges, TImportResult& AResult, std::string& AProblem) {
  AResult = TImportResult();
  TImportBasis Basis;
  TImportWritten Written;
  if (!TakeBasis(APlan, Basis, AProblem) || !Write(APlan, Basis, ADB, APlaces, {}, Written, AProblem)) return false;
  Adopt(Written, AChanges, AResult);
  return true;
}
