#pragma once
#include <cstdint>
#include <string>

#include "core/data/Entity_Board.h"
#include "core/data/Entity_Knowledge.h"
#include "core/db/MyEntityInfo.h"

// The system's board and item entities, and entities of the suite's own.
namespace dbtest {

using ::TEntity_Board;
using ::TEntity_Knowledge;

// Behaviour class: its own members are never stored.
class TBoard : public TEntity_Board {
 public:
  std::int32_t LastActive = 0;
  QUILLET_ENTITY_CLASS(TBoard, &TEntity_Board::ClassInfo(), QUILLET_MEMBER(TBoard, LastActive))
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
