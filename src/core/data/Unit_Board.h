#pragma once
#include <cstdint>
#include <string>

#include "core/data/Entity_Board.h"
#include "core/data/Unit_EntityList.h"
#include "core/util/xStr.h"

// Board name as it fits a board button: 8 GBK bytes (4 Chinese characters
// or 8 Latin letters); a split double-byte character becomes one blank.
inline std::string MakeBoardName8(const std::string& ABoardName) { return TxStr::AnsiCopyLeft(ABoardName, 8); }

class TBoard : public TEntity_Board {
 public:
  std::string BoardName8() const { return MakeBoardName8(BoardName); }

  // Inserts with a new key, stored in BoardID (0 on failure).
  bool DB_Insert();
  bool DB_Update();
  bool DB_Delete();
};

class TBoardList : public TOwningEntityList<TBoard> {
 public:
  bool LoadRecords_All();
  TBoard* Find_ByBoardID(std::int32_t ABoardID) const;
  std::int32_t FirstBoardID() const;
  void Sort_ByText(const std::string& AText);
  // By the system record's board order.
  void Sort_BySys();
};

class TBoardProcedure {
 public:
  // A new board gets one folder "我的回复" with five sample phrases.
  static void DB_CreateDemos_1Folder_2Phrases(std::int32_t ABoardID);
};
