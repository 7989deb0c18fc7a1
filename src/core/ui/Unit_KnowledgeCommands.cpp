/*
 * Carries out the agent's edits of boards, folders and replies, and sends replies into the docked
 * chat window. An edit typically passes the team check, writes the row, brings the global list in
 * line and announces the change through FChanges; on a failed write the old values return and
 * ReportDatabaseFailure tells why. Moves and copies between boards are built from the same smaller
 * steps. On the sending side, SendItem and SendListLine choose what to send and how, and SendText,
 * PasteText and SendFile hand it to CurrentChatAssistant.
 */
#include "core/ui/Unit_KnowledgeCommands.h"

#include <filesystem>
#include <memory>
#include <system_error>

#include "core/data/Unit_Board.h"
#include "core/data/Unit_DataGlobals.h"
#include "core/data/Unit_Folder.h"
#include "core/data/Unit_Knowledge.h"
#include "core/data/Unit_Sys.h"
#include "core/data/Unit_TeamKeys.h"
#include "core/data/Unit_TeamStore.h"
#include "core/db/zAnyDB.h"
#include "core/detection/Unit_ChatAssistant.h"
#include "core/detection/Unit_DetectionGlobals.h"
#include "core/platform/zUserDialogs.h"
#include "core/ui/Unit_DialogRules.h"
#include "core/ui/Unit_KnowledgeTree.h"
#include "core/ui/Unit_ListTexts.h"
#include "core/ui/Unit_SearchFeed.h"
#include "core/util/xFile.h"
#include "core/util/xStr.h"
#include "core/util/xWin.h"

namespace {

// Also fills a new item in AddItem and applies an edit in UpdateItem. Only the content is set; the
// item's folder and identifier stay as they are.
void Restore(TKnowledge& AItem, const TKnowledgeCommands::TContent& AOld) {
  AItem.SetContentTypeT(AOld.Type);
  AItem.Phrase = AOld.Phrase;
  AItem.ImageFilePath = AOld.ImageFilePath;
  AItem.AttachmentFilePath = AOld.AttachmentFilePath;
}

// The snapshot UpdateItem takes before it overwrites the item. The values must stand in the order
// of TContent's fields.
TKnowledgeCommands::TContent ContentOf(const TKnowledge& AItem) {
  return {AItem.ContentTypeT(), AItem.Phrase, AItem.ImageFilePath, AItem.AttachmentFilePath};
}

// One file name on this system's file names.
bool SameFileName(const std::string& A, const std::string& B) {
#ifdef _WIN32
  return TxStr::SameText(A, B);
#else
  return A == B;
#endif
}

// Trimmed on both sides, so a list line with blanks around the path still counts as the same
// picture.
bool SamePicturePath(const std::string& A, const std::string& B) {
#ifdef _WIN32
  return TxStr::SameText(TxStr::Trim(A), TxStr::Trim(B));
#else
  return TxStr::Trim(A) == TxStr::Trim(B);
#endif
}

}  // namespace

// With several folders of that name, the one Find_ByFolderName returns is used. A result of 0
// means AddFolder was refused or failed, and has already dealt with the message.
std::int32_t TKnowledgeCommands::FolderOfSameName(TWnd AOwner, std::int32_t ABoardID, const std::string& AFolderName) {
  if (const TFolder* Found = FolderList->Find_ByFolderName(ABoardID, AFolderName)) return Found->FolderID;
  return AddFolder(AOwner, ABoardID, AFolderName);
}

// Does no team check of its own: its callers have checked the target board before they come here.
std::int32_t TKnowledgeCommands::CopyItem(TWnd AOwner, const TKnowledge& ASource, std::int32_t AFolderID) {
  auto Copy = std::make_unique<TKnowledge>();
  Copy->FolderID = AFolderID;
  Copy->ContentType = ASource.ContentType;
  Copy->Phrase = ASource.Phrase;
  Copy->AttachmentFilePath = ASource.AttachmentFilePath;
  Copy->ImageFilePath = ASource.ImageFilePath;
  if (!Copy->DB_Insert()) {
    ReportDatabaseFailure(AOwner, "回复没有复制到数据库。");
    return 0;
  }
  // The list takes over the object, so the identifier is read from what Add returns; Copy is empty
  // by now.
  const std::int32_t ID = KnowledgeList->Add(std::move(Copy))->KnowledgeID;
  FChanges.ItemPut(ID);
  return ID;
}

