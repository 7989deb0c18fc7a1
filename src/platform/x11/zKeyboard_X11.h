#pragma once
#include <cstdint>
#include <vector>

#include "core/platform/zKeyboard.h"

namespace x11 {
class TX11Connection;
}

// Key strokes through XTest only (sent events are dropped by Qt, GTK 4 and
// Chromium programs). Win32 virtual keys become keysyms, found on whatever
// group of the agent's layout carries them. Before the first key of a
// stroke, we wait (bounded) for the agent to let go of Ctrl, Alt, Shift and
// Super; every key we pressed goes up again in reverse order.
class TKeyboard_X11 : public TKeyboard {
 public:
  // How long we wait for the agent's modifiers to go up.
  static constexpr int ModifierWaitMs = 2000;
  // Gap between two key events, as other typing tools leave.
  static constexpr int KeyGapMs = 12;

  explicit TKeyboard_X11(x11::TX11Connection& AConnection);
  ~TKeyboard_X11() override;

  void KeyEvent(std::uint8_t AVirtualKey, bool AKeyUp, bool AExtended) override;

  // Lets go of every key we still hold, last pressed first.
  void ReleaseAll();
  // True while the agent (or anyone) holds Ctrl, Alt, Shift or Super.
  bool ModifierHeld();
  // The keysym of a virtual key, 0 for one we do not press.
  static unsigned long KeysymOf(std::uint8_t AVirtualKey);

 private:
  unsigned KeycodeOf(unsigned long AKeysym);
  void Press(unsigned AKeycode, bool ADown);

  x11::TX11Connection& FConnection;
  std::vector<unsigned> FPressed;  // keycodes, in the order pressed
};
