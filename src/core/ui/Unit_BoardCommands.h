#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/zGeometry.h"

// The board commands of the panel without its buttons: every refusal and
// every database write, with the agent told of each failure. The list, the
// database and what the caller shows stay in step: nothing is changed in
// memory when the database refused the change.
class TBoardCommands {
 public:
  static constexpr int MaxBoardCount = 10;

  // Asks the agent for a board name (the add or modify dialog); false on
  // cancel. The name is filled in for modify.
  using TAskName = std::function<bool(std::string& AName)>;

  // The new board's identifier, 0 when refused, cancelled or not stored.
  static std::int32_t Add(TWnd AOwner, const TAskName& AAskName);
  // True when the board was renamed.
  static bool Modify(TWnd AOwner, std::int32_t ABoardID, const TAskName& AAskName);
  // True when the board is gone. AReleaseBoard runs after the agent agreed
  // and before anything is deleted (the panel frees the board's tree).
  static bool Delete(TWnd AOwner, std::int32_t ABoardID, const std::function<void()>& AReleaseBoard);

  // Stores the board order given by the buttons; nothing for an empty order.
  // False when the database refused it.
  static bool SaveBoardOrder(const std::vector<std::int32_t>& AButtonBoardIDs);
};
