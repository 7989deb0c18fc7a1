#pragma once
#include <cstdint>
#include <string>

#include "db/MyEntityInfo.h"

// Entities shaped like the system's board, folder and item, for the suite.
namespace dbtest {

class TEntity_Board : public TMyEntityInfo {
 public:
  std::int32_t BoardID = 0;
  std::string BoardName;
  std::string FolderSortText;
  std::string KnowledgeSortText;
  QUILLET_ENTITY_CLASS(TEntity_Board, nullptr, QUILLET_MEMBER(TEntity_Board, BoardID),
                       QUILLET_MEMBER(TEntity_Board, BoardName), QUILLET_MEMBER(TEntity_Board, FolderSortText),
                       QUILLET_MEMBER(TEntity_Board, KnowledgeSortText))
};

// Behaviour class: its own members are never stored.
class TBoard : public TEntity_Board {
 public:
  std::int32_t LastActive = 0;
  QUILLET_ENTITY_CLASS(TBoard, &TEntity_Board::ClassInfo(), QUILLET_MEMBER(TBoard, LastActive))
};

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
                       QUILLET_MEMBER(TEntity_Knowledge, Phrase),
                       QUILLET_MEMBER(TEntity_Knowledge, AttachmentFilePath),
                       QUILLET_MEMBER(TEntity_Knowledge, ImageFilePath))
};

// Every member kind, for the mapping of values.
class TEntity_Sample : public TMyEntityInfo {
 public:
  std::int32_t ID = 0;
  std::string Body;
  TDateTime Stamp;
  double Amount = 0;
  bool Flag = false;
  std::int32_t Num = 0;
  std::string Txt;
  QUILLET_ENTITY_CLASS(TEntity_Sample, nullptr, QUILLET_MEMBER(TEntity_Sample, ID),
                       QUILLET_MEMBER(TEntity_Sample, Body), QUILLET_MEMBER(TEntity_Sample, Stamp),
                       QUILLET_MEMBER(TEntity_Sample, Amount), QUILLET_MEMBER(TEntity_Sample, Flag),
                       QUILLET_MEMBER(TEntity_Sample, Num), QUILLET_MEMBER(TEntity_Sample, Txt))
};

// A class outside the naming rule: nothing of it is mapped.
class TPlainRecord : public TMyEntityInfo {
 public:
  std::int32_t BoardID = 0;
  QUILLET_ENTITY_CLASS(TPlainRecord, nullptr, QUILLET_MEMBER(TPlainRecord, BoardID))
};

}  // namespace dbtest
