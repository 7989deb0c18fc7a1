#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "core/data/Entity_Folder.h"
#include "core/data/Unit_EntityList.h"

class TFolder : public TEntity_Folder {
 public:
  bool DB_Insert();
  bool DB_Update();
  bool DB_Delete();
};

class TFolderList : public TOwningEntityList<TFolder> {
 public:
  bool LoadRecords_All();
  TFolder* Find_ByFolderID(std::int32_t AFolderID) const;
  // Letters A to Z compared without regard to case, all else exactly.
  TFolder* Find_ByFolderName(std::int32_t ABoardID, const std::string& AFolderName) const;
  std::int32_t GetBoardID_ByFolderID(std::int32_t AFolderID) const;
  // The board's folders in list order; the list does not own them.
  std::vector<TFolder*> PickFolderList_ByBoardID(std::int32_t ABoardID) const;
  void SortItems_ByText(const std::string& AText);
  // By the board's folder order; nothing when the board is unknown.
  void SortItems_InOneBoard(std::int32_t ABoardID);
  // Deletes every folder of the board from the table and the list; a folder
  // whose delete failed stays in both. False when one failed.
  bool DB_DeleteFolders_ByBoardID(std::int32_t ABoardID);
};

class TFolderProcedure {
 public:
  // Creates, inserts and appends a folder to the global list; its key, 0
  // when the insert failed (the folder is appended all the same).
  static std::int32_t DB_CreateFolder(std::int32_t ABoardID, const std::string& AFolderName);
};
