/*
 * Holds one folder, tied to its board by BoardID. Members and macro entries have to be kept in
 * step.
 */
#pragma once
#include <cstdint>
#include <string>

#include "core/db/MyEntityInfo.h"

// A row of t_Folder.
class TEntity_Folder : public TMyEntityInfo {
 public:
  std::int32_t FolderID = 0;
  std::int32_t BoardID = 0;
  std::string FolderName;

  QUILLET_ENTITY_CLASS(TEntity_Folder, nullptr, QUILLET_MEMBER(TEntity_Folder, FolderID),
                       QUILLET_MEMBER(TEntity_Folder, BoardID), QUILLET_MEMBER(TEntity_Folder, FolderName))
};