// True means refused. The keys may be of boards, folders or items, and the first one that may not
// be written decides; with AOwner 0 the refusal is silent.
bool TKnowledgeCommands::RefusedForTeam(TWnd AOwner, std::initializer_list<std::int32_t> AKeys) {
  for (const std::int32_t Key : AKeys) {
    if (MayWriteRow(Key)) continue;
    const TTeamStore* Store = ActiveTeamStore();
    // An active store gives its own reason; without one the general read-only text is shown.
    const std::string Why = Store != nullptr ? Store->WhyNot() : TTeamKeys::ReadOnlyText;
    if (AOwner != 0) TxWin::MsgBox(AOwner, Why, "团队回复", MsgBoxFlag::IconInformation);
    return true;
  }
  return false;
}

// Refuses only when exactly one of the two keys is a team key. Two team keys or two own keys pass,
// and so does a key of 0 or below, which names no row.
bool TKnowledgeCommands::RefusedAcrossTeam(TWnd AOwner, std::int32_t ASourceKey, std::int32_t ATargetKey) {
  if (ASourceKey <= 0 || ATargetKey <= 0 || TTeamKeys::IsTeam(ASourceKey) == TTeamKeys::IsTeam(ATargetKey))
    return false;
  if (AOwner != 0) TxWin::MsgBox(AOwner, TTeamKeys::CopyOnlyText, "团队回复", MsgBoxFlag::IconInformation);
  return true;
}

// A problem held by the team store goes first and ends the call, even when its text is empty and
// nothing is shown. Only when the store has none is the local database's last message used.
void TKnowledgeCommands::ReportDatabaseFailure(TWnd AOwner, const std::string& AWhat) {
  // A team write says why itself ("" when the lead chose to keep the
  // server's row).
  if (TTeamStore* Store = ActiveTeamStore())
    if (const std::optional<std::string> Problem = Store->TakeProblem()) {
      if (!Problem->empty()) TxWin::MsgBox(AOwner, AWhat + "#13#10#13#10" + *Problem, "团队回复", MsgBoxFlag::IconStop);
      return;
    }
  const TAnyDB* DB = ActiveAnyDB();
  const std::string Reason = DB != nullptr ? DB->LastExceptionMessage : std::string();
  TxWin::MsgBox(AOwner, AWhat + (Reason.empty() ? "" : "#13#10#13#10" + Reason), "数据库", MsgBoxFlag::IconStop);
}

// Inserts before the folder enters FolderList, so a failed insert just drops the new object and
// leaves the list untouched.
std::int32_t TKnowledgeCommands::AddFolder(TWnd AOwner, std::int32_t ABoardID, const std::string& AFolderName) {
  if (RefusedForTeam(AOwner, {ABoardID})) return 0;
  auto Folder = std::make_unique<TFolder>();
  Folder->BoardID = ABoardID;
  Folder->FolderName = AFolderName;
  if (!Folder->DB_Insert()) {
    ReportDatabaseFailure(AOwner, "文件夹没有保存到数据库。");
    return 0;
  }
  const std::int32_t ID = FolderList->Add(std::move(Folder))->FolderID;
  FChanges.FolderPut(ID);
  return ID;
}

bool TKnowledgeCommands::RenameFolder(TWnd AOwner, std::int32_t AFolderID, const std::string& AFolderName) {
  if (RefusedForTeam(AOwner, {AFolderID})) return false;
  TFolder* Folder = FolderList->Find_ByFolderID(AFolderID);
  if (Folder == nullptr) return false;
  const std::string OldName = Folder->FolderName;
  // DB_Update takes no arguments and writes the object itself, so the new name must be in it
  // beforehand and the old one kept for a failure.
  Folder->FolderName = AFolderName;
  if (Folder->DB_Update()) {
    FChanges.FolderPut(AFolderID);
    return true;
  }
  // Put back before the message appears, so that whatever runs while the box is open sees the
  // stored name.
  Folder->FolderName = OldName;
  ReportDatabaseFailure(AOwner, "文件夹名称没有保存到数据库。");
  return false;
}

