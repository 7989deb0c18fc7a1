#pragma once
#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/transfer/zReplyTable.h"

class TAnyDB_Firedac;
class TKnowledgeChanges;

// A folder of files unpacked for one import, removed with its content when
// the last holder lets go.
class TUnpackedFolder {
 public:
  explicit TUnpackedFolder(std::string APath) : FPath(std::move(APath)) {}
  ~TUnpackedFolder();
  TUnpackedFolder(const TUnpackedFolder&) = delete;
  TUnpackedFolder& operator=(const TUnpackedFolder&) = delete;
  const std::string& Path() const { return FPath; }

 private:
  std::string FPath;
};

enum class TImportSourceKind { iskCsv, iskXlsx, iskExport };

// The rows of a file chosen for import, as read.
struct TImportSource {
  TImportSourceKind Kind = TImportSourceKind::iskCsv;
  TTextEncoding Encoding = TTextEncoding::teUtf8;
  TReplyTable Table;
  // Relative picture and file paths are taken from here.
  std::string BaseFolder;
  // Our own export: the unpacked archive.
  std::shared_ptr<TUnpackedFolder> Unpacked;
  // "Excel工作簿（.xlsx）", "CSV文件（GBK编码）", …
  std::string Description() const;
};

// Which column holds what (0-based, -1 for none).
struct TImportColumns {
  int Board = 0;
  int Folder = 1;
  int Text = 2;
  int Picture = -1;
  int Attachment = -1;
  // The spreadsheet row that names the columns; 0 when there is none and
  // the first three columns are taken in that order.
  int HeaderLine = 0;
};

struct TImportReply {
  int Line = 0;
  std::string Text;
  // Full paths of the files to bring in ("" / empty for none).
  std::string Picture;
  std::vector<std::string> Attachments;
};

struct TImportFolder {
  std::string Name;
  std::int32_t ExistingID = 0;  // 0: created by the import
  std::vector<TImportReply> Replies;
};

struct TImportBoard {
  std::string Name;
  std::int32_t ExistingID = 0;  // 0: created by the import
  std::vector<TImportFolder> Folders;
};

struct TImportSkip {
  int Line = 0;
  std::string Reason;
};

// What an import will add, shown before anything is written.
struct TImportPlan {
  std::string SourceDescription;
  TImportColumns Columns;
  std::vector<TImportBoard> Boards;
  std::vector<TImportSkip> Skipped;
  std::shared_ptr<TUnpackedFolder> Unpacked;

  int NewBoards() const;
  int ReusedBoards() const;
  int NewFolders() const;
  int ReusedFolders() const;
  int ReplyCount() const;
  int PictureCount() const;
  // The preview's words: where the rows come from, and what will be added.
  std::string SourceLine() const;
  std::string CountsLine() const;
  // Nothing to add.
  bool Empty() const { return NewBoards() == 0 && NewFolders() == 0 && ReplyCount() == 0; }
};

// Where imported pictures and files are kept (each with its trailing separator).
struct TImportPlaces {
  std::string ImagesFolder;
  std::string FilesFolder;
};

struct TImportResult {
  std::vector<std::int32_t> NewBoardIDs;
  std::vector<std::int32_t> NewFolderIDs;
  std::vector<std::int32_t> NewKnowledgeIDs;
  std::vector<std::int32_t> ReorderedBoardIDs;
  std::vector<std::string> CopiedFiles;
};

// What the write needs of the knowledge in memory, taken where the lists
// live, so that the write itself reads no list.
struct TImportBasis {
  // The order a board of the plan shows now (empty for a new board).
  struct TBoardNow {
    std::vector<std::int32_t> Folders;
    std::vector<std::int32_t> Items;
  };
  // One per board of the plan, in the plan's order.
  std::vector<TBoardNow> Boards;
  // The agent's order of his own boards.
  std::vector<std::int32_t> BoardOrder;
};

