#include "support/DesktopFixture.h"

#include "detection/Unit_DetectionGlobals.h"
#include "platform/zPlatform.h"
#include "settings/Unit_SettingField.h"

namespace {
void ResetProcessState() {
  ChatWindowParams = TForegroundWindowParams{};
  CurrentChatAssistant = nullptr;
  SetActiveSetting(nullptr);
}
}  // namespace

TDesktopFixture::TDesktopFixture() {
  ResetProcessState();
  TPlatform::SetWindowSystem(&Desktop);
  SetActiveSetting(&Setting);
}

TDesktopFixture::~TDesktopFixture() {
  TPlatform::SetWindowSystem(nullptr);
  ResetProcessState();
}