bool TKnowledgeCommands::DeleteFolder(TWnd AOwner, std::int32_t AFolderID) {
  if (RefusedForTeam(AOwner, {AFolderID})) return false;
  TFolder* Folder = FolderList->Find_ByFolderID(AFolderID);
  if (Folder == nullptr) return false;
  // The row goes first: if the database refuses, the folder is still in the list and stays usable.
  if (!Folder->DB_Delete()) {
    ReportDatabaseFailure(AOwner, "文件夹没有从数据库中删除。");
    return false;
  }
  FolderList->Remove(Folder);
  // Announced by identifier, as Folder must not be used after Remove.
  FChanges.FolderRemoved(AFolderID);
  return true;
}

// Stops at the first path that does not fit, so the agent sees one message even when both are too
// long.
bool TKnowledgeCommands::CheckPaths(TWnd AOwner, const TContent& AContent) {
  for (const std::string* Path : {&AContent.ImageFilePath, &AContent.AttachmentFilePath}) {
    if (PathFitsColumn(*Path)) continue;
    TxWin::MsgBox(AOwner, PathTooLongText(*Path), "路径太长", MsgBoxFlag::IconStop);
    return false;
  }
  return true;
}

// The team check looks at the folder, since the item has no key yet. Both checks come before the
// object is made, so a refusal leaves nothing to undo.
std::int32_t TKnowledgeCommands::AddItem(TWnd AOwner, std::int32_t AFolderID, const TContent& AContent) {
  if (RefusedForTeam(AOwner, {AFolderID})) return 0;
  if (!CheckPaths(AOwner, AContent)) return 0;
  auto Item = std::make_unique<TKnowledge>();
  Item->FolderID = AFolderID;
  Restore(*Item, AContent);
  if (!Item->DB_Insert()) {
    ReportDatabaseFailure(AOwner, "回复没有保存到数据库。");
    return 0;
  }
  const std::int32_t ID = KnowledgeList->Add(std::move(Item))->KnowledgeID;
  FChanges.ItemPut(ID);
  return ID;
}

bool TKnowledgeCommands::UpdateItem(TWnd AOwner, std::int32_t AKnowledgeID, const TContent& AContent) {
  if (RefusedForTeam(AOwner, {AKnowledgeID})) return false;
  TKnowledge* Item = KnowledgeList->Find_ByKnowledgeID(AKnowledgeID);
  // An unknown item ends quietly, before the paths are looked at; a path that is too long has
  // already been reported by CheckPaths.
  if (Item == nullptr || !CheckPaths(AOwner, AContent)) return false;
  // A full copy is needed because Restore overwrites all content fields, and a refused write must
  // bring them all back.
  const TContent Old = ContentOf(*Item);
  Restore(*Item, AContent);
  if (Item->DB_Update()) {
    FChanges.ItemPut(AKnowledgeID);
    return true;
  }
  Restore(*Item, Old);
  ReportDatabaseFailure(AOwner, "回复没有保存到数据库。");
  return false;
}

// Same order as DeleteFolder: database, list, notice. Item must not be used once it is removed.
bool TKnowledgeCommands::DeleteItem(TWnd AOwner, std::int32_t AKnowledgeID) {
  if (RefusedForTeam(AOwner, {AKnowledgeID})) return false;
  TKnowledge* Item = KnowledgeList->Find_ByKnowledgeID(AKnowledgeID);
  if (Item == nullptr) return false;
  if (!Item->DB_Delete()) {
    ReportDatabaseFailure(AOwner, "回复没有从数据库中删除。");
    return false;
  }
  KnowledgeList->Remove(Item);
  FChanges.ItemRemoved(AKnowledgeID);
  return true;
}

