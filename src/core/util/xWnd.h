#pragma once
#include <cstdint>
#include <string>

#include "core/platform/zGeometry.h"

// Window helpers over the installed window system (TPlatform::Windows()).
class TxWnd {
 public:
  // Last valid window on the parent chain; the handle itself when it is no window.
  static TWnd GetRootWindow(TWnd AWnd);
  // The window's rectangle on the screen (the restored one while minimised);
  // (0,0,0,0) when unreadable.
  static TRect GetNormalWindowRect(TWnd AWnd);
  static std::string GetWindowCaption(TWnd AWnd);
  static std::string GetWindowClassName(TWnd AWnd);
  static std::uint32_t GetWindowLong_Style(TWnd AWnd);
  static std::uint32_t GetWindowLong_StyleEx(TWnd AWnd);
  // AParent stands on the parent chain of AWnd (AWnd itself excluded).
  static bool IsParentWindow(TWnd AWnd, TWnd AParent);
  // First top-level standard dialog ("#32770") with AOwner on its parent chain, or 0.
  static TWnd Get32770Handle(TWnd AOwner);
  static bool IsExist32770(TWnd AOwner) { return Get32770Handle(AOwner) != 0; }
  static bool IsExistChildWindow(TWnd AParentWindow, const std::string& AClassName, const std::string& ACaption);
  // File name (no folder) of the program that owns the window; "" when unknown.
  static std::string GetWindowProcessFileName(TWnd AWnd);
  static bool IsWindowCloaked(TWnd AWnd);
};
