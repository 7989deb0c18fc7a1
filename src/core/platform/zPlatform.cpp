/*
 * Holds the process-wide pointers to the five platform services and hands them out as references.
 * A setter has to run before the matching getter is used, otherwise the getter throws
 * std::logic_error.
 */
#include "core/platform/zPlatform.h"

#include <stdexcept>
#include <string>

namespace {

// Plain pointers that are not deleted here: the installer keeps ownership and must keep each
// service alive while it is in use.
TWindowSystem* GWindows = nullptr;
TKeyboard* GKeyboard = nullptr;
TClipboard* GClipboard = nullptr;
TSystemServices* GSystem = nullptr;
TUserDialogs* GDialogs = nullptr;

// Checked at each access, so setting a service to nullptr makes its getter throw again.
template <class T>
T& Installed(T* AService, const char* AName) {
  if (AService == nullptr) throw std::logic_error(std::string("no ") + AName + " installed");
  return *AService;
}

}  // namespace

TWindowSystem& TPlatform::Windows() { return Installed(GWindows, "window system"); }
TKeyboard& TPlatform::Keyboard() { return Installed(GKeyboard, "keyboard"); }
TClipboard& TPlatform::Clipboard() { return Installed(GClipboard, "clipboard"); }
TSystemServices& TPlatform::System() { return Installed(GSystem, "system services"); }
TUserDialogs& TPlatform::Dialogs() { return Installed(GDialogs, "user dialogs"); }

void TPlatform::SetWindowSystem(TWindowSystem* AWindows) { GWindows = AWindows; }
void TPlatform::SetKeyboard(TKeyboard* AKeyboard) { GKeyboard = AKeyboard; }
void TPlatform::SetClipboard(TClipboard* AClipboard) { GClipboard = AClipboard; }
void TPlatform::SetSystem(TSystemServices* ASystem) { GSystem = ASystem; }
void TPlatform::SetUserDialogs(TUserDialogs* ADialogs) { GDialogs = ADialogs; }
