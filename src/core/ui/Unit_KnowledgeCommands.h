#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/zGeometry.h"

enum class TKnowledgeContentType : std::int32_t;

// The knowledge editing commands without the tree: every database write,
// with the agent told of each failure. The lists and the database stay in
// step: nothing is changed in memory when the database refused the change,
// and nothing is left in a list that the database does not hold.
class TKnowledgeCommands {
 public:
  // The new folder's identifier; 0 when it was not stored.
  static std::int32_t AddFolder(TWnd AOwner, std::int32_t ABoardID, const std::string& AFolderName);
  static bool RenameFolder(TWnd AOwner, std::int32_t AFolderID, const std::string& AFolderName);
  // Removes the folder from the database and the list.
  static bool DeleteFolder(TWnd AOwner, std::int32_t AFolderID);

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
  static std::int32_t AddItem(TWnd AOwner, std::int32_t AFolderID, const TContent& AContent);
  static bool UpdateItem(TWnd AOwner, std::int32_t AKnowledgeID, const TContent& AContent);
  static bool DeleteItem(TWnd AOwner, std::int32_t AKnowledgeID);
  static bool SetItemFolder(TWnd AOwner, std::int32_t AKnowledgeID, std::int32_t AFolderID);

  // Stores a board's folder and item order when it differs from what the
  // board holds; true when nothing needed storing. AOwner 0: no message.
  static bool SaveBoardOrder(TWnd AOwner, std::int32_t ABoardID, const std::string& AFolderSortText,
                             const std::string& AKnowledgeSortText);

  // Move and copy to another board. An item goes into the target board's
  // folder of the same name (letters A to Z ignoring case), created when
  // there is none. Each returns the identifier to select in the target
  // board's tree, 0 when nothing was done.
  static std::int32_t MoveItemToBoard(TWnd AOwner, std::int32_t AKnowledgeID, std::int32_t ATargetBoardID);
  static std::int32_t CopyItemToBoard(TWnd AOwner, std::int32_t AKnowledgeID, std::int32_t ATargetBoardID);
  static std::int32_t MoveFolderToBoard(TWnd AOwner, std::int32_t AFolderID, std::int32_t ATargetBoardID);
  // AKnowledgeIDs: the folder's items in tree order. The new folder is kept
  // with the copies made so far when a copy fails.
  static std::int32_t CopyFolderToBoard(TWnd AOwner, std::int32_t AFolderID, std::int32_t ATargetBoardID,
                                        const std::vector<std::int32_t>& AKnowledgeIDs);

  // Renames a picture file in its folder and makes every stored reference
  // to it (phrases, the public picture list) follow. All or nothing: when a
  // write fails, the file and the references are put back and the agent is
  // told. The new full path, or "" when nothing changed.
  static std::string RenamePicture(TWnd AOwner, const std::string& AOldPath, const std::string& ANewFileName);

  // The database's message after a failed write, shown to the agent.
  static void ReportDatabaseFailure(TWnd AOwner, const std::string& AWhat);
};

// Sending into the docked chat window. Each is false when no chat window is
// docked.
class TKnowledgeSend {
 public:
  // Pastes text and picture, then presses the messenger's send key.
  static bool SendText(const std::string& AText, const std::string& AImageFilePath);
  // Pastes without sending.
  static bool PasteText(const std::string& AText, const std::string& AImageFilePath);
  // The file (trimmed) as a file list. ARefusal gets the hint to show when
  // the file is missing or WeChat would refuse it.
  static bool SendFile(const std::string& AFilePath, std::string& ARefusal);
};