// Both the item and its new folder must be writable, and both must be on the same side, team or
// own.
bool TKnowledgeCommands::SetItemFolder(TWnd AOwner, std::int32_t AKnowledgeID, std::int32_t AFolderID) {
  if (RefusedForTeam(AOwner, {AKnowledgeID, AFolderID}) || RefusedAcrossTeam(AOwner, AKnowledgeID, AFolderID))
    return false;
  TKnowledge* Item = KnowledgeList->Find_ByKnowledgeID(AKnowledgeID);
  if (Item == nullptr) return false;
  const std::int32_t Old = Item->FolderID;
  // Already there counts as success, without a write or a notice.
  if (Old == AFolderID) return true;
  Item->FolderID = AFolderID;
  if (Item->DB_Update()) {
    FChanges.ItemPut(AKnowledgeID);
    return true;
  }
  Item->FolderID = Old;
  ReportDatabaseFailure(AOwner, "回复的文件夹没有保存到数据库。");
  return false;
}

bool TKnowledgeCommands::SaveBoardOrder(TWnd AOwner, std::int32_t ABoardID, const std::string& AFolderSortText,
                                        const std::string& AKnowledgeSortText) {
  if (RefusedForTeam(AOwner, {ABoardID})) return false;
  TBoard* Board = BoardList != nullptr ? BoardList->Find_ByBoardID(ABoardID) : nullptr;
  // A board that is not in the list has no order to store, which counts as success.
  if (Board == nullptr) return true;
  // Saves a write and a notice when both texts are unchanged. One differing text is enough to
  // store the pair.
  if (Board->FolderSortText == AFolderSortText && Board->KnowledgeSortText == AKnowledgeSortText) return true;
  const std::string OldFolders = Board->FolderSortText;
  const std::string OldItems = Board->KnowledgeSortText;
  Board->FolderSortText = AFolderSortText;
  Board->KnowledgeSortText = AKnowledgeSortText;
  if (Board->DB_Update()) {
    FChanges.OrderChanged(ABoardID);
    return true;
  }
  Board->FolderSortText = OldFolders;
  Board->KnowledgeSortText = OldItems;
  if (AOwner != 0) ReportDatabaseFailure(AOwner, "文件夹和回复的顺序没有保存到数据库。");
  return false;
}

// Moving a reply from folder "Prices" to another board finds or creates "Prices" there and changes
// only the item's FolderID, so the identifier returned is the one passed in.
std::int32_t TKnowledgeCommands::MoveItemToBoard(TWnd AOwner, std::int32_t AKnowledgeID, std::int32_t ATargetBoardID) {
  if (RefusedForTeam(AOwner, {AKnowledgeID, ATargetBoardID}) || RefusedAcrossTeam(AOwner, AKnowledgeID, ATargetBoardID))
    return 0;
  const TKnowledge* Item = KnowledgeList->Find_ByKnowledgeID(AKnowledgeID);
  const TFolder* Folder = Item != nullptr ? FolderList->Find_ByFolderID(Item->FolderID) : nullptr;
  if (Folder == nullptr || ATargetBoardID <= 0) return 0;
  const std::int32_t Target = FolderOfSameName(AOwner, ATargetBoardID, Folder->FolderName);
  // SetItemFolder repeats the team checks, now against the folder found, and writes and announces
  // the move.
  if (Target <= 0 || !SetItemFolder(AOwner, AKnowledgeID, Target)) return 0;
  return AKnowledgeID;
}

std::int32_t TKnowledgeCommands::CopyItemToBoard(TWnd AOwner, std::int32_t AKnowledgeID, std::int32_t ATargetBoardID) {
  // A team reply copied to an own board is how an agent adapts it.
  if (RefusedForTeam(AOwner, {ATargetBoardID})) return 0;
  // The source item's folder is needed only for its name; an item whose folder is not in the list
  // cannot be copied.
  const TKnowledge* Item = KnowledgeList->Find_ByKnowledgeID(AKnowledgeID);
  const TFolder* Folder = Item != nullptr ? FolderList->Find_ByFolderID(Item->FolderID) : nullptr;
  if (Folder == nullptr || ATargetBoardID <= 0) return 0;
  const std::int32_t Target = FolderOfSameName(AOwner, ATargetBoardID, Folder->FolderName);
  if (Target <= 0) return 0;
  return CopyItem(AOwner, *Item, Target);
}

