/*
 * Gives a test its process-wide state and takes it away again. The constructor resets before it
 * installs, because the reset also clears the active setting; the destructor clears the platform
 * pointers while Desktop and Setting still exist.
 */
#include "support/DesktopFixture.h"

#include "core/detection/Unit_DetectionGlobals.h"
#include "core/platform/zPlatform.h"
#include "core/settings/Unit_SettingField.h"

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
