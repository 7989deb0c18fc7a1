#pragma once
#include <cstdint>

// The key pressed after pasting into a chat; each messenger's settings
// store it as its ordinal.
enum class TMessageKey : std::int32_t {
  mkDefault = 0,  // Alt+S
  mkEnter = 1,
  mkCtrlEnter = 2,
  mkAltS = 3,
  mkNone = 4,  // no key
  mkCtrlS = 5,  // chat windows the agent adds only
};
