/*
 * Converts stored list texts to rows and back, edits such rows, and picks the files to add from a
 * drop. A phrase row may hold real line breaks, which are stored as "#13#10" marks so that each
 * row stays one line; file rows are stored as they are. TListRowsEdit keeps the rows together with
 * the selected index, where -1 means none, and its methods move that index along with the rows.
 * For drops, DroppedFilesToAdd follows shortcuts through the resolver it is given; ResolveShortcut
 * does that job and leaves desktop files to DesktopLinkTarget.
 */
#include "core/ui/Unit_ListTexts.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "core/platform/zPlatform.h"
#include "core/platform/zSystemServices.h"
#include "core/util/xFile.h"
#include "core/util/xStr.h"

namespace {

bool IsBlank(std::string_view ALine) { return TxStr::Trim(ALine).empty(); }

// From the last line to the second: a blank line after a blank line goes.
void CollapseBlankRuns(std::vector<std::string>& ALines) {
  // The test decrements I, so the body sees size - 1 down to 1 and I - 1 is always valid; lists of
  // zero or one line skip the loop. Going backwards, an erase does not shift the lines still to be
  // checked.
  for (std::size_t I = ALines.size(); I-- > 1;)
    if (IsBlank(ALines[I]) && IsBlank(ALines[I - 1])) ALines.erase(ALines.begin() + static_cast<std::ptrdiff_t>(I));
}

// Removes only lines that are really empty; a line of spaces at either end stays.
void DropEmptyEnds(std::vector<std::string>& ALines) {
  while (!ALines.empty() && ALines.front().empty()) ALines.erase(ALines.begin());
  while (!ALines.empty() && ALines.back().empty()) ALines.pop_back();
}

std::string ReplaceLineBreaks(std::string_view AText, std::string_view ABy) {
  std::string Out;
  for (std::size_t I = 0; I < AText.size(); ++I) {
    if (AText[I] == '\r' || AText[I] == '\n') {
      Out += ABy;
      // CR LF is one break: without this skip "a\r\nb" would get the replacement twice.
      if (AText[I] == '\r' && I + 1 < AText.size() && AText[I + 1] == '\n') ++I;
    } else {
      Out += AText[I];
    }
  }
  return Out;
}

// Decodes "%20" to 2 * 16 + 0 = 32, a space. A percent sign without two hex digits behind it is
// copied unchanged, so "100%" survives.
std::string PercentDecode(std::string_view AText) {
  std::string Out;
  auto Hex = [](char C) -> int {
    if (C >= '0' && C <= '9') return C - '0';
    if (C >= 'a' && C <= 'f') return C - 'a' + 10;
    if (C >= 'A' && C <= 'F') return C - 'A' + 10;
    return -1;
  };
  for (std::size_t I = 0; I < AText.size(); ++I) {
    if (AText[I] == '%' && I + 2 < AText.size() && Hex(AText[I + 1]) >= 0 && Hex(AText[I + 2]) >= 0) {
      Out += static_cast<char>(Hex(AText[I + 1]) * 16 + Hex(AText[I + 2]));
      I += 2;
    } else {
      Out += AText[I];
    }
  }
  return Out;
}

}  // namespace

// Marks are expanded only after the text was split into lines; done earlier, a phrase with a break
// inside would fall apart into several rows.
TListRows TListTexts::PhraseRowsFromText(std::string_view AText) {
  std::vector<std::string> Lines = TxStr::SplitLines(AText);
  CollapseBlankRuns(Lines);
  DropEmptyEnds(Lines);
  TListRows Rows;
  for (const std::string& Line : Lines) {
    if (IsBlank(Line))
      Rows.push_back({true, ""});
    else
      Rows.push_back({false, TxStr::ExpandLineBreakMarks(Line)});
  }
  return Rows;
}

// Counterpart of PhraseRowsFromText: breaks inside a phrase turn back into marks, and a separator
// is written as an empty line.
std::string TListTexts::PhraseTextFromRows(const TListRows& ARows) {
  std::string Text;
  for (const TListRow& Row : ARows) {
    if (!Row.IsSeparator) Text += ReplaceLineBreaks(Row.Text, "#13#10");
    Text += "\r\n";
  }
  return TxStr::Trim(Text);
}

// Unlike the phrase rows nothing is tidied here: each blank line becomes its own separator, and
// paths keep their spaces.
TListRows TListTexts::FileRowsFromText(std::string_view AText) {
  TListRows Rows;
  for (const std::string& Line : TxStr::SplitLines(AText)) {
    if (IsBlank(Line))
      Rows.push_back({true, ""});
    else
      Rows.push_back({false, Line});
  }
  return Rows;
}