// Only the folder's BoardID changes: items refer to their folder, not to a board, and so come
// along without writes of their own. Unlike an item's move, this does not merge with a folder of
// the same name.
std::int32_t TKnowledgeCommands::MoveFolderToBoard(TWnd AOwner, std::int32_t AFolderID, std::int32_t ATargetBoardID) {
  if (RefusedForTeam(AOwner, {AFolderID, ATargetBoardID}) || RefusedAcrossTeam(AOwner, AFolderID, ATargetBoardID))
    return 0;
  TFolder* Folder = FolderList->Find_ByFolderID(AFolderID);
  if (Folder == nullptr || ATargetBoardID <= 0) return 0;
  const std::int32_t Old = Folder->BoardID;
  Folder->BoardID = ATargetBoardID;
  if (Folder->DB_Update()) {
    FChanges.FolderPut(AFolderID);
    return AFolderID;
  }
  Folder->BoardID = Old;
  ReportDatabaseFailure(AOwner, "文件夹没有移动到其它版块。");
  return 0;
}

std::int32_t TKnowledgeCommands::CopyFolderToBoard(TWnd AOwner, std::int32_t AFolderID, std::int32_t ATargetBoardID,
                                                   const std::vector<std::int32_t>& AKnowledgeIDs) {
  if (RefusedForTeam(AOwner, {ATargetBoardID})) return 0;
  const TFolder* Folder = FolderList->Find_ByFolderID(AFolderID);
  if (Folder == nullptr || ATargetBoardID <= 0) return 0;
  // A new folder is made every time, even when the board has one of that name, so copying the same
  // folder twice gives two.
  const std::int32_t NewFolder = AddFolder(AOwner, ATargetBoardID, Folder->FolderName);
  if (NewFolder <= 0) return 0;
  for (const std::int32_t ID : AKnowledgeIDs) {
    const TKnowledge* Item = KnowledgeList->Find_ByKnowledgeID(ID);
    // An identifier no longer in the list is skipped, but a failed insert ends the loop, so the
    // agent gets one message and not one for each remaining item.
    if (Item != nullptr && CopyItem(AOwner, *Item, NewFolder) <= 0) break;
  }
  return NewFolder;
}

