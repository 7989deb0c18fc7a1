/*
 * Works out what the knowledge tree and its menus show and allow, without touching a widget.
 * Callers pass in plain facts such as node kinds, positions, sizes and a file-exists function, and
 * get back texts, flags or a decision to carry out. Row texts are built by PhraseNodeText, which
 * KnowledgeNodeDisplay uses for phrases, while menu entries are built from lines that
 * CleanPublicListLines has tidied. No state is kept between calls; only BoardMenuEntries reads a
 * global list.
 */
#include "core/ui/Unit_KnowledgeTree.h"

#include <cstdlib>

#include "core/data/Unit_Board.h"
#include "core/data/Unit_DataGlobals.h"
#include "core/data/Unit_Folder.h"
#include "core/data/Unit_Knowledge.h"
#include "core/util/xStr.h"

namespace {

constexpr int PhraseRowWidth = 38;
constexpr int PublicPhraseWidth = 40;
constexpr const char* More = "...";

// The search resumes behind the inserted text, so a replacement that contains AFrom is not
// replaced again. AFrom must not be empty.
std::string ReplaceAll(std::string AText, const std::string& AFrom, const std::string& ATo) {
  for (std::size_t At = AText.find(AFrom); At != std::string::npos; At = AText.find(AFrom, At + ATo.size()))
    AText.replace(At, AFrom.size(), ATo);
  return AText;
}

// Counts the bytes that do not continue a character (continuation bytes look like 10xxxxxx), so
// "中a" has four bytes but length 2.
int Utf8Length(const std::string& AText) {
  int Count = 0;
  for (const unsigned char C : AText)
    if ((C & 0xC0) != 0x80) ++Count;
  return Count;
}

bool IsBlank(const std::string& ALine) { return TxStr::Trim(ALine).empty(); }

}  // namespace

// A path without a separator comes back whole, one that ends in a separator gives an empty name.
std::string FileNameOfPath(const std::string& APath) {
  const std::size_t Separator = APath.find_last_of("\\/:");
  return Separator == std::string::npos ? APath : APath.substr(Separator + 1);
}

std::string FolderNodeText(const TFolder* AFolder, std::int32_t AFolderID, int AItemCount) {
  if (AFolder == nullptr) return "NotFoundFolderID=" + std::to_string(AFolderID);
  return AFolder->FolderName + " (" + std::to_string(AItemCount) + ")";
}

// CR LF has to be replaced first; otherwise a single Windows line break would turn into two
// blanks.
std::string OneLine(const std::string& AText) {
  return ReplaceAll(ReplaceAll(ReplaceAll(AText, "\r\n", " "), "\r", " "), "\n", " ");
}

// The picture mark takes its room from the phrase and is never cut itself: "[a.png]" is 7 wide,
// which leaves 38 - 7 = 31 for the phrase.
std::string PhraseNodeText(const std::string& APhrase, const std::string& APictureName) {
  const std::string Mark = APictureName.empty() ? std::string() : "[" + APictureName + "]";
  const int Limit = PhraseRowWidth - TxStr::AnsiLength(Mark);
  return TxStr::AnsiCopyLeft_AddMore(OneLine(APhrase), Limit, More) + Mark;
}

// Missing things still get a row: an unknown item shows its ID, an attachment without its file
// shows a fixed text. In both cases IconFilePath stays empty, so the row falls back to the phrase
// image.
TNodeDisplay KnowledgeNodeDisplay(const TKnowledge* AItem, std::int32_t AKnowledgeID, TFileExistsFn AFileExists) {
  TNodeDisplay D;
  D.ImageIndex = KnowledgeImage::Phrase;
  if (AItem == nullptr) {
    D.Text = "NotFoundKnowledgeID=" + std::to_string(AKnowledgeID);
    return D;
  }
  if (AItem->ContentTypeT() == TKnowledgeContentType::ctAttachment) {
    const std::string Path = TxStr::Trim(AItem->AttachmentFilePath);
    if (!Path.empty() && AFileExists(Path)) {
      D.Text = FileNameOfPath(Path);
      D.IconFilePath = Path;
    } else {
      D.Text = "[无效文件]";
    }
    return D;
  }
  // When the picture file is gone the row loses its mark and file icon, but the phrase is still
  // shown with the full width.
  const bool HasPicture = !AItem->ImageFilePath.empty() && AFileExists(AItem->ImageFilePath);
  D.Text = PhraseNodeText(AItem->Phrase, HasPicture ? FileNameOfPath(AItem->ImageFilePath) : std::string());
  if (HasPicture) D.IconFilePath = AItem->ImageFilePath;
  return D;
}

