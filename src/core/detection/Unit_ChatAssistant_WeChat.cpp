#include "core/detection/Unit_ChatAssistant_WeChat.h"

#include "core/detection/Unit_DetectionGlobals.h"
#include "core/platform/zPlatform.h"
#include "core/platform/zWindowSystem.h"

void TChatAssistant_WeChat::FocusInputBox() {
  TWindowSystem& Ws = TPlatform::Windows();
  const TWnd Chat = ChatWindowParams.CurrentWnd;
  if (!Ws.IsWindow(Chat)) return;
  // Measured from the restored outer rectangle, applied to client coordinates.
  Ws.ClickClientPoint(Chat, {ChatWindowParams.Width() - 100, ChatWindowParams.Height() - 40});
}
