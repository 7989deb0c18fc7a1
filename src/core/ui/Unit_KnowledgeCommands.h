#pragma once
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "core/platform/zGeometry.h"
#include "core/ui/Unit_KnowledgeChanges.h"

enum class TKnowledgeContentType : std::int32_t;
class TKnowledge;

// The knowledge editing commands without the tree: every database write,
// with the agent told of each failure. The lists and the database stay in
// step: nothing is changed in memory when the database refused the change,
// and nothing is left in a list that the database does not hold. Each change
// is announced to AChanges after the database took it, and only then; the
// tree, the other boards' trees and the search follow from there.
class TKnowledgeCommands {
 public:
  explicit TKnowledgeCommands(TKnowledgeChanges& AChanges) : FChanges(AChanges) {}
  TKnowledgeCommands(const TKnowledgeCommands&) = delete;
  TKnowledgeCommands& operator=(const TKnowledgeCommands&) = delete;

  // The new folder's identifier; 0 when it was not stored.
  std::int32_t AddFolder(TWnd AOwner, std::int32_t ABoardID, const std::string& AFolderName);
  bool RenameFolder(TWnd AOwner, std::int32_t AFolderID, const std::string& AFolderName);
  // Removes the folder from the database and the list.
  bool DeleteFolder(TWnd AOwner, std::int32_t AFolderID);

  // A reply's content as the dialogs give it.
  struct TContent {
    TKnowledgeContentType Type;
    std::string Phrase;
    std::string ImageFilePath;
    std::string AttachmentFilePath;
  };
  // False (with the message shown) when a path is longer than its column.
  static bool CheckPaths(TWnd AOwner, const TContent& AContent);
  // The new item's identifier; 0 when refused or not stored.
  std::int32_t AddItem(TWnd AOwner, std::int32_t AFolderID, const TContent& AContent);
  bool UpdateItem(TWnd AOwner, std::int32_t AKnowledgeID, const TContent& AContent);
  bool DeleteItem(TWnd AOwner, std::int32_t AKnowledgeID);
  bool SetItemFolder(TWnd AOwner, std::int32_t AKnowledgeID, std::int32_t AFolderID);

  // Stores a board's folder and item order when it differs from what the
  // board holds; true when nothing needed storing. AOwner 0: no message.
  bool SaveBoardOrder(TWnd AOwner, std::int32_t ABoardID, const std::string& AFolderSortText,
                      const std::string& AKnowledgeSortText);

  // Move and copy to another board. An item goes into the target board's
  // folder of the same name (letters A to Z ignoring case), created when
  // there is none. Each returns the identifier to select in the target
  // board's tree, 0 when nothing was done.
  std::int32_t MoveItemToBoard(TWnd AOwner, std::int32_t AKnowledgeID, std::int32_t ATargetBoardID);
  std::int32_t CopyItemToBoard(TWnd AOwner, std::int32_t AKnowledgeID, std::int32_t ATargetBoardID);
  std::int32_t MoveFolderToBoard(TWnd AOwner, std::int32_t AFolderID, std::int32_t ATargetBoardID);
  // AKnowledgeIDs: the folder's items in tree order. The new folder is kept
  // with the copies made so far when a copy fails.
  std::int32_t CopyFolderToBoard(TWnd AOwner, std::int32_t AFolderID, std::int32_t ATargetBoardID,
                                 const std::vector<std::int32_t>& AKnowledgeIDs);

  // Renames a picture file in its folder and makes every stored reference
  // to it (phrases, the public picture list) follow. All or nothing: when a
  // write fails, the file and the references are put back and the agent is
  // told. A name with a folder in it, or one that another file has, is
  // refused. The new full path, or "" when nothing changed.
  std::string RenamePicture(TWnd AOwner, const std::string& AOldPath, const std::string& ANewFileName);

  // Stores one of the system record's lists as a whole text; false (with
  // the database's message shown) when refused, the list then unchanged.
  bool SaveList(TWnd AOwner, TListKind AKind, const std::string& AText);

  // The database's message after a failed write, shown to the agent.
  static void ReportDatabaseFailure(TWnd AOwner, const std::string& AWhat);
  // The team's rows are changed on the team server only, by a lead: an
  // edit that would touch one (any of AKeys) while no lead's store takes
  // it is refused and told why.
  static bool RefusedForTeam(TWnd AOwner, std::initializer_list<std::int32_t> AKeys);
  // A team row and an own one change places only as copies.
  static bool RefusedAcrossTeam(TWnd AOwner, std::int32_t ASourceKey, std::int32_t ATargetKey);

 private:
  std::int32_t FolderOfSameName(TWnd AOwner, std::int32_t ABoardID, const std::string& AFolderName);
  std::int32_t CopyItem(TWnd AOwner, const TKnowledge& ASource, std::int32_t AFolderID);

  TKnowledgeChanges& FChanges;
};

// How a reply goes into the chat: with the messenger's send key, pasted
// only, or as a double click does it (a phrase pasted, a file sent: a file
// list cannot be left in the input box unsent).
enum class TSendHow { shSend, shPaste, shDoubleClick };

// Sending into the docked chat window. Every control that sends goes
// through SendItem or SendListLine; each is false when nothing was sent,
// ARefusal then holding the hint to show ("" when there is nothing to say:
// no chat window docked, nothing to send).
class TKnowledgeSend {
 public:
  // A reply of the knowledge: a phrase with its picture, or its file.
  static bool SendItem(std::int32_t AKnowledgeID, TSendHow AHow, std::string& ARefusal);
  // One line of a stored list as its menu shows it (the raw line).
  static bool SendListLine(TListKind AKind, const std::string& ALine, TSendHow AHow, std::string& ARefusal);

  // A send button went down: the docked chat window, which the press took
  // the focus from, is brought back to the front while the agent's finger
  // is still on the button.
  static void ReadyToSend();

  // The steps below them.
  // Pastes text and picture, then presses the messenger's send key.
  static bool SendText(const std::string& AText, const std::string& AImageFilePath);
  // Pastes without sending.
  static bool PasteText(const std::string& AText, const std::string& AImageFilePath);
  // The file (trimmed) as a file list. ARefusal gets the hint to show when
  // the file is missing or WeChat would refuse it.
  static bool SendFile(const std::string& AFilePath, std::string& ARefusal);
};
