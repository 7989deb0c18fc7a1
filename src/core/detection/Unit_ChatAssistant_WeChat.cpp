#include "detection/Unit_ChatAssistant_WeChat.h"

#include "detection/Unit_DetectionGlobals.h"
#include "platform/zPlatform.h"
#include "platform/zWindowSystem.h"

void TChatAssistant_WeChat::FocusInputBox() {
  TWindowSystem& Ws = TPlatform::Windows();
  const TWnd Chat = ChatWindowParams.CurrentWnd;
  if (!Ws.IsWindow(Chat)) return;
  // Measured from the restored outer rectangle, applied to client coordinates.
  Ws.ClickClientPoint(Chat, {ChatWindowParams.Width() - 100, ChatWindowParams.Height() - 40});
}
