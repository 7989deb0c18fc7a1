#pragma once
// Private to the X11 backend: includes Xlib. Xlib's macros (None, Bool,
// Status, True, False) must not leak into headers the core reads.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace x11 {

using TClock = std::chrono::steady_clock;

// A property as the server holds it: its type, its format (8, 16 or 32) and
// its items. Format-32 items are longs on the client side, as Xlib gives them.
struct TProperty {
  Atom Type = 0;
  int Format = 0;
  std::vector<unsigned char> Bytes;  // format 8
  std::vector<unsigned long> Longs;  // format 32
  bool Exists() const { return Type != 0; }
};

// Our own connection to the X server: the backend's services share it. Events
// go to the handlers in the order they were added; a handler returns true when
// the event was its own. Use it from one thread only.
class TX11Connection {
 public:
  using THandler = std::function<bool(XEvent&)>;

  // nullptr when the display cannot be opened.
  static std::unique_ptr<TX11Connection> Open();
  ~TX11Connection();
  TX11Connection(const TX11Connection&) = delete;
  TX11Connection& operator=(const TX11Connection&) = delete;

  Display* Dpy() const { return FDpy; }
  Window Root() const { return FRoot; }
  int Fd() const { return ConnectionNumber(FDpy); }

  Atom A(const char* AName);
  std::string AtomName(Atom AAtom);

  void AddHandler(THandler AHandler) { FHandlers.push_back(std::move(AHandler)); }
  // Handles whatever events are queued or readable now; never blocks.
  void DispatchPending();
  // Serves events until APredicate holds or the time is up (true when it held).
  // With ARunExtra the program's own loop runs too: a wait on another program
  // may be a wait on our own GUI (it may own the clipboard).
  bool WaitUntil(TClock::time_point ADeadline, const std::function<bool()>& APredicate, bool ARunExtra = false);
  void SetExtra(std::function<void()> AExtra) { FExtra = std::move(AExtra); }
  // Serves events for the whole pause, and lets AExtra run between them.
  void Pause(int AMilliseconds, const std::function<void()>& AExtra);

  // Property reads. Bounded by AMaxBytes; a missing window or property gives
  // a property without a type.
  TProperty GetProperty(Window AWnd, Atom AProperty, long AMaxBytes = 1 << 20, bool ADelete = false);
  std::optional<unsigned long> GetCardinal(Window AWnd, Atom AProperty);
  std::optional<Window> GetWindowProperty(Window AWnd, Atom AProperty);
  std::vector<Atom> GetAtoms(Window AWnd, Atom AProperty);

  // A server timestamp, taken from a property change on AWnd (which must
  // select PropertyChangeMask).
  Time ServerTime(Window AWnd);

  // The window manager's check window, or 0 when none runs (EWMH).
  Window WindowManager();

  // Requests that waited for the server's answer (for the idle benchmark).
  std::uint64_t RoundTrips() const { return FRoundTrips; }
  void CountRoundTrip() { ++FRoundTrips; }

 private:
  explicit TX11Connection(Display* ADpy);
  Display* FDpy = nullptr;
  Window FRoot = 0;
  std::map<std::string, Atom> FAtoms;
  std::vector<THandler> FHandlers;
  std::uint64_t FRoundTrips = 0;
  std::function<void()> FExtra;
};

// Counts the X errors of our connections from construction on. Errors of
// requests with a reply arrive before the call returns; for others, sync.
class TErrorTrap {
 public:
  explicit TErrorTrap(Display* ADpy);
  bool Failed() const;
  // Waits for the server, so that every error so far has arrived.
  bool SyncFailed();

 private:
  Display* FDpy;
  std::uint64_t FStart;
  unsigned long FSerial;
};

// Installs our error handler once; errors of other displays in the process
// go to the handler that was there before.
void InstallErrorHandler();
void RegisterOwnDisplay(Display* ADpy, bool AOwn);

// Text of a name property: UTF-8 as it is, STRING (Latin-1) converted,
// COMPOUND_TEXT through Xlib.
// ISO 8859-1 bytes (STRING) as UTF-8.
std::string Latin1ToUtf8(const std::string& ABytes);
std::string PropertyText(Display* ADpy, const TProperty& AProperty, Atom AUtf8String);

// Our unmapped helper window, destroyed with the holder.
class TOwnWindow {
 public:
  TOwnWindow(Display* ADpy, Window ARoot, long AEventMask);
  ~TOwnWindow();
  TOwnWindow(const TOwnWindow&) = delete;
  TOwnWindow& operator=(const TOwnWindow&) = delete;
  Window Get() const { return FWnd; }

 private:
  Display* FDpy;
  Window FWnd;
};

}  // namespace x11