// What the write put into the database, for the lists to take.
struct TImportWritten {
  struct TNewBoard {
    std::int32_t ID = 0;
    std::string Name;
  };
  struct TNewFolder {
    std::int32_t ID = 0;
    std::int32_t BoardID = 0;
    std::string Name;
  };
  struct TNewItem {
    std::int32_t ID = 0;
    std::int32_t FolderID = 0;
    std::string Phrase;
    std::string Picture;
    std::string Attachments;
  };
  struct TBoardOrder {
    std::int32_t BoardID = 0;
    std::string Folders;
    std::string Items;
  };
  std::vector<TNewBoard> Boards;
  std::vector<TNewFolder> Folders;
  std::vector<TNewItem> Items;
  std::vector<TBoardOrder> Orders;
  // The boards' new order text; "" when no board was added.
  std::string BoardOrder;
  std::vector<std::string> CopiedFiles;
  // The backup made before the write ("" when none was asked for).
  std::string Backup;
};

// Replies from spreadsheets: .xlsx, .csv (UTF-8 with or without BOM, or
// GBK) and the program's own export (.zip). Columns: board, folder, reply
// text, picture file, attachment file; a header row names them, without one
// the first three columns are taken in that order.
class TReplyImport {
 public:
  // Column lengths of the database (characters).
  static constexpr int MaxBoardName = 20;
  static constexpr int MaxFolderName = 100;
  static constexpr int MaxPhrase = 500;
  static constexpr int MaxPath = 500;
  static constexpr int MaxBoards = 10;
  // The folder of a reply whose row names none.
  static constexpr const char* DefaultFolderName = "我的回复";

  // Reads the file by its extension. False with AProblem (the agent's words).
  static bool ReadFile(const std::string& AFilePath, TImportSource& ASource, std::string& AProblem);
  // The columns by the header among the first rows, or the default ones.
  static TImportColumns FindColumns(const TReplyTable& ATable);
  // What would be added to the knowledge in memory (the global lists): rows
  // are checked, boards and folders matched by name (letters A to Z
  // ignoring case), the rest planned as new. An empty board or folder cell
  // takes the one above it (merged cells leave all but the first empty).
  static TImportPlan MakePlan(const TImportSource& ASource, const TImportPlaces& APlaces);

  // An import is done in three steps, so that only the first and the last
  // run where the lists live (the GUI thread) and the write may run apart:
  // TakeBasis, then Write (or WriteApart), then Adopt. All or nothing: on
  // a failure the database, the lists and the folders are as before and
  // AProblem says why.
  //
  // What the write needs of the lists; false when a board or folder the
  // plan reuses is gone.
  static bool TakeBasis(const TImportPlan& APlan, TImportBasis& ABasis, std::string& AProblem);
  // Adds everything in one transaction on ADB's connection: boards,
  // folders and replies, the agent's order kept for existing boards and
  // folders and the new ones appended after them; pictures copied into the
  // images folder as the picture chooser does, files of an export into the
  // files folder. Reads no list and no global. AStopAsked (when given) is
  // asked between rows whether the program is ending: then the write
  // stops, rolls back and removes the files it copied.
  static bool Write(const TImportPlan& APlan, const TImportBasis& ABasis, TAnyDB_Firedac& ADB,
                    const TImportPlaces& APlaces, const std::function<bool()>& AStopAsked, TImportWritten& AWritten,
                    std::string& AProblem);
  // The same on a connection of its own to AFdbFilePath, after the backup
  // before an import into ABackupFolder: for a thread of its own.
  static bool WriteApart(const std::string& AFdbFilePath, const std::string& ABackupFolder, const std::tm& ANow,
                         const TImportPlan& APlan, const TImportBasis& ABasis, const TImportPlaces& APlaces,
                         const std::function<bool()>& AStopAsked, TImportWritten& AWritten, std::string& AProblem);
  // The lists take what was written, then AChanges is told, boards before
  // folders before replies.
  static void Adopt(const TImportWritten& AWritten, TKnowledgeChanges& AChanges, TImportResult& AResult);
  // The three steps in one call on ADB, without a backup.
  static bool Apply(const TImportPlan& APlan, TAnyDB_Firedac& ADB, const TImportPlaces& APlaces,
                    TKnowledgeChanges& AChanges, TImportResult& AResult, std::string& AProblem);

  // Number of characters (code points) of UTF-8 text.
  static int CharCount(const std::string& AText);
};
