#include "platform/win32/zUserDialogs_Win32.h"

// <windows.h> first: the other Win32 headers build on it.
#include <windows.h>

#include <shellapi.h>

#include "platform/win32/zWin32Util.h"

#undef MessageBox

int TUserDialogs_Win32::MessageBox(TWnd AOwner, const std::string& AText, const std::string& ACaption,
                                   std::uint32_t AFlags) {
  // Without an owner the box belongs to this program's active window.
  HWND Owner = AOwner != 0 ? reinterpret_cast<HWND>(AOwner) : GetActiveWindow();
  return MessageBoxW(Owner, win32::Widen(AText).c_str(), win32::Widen(ACaption).c_str(), AFlags);
}

void TUserDialogs_Win32::OpenRegionalSettings() {
  // The administrative page holds the language for non-Unicode programs.
  ShellExecuteW(nullptr, L"open", L"control.exe", L"intl.cpl,,/p:administrative", nullptr, SW_SHOWNORMAL);
}
