#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/platform/zGeometry.h"
#include "core/ui/Unit_KnowledgeChanges.h"

// The board commands of the panel without its buttons: every refusal and
// every database write, with the agent told of each failure. The list, the
// database and what the caller shows stay in step: nothing is changed in
// memory when the database refused the change. Each change is announced
// after the database took it, and only then.
class TBoardCommands {
 public:
  static constexpr int MaxBoardCount = 10;

  explicit TBoardCommands(TKnowledgeChanges& AChanges) : FChanges(AChanges) {}
  TBoardCommands(const TBoardCommands&) = delete;
  TBoardCommands& operator=(const TBoardCommands&) = delete;

  // Asks the agent for a board name (the add or modify dialog); false on
  // cancel. The name is filled in for modify.
  using TAskName = std::function<bool(std::string& AName)>;

  // The new board's identifier, 0 when refused, cancelled or not stored.
  // The new board comes with its sample folder and replies.
  std::int32_t Add(TWnd AOwner, const TAskName& AAskName);
  // True when the board was renamed.
  bool Modify(TWnd AOwner, std::int32_t ABoardID, const TAskName& AAskName);
  // True when the board is gone. AAsk false: no question (a Ctrl key held).
  bool Delete(TWnd AOwner, std::int32_t ABoardID, bool AAsk = true);

  // Stores the board order given by the buttons; nothing for an empty order.
  // False when the database refused it.
  bool SaveBoardOrder(const std::vector<std::int32_t>& AButtonBoardIDs);

 private:
  TKnowledgeChanges& FChanges;
};
