#include "platform/zPlatform.h"

#include <stdexcept>

namespace {
TWindowSystem* GWindows = nullptr;
}

TWindowSystem& TPlatform::Windows() {
  if (GWindows == nullptr) throw std::logic_error("no window system installed");
  return *GWindows;
}

void TPlatform::SetWindowSystem(TWindowSystem* AWindows) { GWindows = AWindows; }
