/*
 * Fills a snapshot of one window, its parent and its root from the window system in a single pass.
 * The parent and root handles are found first, because the later reads of class, caption and
 * styles use them.
 */
#include "core/detection/Unit_ForegroundWindowParams.h"

#include "core/platform/zPlatform.h"
#include "core/platform/zWindowSystem.h"
#include "core/util/xWnd.h"

bool TForegroundWindowParams::Init_By(TWnd AWnd) {
  TWindowSystem& Ws = TPlatform::Windows();
  CurrentWnd = AWnd;
  ParentWnd = AWnd != 0 ? Ws.GetParent(AWnd) : 0;
  RootWnd = TxWnd::GetRootWindow(AWnd);
  IsIcon = AWnd != 0 && Ws.IsIconic(AWnd);

  CurrentClassName = TxWnd::GetWindowClassName(AWnd);
  CurrentCaption = TxWnd::GetWindowCaption(AWnd);
  CurrentStyle = TxWnd::GetWindowLong_Style(AWnd);
  CurrentStyleEx = TxWnd::GetWindowLong_StyleEx(AWnd);
  CurrentRect = TxWnd::GetNormalWindowRect(AWnd);

  ParentClassName = TxWnd::GetWindowClassName(ParentWnd);
  ParentCaption = TxWnd::GetWindowCaption(ParentWnd);
  ParentStyle = TxWnd::GetWindowLong_Style(ParentWnd);
  ParentStyleEx = TxWnd::GetWindowLong_StyleEx(ParentWnd);

  RootClassName = TxWnd::GetWindowClassName(RootWnd);
  RootCaption = TxWnd::GetWindowCaption(RootWnd);
  RootStyle = TxWnd::GetWindowLong_Style(RootWnd);
  RootStyleEx = TxWnd::GetWindowLong_StyleEx(RootWnd);
  return true;
}

void TForegroundWindowParams::Clear() {
  // Only these two fields are reset, so a cleared snapshot need not compare equal to a newly
  // constructed one.
  CurrentWnd = 0;
  CurrentRect = {};
}
