#pragma once
#include <cstdint>
#include <string>

// The key pressed after pasting into a chat; stored as its ordinal.
enum class TMessageKey : std::int32_t {
  mkDefault = 0,  // Alt+S
  mkEnter = 1,
  mkCtrlEnter = 2,
  mkAltS = 3,
  mkNone = 4,  // no key
};

// Text the settings window shows for a send key; empty for mkNone and any
// value outside the enumeration.
std::string MessageKeyDisplayText(TMessageKey AKey);

// Presses the keystroke of AKey; mkNone and unknown values press nothing.
void SendMessageKey(TMessageKey AKey);