// Every row ends in CR LF, the last one too, and nothing is trimmed: rows "a" and "b" give
// "a\r\nb\r\n".
std::string TListTexts::FileTextFromRows(const TListRows& ARows) {
  std::string Text;
  for (const TListRow& Row : ARows) {
    if (!Row.IsSeparator) Text += Row.Text;
    Text += "\r\n";
  }
  return Text;
}

// Works from the end, so the first of several equal lines survives. Blank lines are no repeats, as
// they separate groups. Runs are collapsed only afterwards, because removing a repeat can bring
// two blanks together: "a", "", "A", "", "b" first becomes "a", "", "", "b", then "a", "", "b".
std::vector<std::string> TListTexts::CleanPhraseLines(std::string_view AText) {
  std::vector<std::string> Lines = TxStr::SplitLines(AText);
  for (std::size_t I = Lines.size(); I-- > 1;) {
    if (IsBlank(Lines[I])) continue;
    const bool Earlier = std::any_of(Lines.begin(), Lines.begin() + static_cast<std::ptrdiff_t>(I),
                                     [&](const std::string& L) { return TxStr::SameText(L, Lines[I]); });
    if (Earlier) Lines.erase(Lines.begin() + static_cast<std::ptrdiff_t>(I));
  }
  CollapseBlankRuns(Lines);
  DropEmptyEnds(Lines);
  return Lines;
}

std::string TListTexts::PhraseDisplayText(std::string_view APhrase) { return ReplaceLineBreaks(APhrase, " "); }

TListTexts::TFileColumns TListTexts::FileRowColumns(const std::string& APath, bool AExists) {
  const std::filesystem::path P = TxFile::PathFromUtf8(APath);
  TFileColumns Columns;
  Columns.Name = TxFile::PathToUtf8(P.filename());
  if (!AExists) Columns.Name = "[失效的文件]" + Columns.Name;
  Columns.Folder = TxFile::PathToUtf8(P.parent_path());
  // A root folder keeps its separator only when it is all there is.
  while (Columns.Folder.size() > 1 && (Columns.Folder.back() == '/' || Columns.Folder.back() == '\\'))
    Columns.Folder.pop_back();
  return Columns;
}

// ASave takes no argument, so the new text must be in the column before it runs. When it returns
// false the old text is put back, and memory does not keep what was not stored.
bool TListTexts::StoreListText(std::string& AColumn, const std::string& AText, const std::function<bool()>& ASave) {
  const std::string Old = AColumn;
  AColumn = AText;
  if (ASave()) return true;
  AColumn = Old;
  return false;
}

void TListRowsEdit::Load(TListRows ARows) {
  Rows = std::move(ARows);
  Selected = -1;
}

// The last added row becomes the selection: two rows added to three select index 4.
void TListRowsEdit::Add(const TListRows& ARows) {
  if (ARows.empty()) return;
  Rows.insert(Rows.end(), ARows.begin(), ARows.end());
  Selected = static_cast<int>(Rows.size()) - 1;
}

// The rows go before the selected one, and the last of them becomes the selection: three rows
// inserted at 1 give 1 + 3 - 1 = 3. An empty insert has to return earlier, or the selection would
// slip up by one.
void TListRowsEdit::Insert(const TListRows& ARows) {
  if (!HasSelection()) return Add(ARows);
  if (ARows.empty()) return;
  Rows.insert(Rows.begin() + Selected, ARows.begin(), ARows.end());
  Selected += static_cast<int>(ARows.size()) - 1;
}

bool TListRowsEdit::Delete() {
  if (!HasSelection()) return false;
  Rows.erase(Rows.begin() + Selected);
  // The index stays, so the row after the deleted one is selected. Behind the end it falls back to
  // the last row, and an emptied list gives 0 - 1 = -1, no selection.
  if (Selected >= static_cast<int>(Rows.size())) Selected = static_cast<int>(Rows.size()) - 1;
  return true;
}

// The selection follows the moved row, so repeated calls carry the same row further up.
bool TListRowsEdit::MoveUp() {
  if (!HasSelection() || Selected == 0) return false;
  std::swap(Rows[static_cast<std::size_t>(Selected)], Rows[static_cast<std::size_t>(Selected - 1)]);
  --Selected;
  return true;
}

bool TListRowsEdit::MoveDown() {
  if (!HasSelection() || Selected + 1 >= static_cast<int>(Rows.size())) return false;
  std::swap(Rows[static_cast<std::size_t>(Selected)], Rows[static_cast<std::size_t>(Selected + 1)]);
  ++Selected;
  return true;
}

void TListRowsEdit::InsertSeparator() { Insert({{true, ""}}); }

