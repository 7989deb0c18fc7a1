/*
 * Holds one board and maps its members to columns. A BoardID of 0 stands for no stored board, as
 * real keys are above zero.
 */
#pragma once
#include <cstdint>
#include <string>

#include "core/db/MyEntityInfo.h"

// A row of t_Board.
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