TMoveMenuState MoveMenuState(int AIndexInParent, bool AHasNextSibling) { return {AIndexInParent > 0, AHasNextSibling}; }

// Stricter than MoveMenuState: with a splitter below an item, that one reports a next sibling,
// while this one returns false.
bool CanMoveDown(TNodeKind ANode, TNodeKind ANextSibling) {
  if (ANode == TNodeKind::nkFolder) return ANextSibling == TNodeKind::nkFolder;
  if (ANode == TNodeKind::nkKnowledge) return ANextSibling == TNodeKind::nkKnowledge;
  return false;
}

// A valid selection wins for both callers; a position out of range is treated like no selection.
// With 3 folders and nothing selected the frame gets position 2 and the panel 0.
TTargetFolder TargetFolder(bool AFromFrame, TNodeKind ASelected, int ASelectedFolderPosition, int AFolderCount) {
  if (ASelected != TNodeKind::nkNone && ASelectedFolderPosition >= 0 && ASelectedFolderPosition < AFolderCount)
    return {ASelectedFolderPosition, false};
  if (AFolderCount == 0) return {-1, true};
  return {AFromFrame ? AFolderCount - 1 : 0, false};
}

// Either axis is enough, but the distance must be exceeded: from (10,10), moving to (15,15) is no
// drag yet, moving to (16,10) is.
bool DragStarts(TPoint APress, TPoint ANow) {
  return std::abs(ANow.X - APress.X) > DragStartDistance || std::abs(ANow.Y - APress.Y) > DragStartDistance;
}

bool AcceptsDrop(TNodeKind ADragged, TNodeKind ATarget) {
  if (ATarget == TNodeKind::nkNone) return false;
  if (ADragged == TNodeKind::nkFolder) return ATarget == TNodeKind::nkFolder;
  return ADragged == TNodeKind::nkKnowledge;
}

// Dropping a node before itself or before its next sibling would leave the order as it is, so both
// give daNone.
TDropAction DecideDrop(TNodeKind ADragged, TNodeKind ATarget, bool ATargetIsDragged, bool ATargetFollowsDragged,
                       bool ATargetIsOwnFolder) {
  if (!AcceptsDrop(ADragged, ATarget)) return TDropAction::daNone;
  if (ADragged == TNodeKind::nkFolder)
    return ATargetIsDragged || ATargetFollowsDragged ? TDropAction::daNone : TDropAction::daFolderBefore;
  switch (ATarget) {
    case TNodeKind::nkFolder: return ATargetIsOwnFolder ? TDropAction::daNone : TDropAction::daItemToFolderEnd;
    case TNodeKind::nkKnowledge:
      return ATargetIsDragged || ATargetFollowsDragged ? TDropAction::daNone : TDropAction::daItemBefore;
    // A splitter ends up here: AcceptsDrop lets an item hover over it, but the drop moves nothing.
    default: return TDropAction::daNone;
  }
}

// Existence comes first, since the size of a missing file means nothing. The limit is inclusive:
// 20,000,000 bytes pass, 20,000,001 do not.
std::string SendFileRefusal(bool AExists, bool AIsWeChat, std::uint64_t ASize) {
  if (!AExists) return HintFileMissing;
  if (!AIsWeChat) return {};
  if (ASize > WeChatMaxFileBytes) return HintWeChatTooLarge;
  if (ASize == 0) return HintWeChatEmpty;
  return {};
}

