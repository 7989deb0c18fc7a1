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
  TPlatform::SetKeyboard(&Desktop);
  TPlatform::SetClipboard(&Desktop);
  TPlatform::SetSystem(&Desktop);
  SetActiveSetting(&Setting);
}

TDesktopFixture::~TDesktopFixture() {
  TPlatform::SetWindowSystem(nullptr);
  TPlatform::SetKeyboard(nullptr);
  TPlatform::SetClipboard(nullptr);
  TPlatform::SetSystem(nullptr);
  ResetProcessState();
}
