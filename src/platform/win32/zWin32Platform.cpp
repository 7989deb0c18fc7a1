/*
 * Creates the five Win32 services, lends them to TPlatform and takes them back at the end.
 */
#include "platform/win32/zWin32Platform.h"

#include "core/platform/zPlatform.h"
#include "platform/win32/zClipboard_Win32.h"
#include "platform/win32/zKeyboard_Win32.h"
#include "platform/win32/zSystemServices_Win32.h"
#include "platform/win32/zUserDialogs_Win32.h"
#include "platform/win32/zWindowSystem_Win32.h"

TWin32Platform::TWin32Platform()
    : FWindows(std::make_unique<TWindowSystem_Win32>()),
      FKeyboard(std::make_unique<TKeyboard_Win32>()),
      FClipboard(std::make_unique<TClipboard_Win32>()),
      FSystem(std::make_unique<TSystemServices_Win32>()),
      FDialogs(std::make_unique<TUserDialogs_Win32>()) {
  // TPlatform gets plain pointers; ownership stays with the members, all of which exist by now.
  TPlatform::SetWindowSystem(FWindows.get());
  TPlatform::SetKeyboard(FKeyboard.get());
  TPlatform::SetClipboard(FClipboard.get());
  TPlatform::SetSystem(FSystem.get());
  TPlatform::SetUserDialogs(FDialogs.get());
}

TWin32Platform::~TWin32Platform() {
  // This body runs before the members are destroyed, so TPlatform is not left pointing at a dead
  // service.
  TPlatform::SetWindowSystem(nullptr);
  TPlatform::SetKeyboard(nullptr);
  TPlatform::SetClipboard(nullptr);
  TPlatform::SetSystem(nullptr);
  TPlatform::SetUserDialogs(nullptr);
}