// Counted in characters, not bytes: 500 Chinese characters fit although they take 1500 bytes in
// UTF-8.
bool PathFitsColumn(const std::string& APath) { return Utf8Length(APath) <= MaxStoredPathLength; }

std::string PathTooLongText(const std::string& APath) {
  return "文件路径太长（" + std::to_string(Utf8Length(APath)) + "个字符），软件最多能保存" +
         std::to_string(MaxStoredPathLength) + "个字符的路径。#13#10#13#10请把文件放到路径较短的文件夹里，再重新选择。";
}

std::string AttachmentStartFolder(bool AHasDriveD, const std::string& ADocumentsFolder,
                                  const std::string& AHomeFolder) {
  if (AHasDriveD) return "d:\\";
  return ADocumentsFolder.empty() ? AHomeFolder : ADocumentsFolder;
}

// A blank line is kept only behind a non-blank one, which removes leading blanks and runs on the
// way and leaves at most one to drop at the end. The lines "a", "", "A", "", "b" become "a", "",
// "b": "A" repeats "a", and the second blank then follows a blank.
std::vector<std::string> CleanPublicListLines(const std::string& AListText) {
  std::vector<std::string> Kept;
  for (const std::string& Line : TxStr::SplitLines(AListText)) {
    if (IsBlank(Line)) {
      if (!Kept.empty() && !IsBlank(Kept.back())) Kept.push_back(std::string());
      continue;
    }
    bool Repeat = false;
    for (const std::string& Earlier : Kept)
      if (TxStr::SameText(Earlier, Line)) Repeat = true;
    if (!Repeat) Kept.push_back(Line);
  }
  while (!Kept.empty() && IsBlank(Kept.back())) Kept.pop_back();
  return Kept;
}

std::string PublicPhraseToSend(const std::string& ALine) { return TxStr::ExpandLineBreakMarks(ALine); }

std::vector<TPublicMenuEntry> PublicMenuEntries(const std::string& AListText, TPublicListKind AKind,
                                                TFileExistsFn AFileExists) {
  const std::vector<std::string> Lines = CleanPublicListLines(AListText);
  // Blank lines in the list are its own grouping. Only a file list without any gets automatic
  // separators, one after every fourth entry, so six files are split into four and two.
  bool HasBlank = false;
  for (const std::string& Line : Lines) HasBlank = HasBlank || IsBlank(Line);
  std::vector<TPublicMenuEntry> Entries;
  int Items = 0;
  for (const std::string& Line : Lines) {
    TPublicMenuEntry Entry;
    if (IsBlank(Line)) {
      Entry.IsSeparator = true;
      Entries.push_back(Entry);
      continue;
    }
    Entry.Line = Line;
    if (AKind == TPublicListKind::plPhrases) {
      Entry.Caption = TxStr::AnsiCopyLeft_AddMore(OneLine(PublicPhraseToSend(Line)), PublicPhraseWidth, More);
    } else {
      const std::string Path = TxStr::Trim(Line);
      Entry.Caption = FileNameOfPath(Path);
      // The entry of a missing file stays in the menu and is only flagged.
      Entry.FileMissing = !AFileExists(Path);
    }
    Entries.push_back(Entry);
    ++Items;
    if (AKind != TPublicListKind::plPhrases && !HasBlank && Items % 4 == 0) Entries.push_back({true, {}, {}, false});
  }
  return Entries;
}

std::vector<TBoardMenuEntry> BoardMenuEntries(std::int32_t ACurrentBoardID) {
  std::vector<TBoardMenuEntry> Entries;
  if (BoardList == nullptr) return Entries;
  for (const auto& Board : BoardList->Items())
    Entries.push_back({Board->BoardID, Board->BoardName8(), Board->BoardID == ACurrentBoardID});
  return Entries;
}
