#include "platform/win32/zKeyboard_Win32.h"

#include "platform/win32/zWin32Util.h"

void TKeyboard_Win32::KeyEvent(std::uint8_t AVirtualKey, bool AKeyUp, bool AExtended) {
  DWORD Flags = 0;
  if (AExtended) Flags |= KEYEVENTF_EXTENDEDKEY;
  if (AKeyUp) Flags |= KEYEVENTF_KEYUP;
  // Scan code 0: the receiving side maps the virtual key itself.
  ::keybd_event(AVirtualKey, 0, Flags, 0);
}
