#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/platform/zGeometry.h"

// Style bits the rules and the snapshot need to name (Win32 values).
namespace WindowStyle {
inline constexpr std::uint32_t Child = 0x40000000u;     // WS_CHILD
inline constexpr std::uint32_t Maximize = 0x01000000u;  // WS_MAXIMIZE
inline constexpr std::uint32_t Disabled = 0x08000000u;  // WS_DISABLED
inline constexpr std::uint32_t Visible = 0x10000000u;   // WS_VISIBLE
// Extended style word.
inline constexpr std::uint32_t ToolWindowEx = 0x00000080u;  // WS_EX_TOOLWINDOW
}  // namespace WindowStyle

// The window system as the core sees it. Implemented by the Win32 and X11
// backends and by the scripted test desktop. Strings are UTF-8.
class TWindowSystem {
 public:
  virtual ~TWindowSystem() = default;

  virtual TWnd GetForegroundWindow() = 0;
  // Parent of a child window, owner of an owned top-level window, else 0.
  virtual TWnd GetParent(TWnd AWnd) = 0;
  virtual bool IsWindow(TWnd AWnd) = 0;
  virtual bool IsIconic(TWnd AWnd) = 0;
  virtual bool IsWindowVisible(TWnd AWnd) = 0;
  // At most 127 characters, as read into a 128-character buffer.
  virtual std::string GetClassName(TWnd AWnd) = 0;
  // Bounded wait: a window that does not answer in time gives "".
  virtual std::string GetWindowText(TWnd AWnd) = 0;
  virtual std::uint32_t GetStyle(TWnd AWnd) = 0;
  virtual std::uint32_t GetStyleEx(TWnd AWnd) = 0;
  // The window's outer rectangle (frame included) in screen coordinates,
  // where it really stands, maximised or snapped too; while it is minimised,
  // the rectangle it will be restored to. Empty when it cannot be read.
  virtual std::optional<TRect> GetScreenRect(TWnd AWnd) = 0;
  // Maps a point from the client area of AWnd to the screen; unchanged for 0.
  virtual TPoint ClientToScreen(TWnd AWnd, TPoint APoint) = 0;
  // A direct child of AParent with exactly this class and text, or 0.
  virtual TWnd FindChildWindow(TWnd AParent, const std::string& AClassName, const std::string& AText) = 0;
  // All top-level windows of a class, in z-order.
  virtual std::vector<TWnd> FindTopLevelWindows(const std::string& AClassName) = 0;
  // Full path of the program file of the process that owns the window; ""
  // when it cannot be read (gone, another user's, another machine's).
  virtual std::string GetProcessImageName(TWnd AWnd) = 0;
  // Shown as visible but kept off the screen by the compositor (a window of
  // another virtual desktop, a suspended app's window).
  virtual bool IsCloaked(TWnd AWnd) = 0;

  // Brings a top-level window to the foreground.
  virtual void SetForegroundWindow(TWnd AWnd) = 0;
  // A synchronous left click at a point of the window's client area.
  virtual void ClickClientPoint(TWnd AWnd, TPoint APoint) = 0;

  // Change reports, so that the detection runs when something happened
  // instead of polling. True while the backend reports every change the
  // detection reads: another foreground window, and the watched windows
  // moved, resized, minimised, restored, renamed, hidden or gone.
  virtual bool ReportsChanges() { return false; }
  // AOnChange runs on the thread that serves the backend's events, after
  // any such change (also when ReportsChanges() itself may have flipped).
  virtual void SetChangeHandler(std::function<void()> AOnChange) { (void)AOnChange; }
  // The windows whose changes matter now; replaces the previous set.
  virtual void WatchWindows(const std::vector<TWnd>& AWnds) { (void)AWnds; }
};