// Works in the order file, replies, public picture list, notices. A failure at the file step ends
// quietly with nothing changed; a later one undoes the earlier steps at the end of the method.
std::string TKnowledgeCommands::RenamePicture(TWnd AOwner, const std::string& AOldPath,
                                              const std::string& ANewFileName) {
  namespace fs = std::filesystem;
  // Both separators count, and the folder part keeps its own: "D:/pics/a.png" and "b.png" give
  // "D:/pics/b.png".
  const std::size_t Separator = AOldPath.find_last_of("\\/");
  const std::string NewPath =
      (Separator == std::string::npos ? std::string() : AOldPath.substr(0, Separator + 1)) + ANewFileName;
  if (NewPath == AOldPath || ANewFileName.empty() || !IsPlainFileName(ANewFileName)) return {};
  if (!PathFitsColumn(NewPath)) {
    TxWin::MsgBox(AOwner, PathTooLongText(NewPath), "路径太长", MsgBoxFlag::IconStop);
    return {};
  }
  const fs::path From = TxFile::PathFromUtf8(AOldPath);
  const fs::path To = TxFile::PathFromUtf8(NewPath);
  std::error_code Error;
  // Moving onto another file's name must fail, not replace it. A change of
  // letter case alone names the same file only where names ignore case.
  if (!SameFileName(FileNameOfPath(AOldPath), ANewFileName) && fs::exists(To, Error)) return {};
  // The file is renamed before any reference, so a rename the system refuses, such as for a file
  // in use, costs no database work.
  fs::rename(From, To, Error);
  if (Error) return {};

  // Rows already stored with the new path, kept so that a later failure can write the old one
  // back.
  std::vector<TKnowledge*> Changed;
  bool Failed = false;
  for (const auto& Item : KnowledgeList->Items()) {
    if (!SamePicturePath(Item->ImageFilePath, AOldPath)) continue;
    Item->ImageFilePath = NewPath;
    if (!Item->DB_Update()) {
      // This row's write failed, so only memory needs the old path; it is not added to Changed.
      Item->ImageFilePath = AOldPath;
      Failed = true;
      break;
    }
    Changed.push_back(Item.get());
  }
  std::string OldList;
  bool ListChanged = false;
  if (!Failed && Sys != nullptr) {
    OldList = Sys->PublicImagesText;
    std::string NewList;
    std::size_t Start = 0;
    // Line by line, keeping every line end as it is.
    while (Start < OldList.size()) {
      std::size_t End = OldList.find('\n', Start);
      // End lies just past the line feed, or at the end of the text when the last line has none,
      // so Start moves forward each round.
      End = End == std::string::npos ? OldList.size() : End + 1;
      std::string Line = OldList.substr(Start, End - Start);
      std::string Ending;
      while (!Line.empty() && (Line.back() == '\n' || Line.back() == '\r')) {
        // Characters come off the back, so each goes to the front of Ending: "\r\n" loses "\n"
        // first, then "\r", and comes out as "\r\n" again.
        Ending.insert(Ending.begin(), Line.back());
        Line.pop_back();
      }
      // A blank line is never taken for the picture and is copied as it is.
      if (!TxStr::Trim(Line).empty() && SamePicturePath(Line, AOldPath)) {
        Line = NewPath;
        ListChanged = true;
      }
      NewList += Line + Ending;
      Start = End;
    }
    // The list is written only when a line changed, so a picture that only replies use causes no
    // write here.
    if (ListChanged) {
      Sys->PublicImagesText = NewList;
      if (!Sys->SaveToDB_PublicImagesText()) {
        Sys->PublicImagesText = OldList;
        Failed = true;
      }
    }
  }
  // Listeners hear of the rename only when file, replies and list all carry the new name.
  if (!Failed) {
    FChanges.PictureRenamed(AOldPath, NewPath);
    if (ListChanged) FChanges.ListSaved(TListKind::lkPublicImages);
    return NewPath;
  }

  // Reported before the rows are written back, because the message reads the last failure, which
  // further writes could replace.
  ReportDatabaseFailure(AOwner, "图片的新名称没有保存到数据库，图片保留原来的名称。");
  for (TKnowledge* Item : Changed) {
    Item->ImageFilePath = AOldPath;
    Item->DB_Update();
  }
  fs::rename(To, From, Error);
  return {};
}

// The switch picks a text column and the method that saves just that column. StoreListText then
// gets both, the saving wrapped in a function, so all four lists share one way of storing and
// failing.
bool TKnowledgeCommands::SaveList(TWnd AOwner, TListKind AKind, const std::string& AText) {
  if (Sys == nullptr) return false;
  TSys& Record = *Sys;
  std::string* Column = nullptr;
  bool (TSys::*Save)() = nullptr;
  switch (AKind) {
    case TListKind::lkPublicPhrases:
      Column = &Record.PublicPhrasesText, Save = &TSys::SaveToDB_PublicPhrasesText;
      break;
    case TListKind::lkPublicImages: Column = &Record.PublicImagesText, Save = &TSys::SaveToDB_PublicImagesText; break;
    case TListKind::lkPublicAttachments:
      Column = &Record.PublicAttachmentsText, Save = &TSys::SaveToDB_PublicAttachmentsText;
      break;
    case TListKind::lkQuickPhrases: Column = &Record.QuickPhrasesText, Save = &TSys::SaveToDB_QuickPhrasesText; break;
  }
  if (!TListTexts::StoreListText(*Column, AText, [&] { return (Record.*Save)(); })) {
    ReportDatabaseFailure(AOwner, "列表没有保存到数据库。");
    return false;
  }
  FChanges.ListSaved(AKind);
  return true;
}

