/*
 * Holds one knowledge item, tied to its folder by FolderID and through that to a board. Each
 * member is named again in the macro, so a new column needs both entries.
 */
#pragma once
#include <cstdint>
#include <string>

#include "core/db/MyEntityInfo.h"

// A row of t_Knowledge.
class TEntity_Knowledge : public TMyEntityInfo {
 public:
  std::int32_t KnowledgeID = 0;
  std::int32_t FolderID = 0;
  std::int32_t ContentType = 0;
  std::string Phrase;
  std::string AttachmentFilePath;
  std::string ImageFilePath;

  QUILLET_ENTITY_CLASS(TEntity_Knowledge, nullptr, QUILLET_MEMBER(TEntity_Knowledge, KnowledgeID),
                       QUILLET_MEMBER(TEntity_Knowledge, FolderID), QUILLET_MEMBER(TEntity_Knowledge, ContentType),
                       QUILLET_MEMBER(TEntity_Knowledge, Phrase), QUILLET_MEMBER(TEntity_Knowledge, AttachmentFilePath),
                       QUILLET_MEMBER(TEntity_Knowledge, ImageFilePath))
};
