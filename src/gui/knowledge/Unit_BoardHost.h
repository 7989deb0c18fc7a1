#pragma once
#include <cstdint>

class QWidget;
class TFrameKnowledge;

// What a board's tree needs of the window that holds the trees of all
// boards: another board's tree (made on first use), bringing a board to the
// front, and the window its dialogs belong to.
class TBoardHost {
 public:
  virtual ~TBoardHost() = default;
  virtual TFrameKnowledge* FrameOfBoard(std::int32_t ABoardID) = 0;
  virtual void MakeBoardActive(std::int32_t ABoardID) = 0;
  virtual QWidget* DialogOwner() = 0;
};