bool TKnowledgeSend::SendItem(std::int32_t AKnowledgeID, TSendHow AHow, std::string& ARefusal) {
  ARefusal.clear();
  const TKnowledge* Item = KnowledgeList != nullptr ? KnowledgeList->Find_ByKnowledgeID(AKnowledgeID) : nullptr;
  if (Item == nullptr) return false;
  // Sent as it was clicked: the send pumps messages, and a change arriving
  // meanwhile (a team catch-up) may change or free the row.
  const std::string Phrase = Item->Phrase;
  const std::string Image = Item->ImageFilePath;
  const std::string Attachment = Item->AttachmentFilePath;
  // Only shSend presses the send key for a phrase; shPaste and shDoubleClick both paste, leaving
  // the text for the agent to send.
  if (Item->ContentTypeT() == TKnowledgeContentType::ctPhrase)
    return AHow == TSendHow::shSend ? SendText(Phrase, Image) : PasteText(Phrase, Image);
  // A file cannot be pasted without sending it; a row showing "[无效文件]"
  // sends nothing.
  if (AHow == TSendHow::shPaste) return false;
  // A missing file ends here without a hint, though SendFile below could give one.
  if (Attachment.empty() || !TxFile::FileExists(TxStr::Trim(Attachment))) return false;
  // Reached by shSend and shDoubleClick alike, so a double click on a file reply sends it at once.
  return SendFile(Attachment, ARefusal);
}

bool TKnowledgeSend::SendListLine(TListKind AKind, const std::string& ALine, TSendHow AHow, std::string& ARefusal) {
  ARefusal.clear();
  switch (AKind) {
    case TListKind::lkPublicPhrases:
    case TListKind::lkQuickPhrases: {
      // The line holds marks in place of its line breaks, so they are expanded before the text is
      // tested and sent.
      const std::string Phrase = TxStr::ExpandLineBreakMarks(ALine);
      if (TxStr::Trim(Phrase).empty()) return false;
      return AHow == TSendHow::shSend ? SendText(Phrase, "") : PasteText(Phrase, "");
    }
    case TListKind::lkPublicImages: {
      // A picture line is just a path, sent with an empty text; when the file is not there nothing
      // is sent and no hint is given.
      const std::string Path = TxStr::Trim(ALine);
      if (!TxFile::FileExists(Path)) return false;
      return AHow == TSendHow::shSend ? SendText("", Path) : PasteText("", Path);
    }
    case TListKind::lkPublicAttachments:
      if (AHow == TSendHow::shPaste) return false;
      // The raw line goes on as it is, since SendFile trims it and sets the hint for a missing
      // file.
      return SendFile(ALine, ARefusal);
  }
  return false;
}

void TKnowledgeSend::ReadyToSend() {
  if (CurrentChatAssistant != nullptr) CurrentChatAssistant->ActivateChatWindow();
}

// True says that a chat window was docked and took the call, not that the message arrived. Without
// a docked chat nothing happens.
bool TKnowledgeSend::SendText(const std::string& AText, const std::string& AImageFilePath) {
  if (CurrentChatAssistant == nullptr) return false;
  CurrentChatAssistant->SendTextAndImage(AText, AImageFilePath);
  return true;
}

bool TKnowledgeSend::PasteText(const std::string& AText, const std::string& AImageFilePath) {
  if (CurrentChatAssistant == nullptr) return false;
  CurrentChatAssistant->PasteTextAndImage(AText, AImageFilePath);
  return true;
}

// Asks first whether the chat takes files at all, so that this hint wins over one about a missing
// file. SendFileRefusal then judges the rest, and an empty answer lets the file go.
bool TKnowledgeSend::SendFile(const std::string& AFilePath, std::string& ARefusal) {
  ARefusal.clear();
  if (CurrentChatAssistant == nullptr) return false;
  if (!CurrentChatAssistant->CanSendFiles()) {
    ARefusal = HintChatTakesNoFiles;
    return false;
  }
  const std::string Path = TxStr::Trim(AFilePath);
  const bool Exists = TxFile::FileExists(Path);
  const bool IsWeChat = CurrentChatAssistant->AssistantName() == TAssistantName::anWeChat;
  std::uint64_t Size = 0;
  // The size is read only for WeChat and only when the file exists; otherwise it stays 0.
  if (Exists && IsWeChat) {
    std::error_code Error;
    const auto Bytes = std::filesystem::file_size(TxFile::PathFromUtf8(Path), Error);
    // On an error file_size returns the largest possible value, which would pass for a huge file,
    // so 0 is used in its place.
    Size = Error ? 0 : static_cast<std::uint64_t>(Bytes);
  }
  ARefusal = SendFileRefusal(Exists, IsWeChat, Size);
  if (!ARefusal.empty()) return false;
  return CurrentChatAssistant->SendFile(Path);
}
