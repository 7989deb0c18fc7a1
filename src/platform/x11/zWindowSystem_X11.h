#pragma once
#include <memory>

#include "core/platform/zWindowSystem.h"

namespace x11 {
class TX11Connection;
}

// The window system over Xlib and the EWMH properties. The notions the core
// borrows from Win32 map to X11 like this:
//
//   foreground window   _NET_ACTIVE_WINDOW; without a window manager, the input
//                       focus walked up to the window carrying WM_STATE (or to
//                       the top-level window), or the window under the pointer
//   parent              WM_TRANSIENT_FOR of a top-level window; the X parent of
//                       a window inside another program's top-level window
//   class name          the class part of WM_CLASS ("WeChat" of "wechat"/"WeChat")
//   window text         _NET_WM_NAME (UTF-8), else WM_NAME
//   minimised           _NET_WM_STATE_HIDDEN, or WM_STATE Iconic
//   visible             mapped (viewable), or minimised (as WS_VISIBLE stays set)
//   style word          WS_VISIBLE visible, WS_MINIMIZE minimised, WS_MAXIMIZE
//                       both _NET_WM_STATE_MAXIMIZED_*, WS_CHILD not top-level,
//                       WS_POPUP override-redirect (menus, tool tips),
//                       WS_CAPTION a top-level window the manager frames
//   extended style      WS_EX_DLGMODALFRAME dialog type, WS_EX_TOPMOST
//                       _NET_WM_STATE_ABOVE, WS_EX_TOOLWINDOW utility, menu and
//                       tool-bar types or _NET_WM_STATE_SKIP_TASKBAR,
//                       WS_EX_APPWINDOW a normal top-level window
//   screen rectangle    the window's origin on the root plus _NET_FRAME_EXTENTS;
//                       X keeps a minimised window's geometry, so that is also
//                       the rectangle it is restored to
//   dialog class        "#32770": a mapped top-level window of the dialog type
//                       or with WM_TRANSIENT_FOR (the message boxes and file
//                       dialogs of every toolkit)
//   activation          a _NET_ACTIVE_WINDOW request with source 2 (a pager's),
//                       waited for; without a window manager, raise and focus
//   click               XTest: the pointer goes there, clicks and comes back
//   process image       /proc/<_NET_WM_PID>/exe, when WM_CLIENT_MACHINE is this
//                       machine and the link is ours to read; else ""
//   cloaked             never (no compositor hides mapped windows that way)
class TWindowSystem_X11 : public TWindowSystem {
 public:
  // How long activation may take to show in _NET_ACTIVE_WINDOW.
  static constexpr int ActivateWaitMs = 500;
  // Answered as the class name of the standard dialogs.
  static constexpr const char* DialogClassName = "#32770";

  explicit TWindowSystem_X11(x11::TX11Connection& AConnection);
  ~TWindowSystem_X11() override;

  TWnd GetForegroundWindow() override;
  TWnd GetParent(TWnd AWnd) override;
  bool IsWindow(TWnd AWnd) override;
  bool IsIconic(TWnd AWnd) override;
  bool IsWindowVisible(TWnd AWnd) override;
  std::string GetClassName(TWnd AWnd) override;
  std::string GetWindowText(TWnd AWnd) override;
  std::uint32_t GetStyle(TWnd AWnd) override;
  std::uint32_t GetStyleEx(TWnd AWnd) override;
  std::optional<TRect> GetScreenRect(TWnd AWnd) override;
  TPoint ClientToScreen(TWnd AWnd, TPoint APoint) override;
  TWnd FindChildWindow(TWnd AParent, const std::string& AClassName, const std::string& AText) override;
  std::vector<TWnd> FindTopLevelWindows(const std::string& AClassName) override;
  std::string GetProcessImageName(TWnd AWnd) override;
  bool IsCloaked(TWnd) override { return false; }
  void SetForegroundWindow(TWnd AWnd) override;
  void ClickClientPoint(TWnd AWnd, TPoint APoint) override;
  // Only under a window manager: without one the foreground is the input
  // focus, which sends no event to a client that does not hold it.
  bool ReportsChanges() override;
  void SetChangeHandler(std::function<void()> AOnChange) override;
  void WatchWindows(const std::vector<TWnd>& AWnds) override;

  // The instance part of WM_CLASS ("wechat").
  std::string GetInstanceName(TWnd AWnd);
  // Round trips to the server since creation (for the idle benchmark).
  std::uint64_t RoundTrips() const;

 private:
  struct TImpl;
  std::unique_ptr<TImpl> FImpl;
};
