#pragma once
#include <memory>

class TClipboard_Win32;
class TKeyboard_Win32;
class TSystemServices_Win32;
class TUserDialogs_Win32;
class TWindowSystem_Win32;

// Owns the Win32 services and installs them into TPlatform for its
// lifetime. Create it on the user-interface thread.
class TWin32Platform {
 public:
  TWin32Platform();
  ~TWin32Platform();
  TWin32Platform(const TWin32Platform&) = delete;
  TWin32Platform& operator=(const TWin32Platform&) = delete;

  TWindowSystem_Win32& Windows() { return *FWindows; }
  TKeyboard_Win32& Keyboard() { return *FKeyboard; }
  TClipboard_Win32& Clipboard() { return *FClipboard; }
  TSystemServices_Win32& System() { return *FSystem; }
  TUserDialogs_Win32& Dialogs() { return *FDialogs; }

 private:
  std::unique_ptr<TWindowSystem_Win32> FWindows;
  std::unique_ptr<TKeyboard_Win32> FKeyboard;
  std::unique_ptr<TClipboard_Win32> FClipboard;
  std::unique_ptr<TSystemServices_Win32> FSystem;
  std::unique_ptr<TUserDialogs_Win32> FDialogs;
};
