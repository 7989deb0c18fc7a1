#pragma once
#include "core/platform/zKeyboard.h"

// Synthetic keys through keybd_event: virtual-key codes are already Win32's.
class TKeyboard_Win32 : public TKeyboard {
 public:
  void KeyEvent(std::uint8_t AVirtualKey, bool AKeyUp, bool AExtended) override;
};
