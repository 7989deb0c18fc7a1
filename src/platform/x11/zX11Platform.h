#pragma once
#include <functional>
#include <memory>

class TClipboard_X11;
class TKeyboard_X11;
class TSystemServices_X11;
class TWindowSystem_X11;
namespace x11 {
class TX11Connection;
}

// Owns our connection to the X server and the X11 services, and installs
// them into TPlatform for its lifetime (the user dialogs come from the GUI).
// Use it from the user-interface thread only.
class TX11Platform {
 public:
  // nullptr when the display cannot be opened.
  static std::unique_ptr<TX11Platform> Open();
  ~TX11Platform();
  TX11Platform(const TX11Platform&) = delete;
  TX11Platform& operator=(const TX11Platform&) = delete;

  // The connection's file descriptor, readable when events arrive.
  int EventFd() const;
  // Handles the pending events (the clipboard we own is served here) without
  // blocking; also lets go of any key a broken send left pressed.
  void DispatchEvents();
  // Runs beside our own event serving while the core pauses between the
  // steps of a send, so that the program's windows stay painted, and while
  // we wait for the clipboard's owner, which may be the program itself.
  void SetExtraMessageProcessing(std::function<void()> AProcessing);

  // The desktop session is Wayland: other programs' windows are out of reach
  // unless they run under XWayland.
  static bool IsWaylandSession();

  TWindowSystem_X11& Windows() { return *FWindows; }
  TKeyboard_X11& Keyboard() { return *FKeyboard; }
  TClipboard_X11& Clipboard() { return *FClipboard; }
  TSystemServices_X11& System() { return *FSystem; }

 private:
  explicit TX11Platform(std::unique_ptr<x11::TX11Connection> AConnection);

  std::unique_ptr<x11::TX11Connection> FConnection;
  std::unique_ptr<TWindowSystem_X11> FWindows;
  std::unique_ptr<TKeyboard_X11> FKeyboard;
  std::unique_ptr<TClipboard_X11> FClipboard;
  std::unique_ptr<TSystemServices_X11> FSystem;
  // Depth of the program's own pumping inside a pause of the core.
  int FPumpDepth = 0;
};
