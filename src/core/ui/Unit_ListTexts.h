#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A row of a list editor: an entry, or a separator that shows nothing.
struct TListRow {
  bool IsSeparator = false;
  // A phrase with real line breaks, or a file's full path.
  std::string Text;
  bool operator==(const TListRow&) const = default;
};
using TListRows = std::vector<TListRow>;

// The stored texts of the public lists and the quick phrases, and how the
// editors read and write them.
class TListTexts {
 public:
  // Phrase lists: one phrase a line, "#13#10" for a line break inside a
  // phrase, an empty line for a group break; runs of blank lines collapse,
  // empty lines at the ends go.
  static TListRows PhraseRowsFromText(std::string_view AText);
  // Every line break inside a phrase (CR LF, CR or LF) becomes "#13#10", so
  // a phrase always stays on its one line; the whole text trimmed.
  static std::string PhraseTextFromRows(const TListRows& ARows);
  // File lists: one path a line, untrimmed and uncleaned.
  static TListRows FileRowsFromText(std::string_view AText);
  // Each line followed by CR LF, the last one too.
  static std::string FileTextFromRows(const TListRows& ARows);

  // The cleaning of the quick phrases before the bar and its menu show
  // them: later duplicates (ASCII case ignored) dropped, blank runs
  // collapsed, empty lines at both ends dropped.
  static std::vector<std::string> CleanPhraseLines(std::string_view AText);

  // A phrase on one line: every line break shown as one blank.
  static std::string PhraseDisplayText(std::string_view APhrase);

  struct TFileColumns {
    std::string Name;    // "[失效的文件]" before it when the file is missing
    std::string Folder;  // without a trailing separator
  };
  static TFileColumns FileRowColumns(const std::string& APath, bool AExists);

  // Stores AText in the record's column and writes it; on failure the column
  // gets its old text back, so memory and database agree.
  static bool StoreListText(std::string& AColumn, const std::string& AText, const std::function<bool()>& ASave);
};

// The editing commands of a list editor on its rows and its selection.
class TListRowsEdit {
 public:
  TListRows Rows;
  // -1: nothing selected.
  int Selected = -1;

  bool HasSelection() const { return Selected >= 0 && Selected < static_cast<int>(Rows.size()); }
  const TListRow* SelectedRow() const { return HasSelection() ? &Rows[static_cast<std::size_t>(Selected)] : nullptr; }
  bool SelectedIsEntry() const { return HasSelection() && !SelectedRow()->IsSeparator; }

  void Load(TListRows ARows);
  // Appended, the last one selected.
  void Add(const TListRows& ARows);
  // Before the selected row (appended with none), the last one selected.
  void Insert(const TListRows& ARows);
  // The row that takes the deleted one's place is selected, or the new last.
  bool Delete();
  bool MoveUp();
  bool MoveDown();
  void InsertSeparator();
  // A new text for the selected entry.
  bool ModifySelected(const std::string& AText);
  // Every entry naming AOld (blanks around it ignored) names ANew; the count.
  int RenameEntries(const std::string& AOld, const std::string& ANew);
  void Clear();
};

// Where a dropped file list adds rows: a shortcut or desktop link counts
// as its target; what is then not an existing file (folders, missing
// files, broken links, paths over 1024 characters) is skipped.
using TShortcutResolver = std::function<std::optional<std::string>(const std::string& ALinkPath)>;
std::vector<std::string> DroppedFilesToAdd(const std::vector<std::string>& APaths, const TShortcutResolver& AResolve,
                                           bool (*AIsFile)(const std::string&));
bool IsShortcutPath(const std::string& APath);
// The file a ".desktop" link of type Link points to; nullopt for anything else.
std::optional<std::string> DesktopLinkTarget(std::string_view ADesktopFileText);

// The target of a dropped link: a ".desktop" file is read here, a ".lnk"
// shortcut is asked of the desktop's shell.
std::optional<std::string> ResolveShortcut(const std::string& ALinkPath);