// Compares without outer blanks but otherwise exactly, changes every matching entry and returns
// how many there were. ANew is stored as given.
int TListRowsEdit::RenameEntries(const std::string& AOld, const std::string& ANew) {
  int Count = 0;
  for (TListRow& Row : Rows)
    if (!Row.IsSeparator && TxStr::Trim(Row.Text) == TxStr::Trim(AOld)) {
      Row.Text = ANew;
      ++Count;
    }
  return Count;
}

// Separators are refused, so they never receive a text.
bool TListRowsEdit::ModifySelected(const std::string& AText) {
  if (!SelectedIsEntry()) return false;
  Rows[static_cast<std::size_t>(Selected)].Text = AText;
  return true;
}

void TListRowsEdit::Clear() {
  Rows.clear();
  Selected = -1;
}

bool IsShortcutPath(const std::string& APath) {
  return TxStr::EndsText(".lnk", APath) || TxStr::EndsText(".desktop", APath);
}

// Unusable paths are skipped silently and the order of the rest is kept. The length limit applies
// to the path as dropped, not to a shortcut's target.
std::vector<std::string> DroppedFilesToAdd(const std::vector<std::string>& APaths, const TShortcutResolver& AResolve,
                                           bool (*AIsFile)(const std::string&)) {
  constexpr std::size_t MaxPathChars = 1024;
  // Characters, not bytes: a Chinese character is three bytes in UTF-8.
  const auto CharCount = [](const std::string& AText) {
    return static_cast<std::size_t>(
        std::count_if(AText.begin(), AText.end(), [](char C) { return (static_cast<unsigned char>(C) & 0xC0) != 0x80; }));
  };
  std::vector<std::string> Files;
  for (const std::string& Dropped : APaths) {
    std::string Path = Dropped;
    if (Path.empty() || CharCount(Path) > MaxPathChars) continue;
    if (IsShortcutPath(Path)) {
      // Resolved once only: a target that is itself a shortcut is not followed further. Without a
      // resolver all shortcuts are skipped.
      const std::optional<std::string> Target = AResolve ? AResolve(Path) : std::nullopt;
      if (!Target || Target->empty()) continue;
      Path = *Target;
    }
    if (AIsFile(Path)) Files.push_back(Path);
  }
  return Files;
}

// Only keys inside the "[Desktop Entry]" section count, and a later line overrides an earlier one.
// The verdict waits until the loop is done, since Type may come after URL.
std::optional<std::string> DesktopLinkTarget(std::string_view ADesktopFileText) {
  bool InEntry = false;
  bool IsLink = false;
  std::string Url;
  for (const std::string& Raw : TxStr::SplitLines(ADesktopFileText)) {
    const std::string Line = TxStr::Trim(Raw);
    if (Line.empty() || Line[0] == '#') continue;
    if (Line[0] == '[') {
      InEntry = Line == "[Desktop Entry]";
      continue;
    }
    if (!InEntry) continue;
    // Splits at the first "=", so a URL that contains more of them stays whole.
    const std::size_t Eq = Line.find('=');
    if (Eq == std::string::npos) continue;
    const std::string Key = TxStr::Trim(Line.substr(0, Eq));
    const std::string Value = TxStr::Trim(Line.substr(Eq + 1));
    if (Key == "Type") IsLink = Value == "Link";
    if (Key == "URL") Url = Value;
  }
  if (!IsLink) return std::nullopt;
  if (TxStr::StartsText("file://", Url)) {
    std::string Path = PercentDecode(Url.substr(7));
    // "file://host/path": only the local host is ours.
    if (!Path.empty() && Path[0] != '/') {
      const std::size_t Slash = Path.find('/');
      // "localhost/srv/x" passes and is cut to "/srv/x"; another host, or a host without a path,
      // gives no target.
      if (Slash == std::string::npos || !TxStr::SameText(Path.substr(0, Slash), "localhost")) return std::nullopt;
      Path = Path.substr(Slash);
    }
    return Path;
  }
  // A bare absolute path is taken literally, without percent decoding.
  if (!Url.empty() && Url[0] == '/') return Url;
  return std::nullopt;
}

std::optional<std::string> ResolveShortcut(const std::string& ALinkPath) {
  if (TxStr::EndsText(".lnk", ALinkPath)) return TPlatform::System().ShortcutTarget(ALinkPath);
  std::ifstream File(TxFile::PathFromUtf8(ALinkPath), std::ios::binary);
  if (!File) return std::nullopt;
  // A desktop link is a few lines; anything big is not one.
  std::string Text(64 * 1024, '\0');
  File.read(Text.data(), static_cast<std::streamsize>(Text.size()));
  // A shorter file ends the read early, so the buffer is cut to the bytes that arrived; otherwise
  // its zero filling would be parsed as text.
  Text.resize(static_cast<std::size_t>(File.gcount()));
  return DesktopLinkTarget(Text);
}
