#include "platform/zPlatform.h"

#include <stdexcept>

namespace {
TWindowSystem* GWindows = nullptr;
TUserDialogs* GDialogs = nullptr;
}

TWindowSystem& TPlatform::Windows() {
  if (GWindows == nullptr) throw std::logic_error("no window system installed");
  return *GWindows;
}

void TPlatform::SetWindowSystem(TWindowSystem* AWindows) { GWindows = AWindows; }

TUserDialogs& TPlatform::Dialogs() {
  if (GDialogs == nullptr) throw std::logic_error("no user dialogs installed");
  return *GDialogs;
}

void TPlatform::SetUserDialogs(TUserDialogs* ADialogs) { GDialogs = ADialogs; }
