/*
 * Runs this program's own connection to the X server: it keeps X errors on it from ending the
 * process, serves events, waits with a deadline, reads properties as typed data and turns property
 * text into UTF-8. Opening a connection installs one process-wide error handler and registers the
 * display; error traps then compare the counters that handler updates with the values they took at
 * their start. Both waiting loops empty the event queue before they sleep on the descriptor,
 * because events Xlib has already read no longer make it readable. Property reads go through one
 * function, which the narrower getters build on.
 */
#include "platform/x11/zX11Util.h"

#include <poll.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <set>

namespace x11 {

namespace {

// Guards GOwnDisplays only; the two counters are atomic, so a trap reads them without the lock.
std::mutex GErrorMutex;
std::set<Display*> GOwnDisplays;
std::atomic<std::uint64_t> GErrorCount{0};
std::atomic<unsigned long> GLastErrorSerial{0};
XErrorHandler GPreviousHandler = nullptr;

int OnXError(Display* ADpy, XErrorEvent* AEvent) {
  {
    std::lock_guard Lock(GErrorMutex);
    if (GOwnDisplays.count(ADpy) != 0) {
      // A window that vanished between two of our calls is an ordinary event
      // on a desktop, not a reason to end the program.
      GLastErrorSerial = AEvent->serial;
      // Raised after the serial is stored: Failed() reads the count first, so once it sees the new
      // count it also sees a serial at least as recent.
      ++GErrorCount;
      return 0;
    }
  }
  // Errors of foreign displays, such as a GUI toolkit's, go to the handler that was there before.
  // The inner block has released the mutex by now, so that handler runs without it.
  return GPreviousHandler != nullptr ? GPreviousHandler(ADpy, AEvent) : 0;
}

// Longest wait inside one poll, so that the extra work of a pause runs often
// enough to keep the GUI painted.
constexpr auto PauseSlice = std::chrono::milliseconds(10);

// Waits for input on AFd until ADeadline or one slice has passed. To the
// microsecond: a wait rounded to whole milliseconds overshoots each of the
// short pauses of a send by up to one, and a send has a dozen of them.
void WaitForInput(int AFd, TClock::time_point ADeadline) {
  const auto Left = std::min<TClock::duration>(ADeadline - TClock::now(), PauseSlice);
  if (Left <= TClock::duration::zero()) return;
  const auto Nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(Left).count();
  // With 2.5 ms left this is 0 s and 2500000 ns; with a second left, the slice caps it at 10000000
  // ns.
  const timespec Timeout{static_cast<time_t>(Nanoseconds / 1000000000), static_cast<long>(Nanoseconds % 1000000000)};
  pollfd P{AFd, POLLIN, 0};
  ppoll(&P, 1, &Timeout, nullptr);
}

}  // namespace

void InstallErrorHandler() {
  static std::once_flag Once;
  // Once only: a second installation would get OnXError back as the previous handler, which would
  // then call itself without end for a foreign display.
  std::call_once(Once, [] { GPreviousHandler = XSetErrorHandler(OnXError); });
}

void RegisterOwnDisplay(Display* ADpy, bool AOwn) {
  std::lock_guard Lock(GErrorMutex);
  if (AOwn)
    GOwnDisplays.insert(ADpy);
  else
    GOwnDisplays.erase(ADpy);
}

// NextRequest is the serial the next request will carry, so errors from there on belong to this
// trap.
TErrorTrap::TErrorTrap(Display* ADpy) : FDpy(ADpy), FStart(GErrorCount.load()), FSerial(NextRequest(ADpy)) {}

// An error of a request sent before the trap (a late answer to an earlier
// call) does not count.
bool TErrorTrap::Failed() const { return GErrorCount.load() != FStart && GLastErrorSerial.load() >= FSerial; }

// Needed after requests that have no reply: their errors arrive only once the server has worked
// through them. After a call that waits for its reply, Failed() is enough.
bool TErrorTrap::SyncFailed() {
  XSync(FDpy, False);
  return Failed();
}

std::unique_ptr<TX11Connection> TX11Connection::Open() {
  InstallErrorHandler();
  Display* Dpy = XOpenDisplay(nullptr);
  if (Dpy == nullptr) return nullptr;
  return std::unique_ptr<TX11Connection>(new TX11Connection(Dpy));
}

TX11Connection::TX11Connection(Display* ADpy) : FDpy(ADpy), FRoot(DefaultRootWindow(ADpy)) {
  RegisterOwnDisplay(FDpy, true);
}

TX11Connection::~TX11Connection() {
  // Closing still flushes requests and can bring in late errors, so the display stays registered
  // until it is done.
  XCloseDisplay(FDpy);
  RegisterOwnDisplay(FDpy, false);
}

Atom TX11Connection::A(const char* AName) {
  auto It = FAtoms.find(AName);
  if (It != FAtoms.end()) return It->second;
  // False creates the atom if the server lacks it. This costs a round trip, which the cache saves
  // from the second use on.
  const Atom Value = XInternAtom(FDpy, AName, False);
  FAtoms.emplace(AName, Value);
  return Value;
}

std::string TX11Connection::AtomName(Atom AAtom) {
  if (AAtom == 0) return {};
  for (const auto& [Name, Value] : FAtoms)
    if (Value == AAtom) return Name;
  TErrorTrap Trap(FDpy);
  char* Name = XGetAtomName(FDpy, AAtom);
  if (Name == nullptr || Trap.Failed()) return {};
  std::string Result(Name);
  XFree(Name);
  FAtoms.emplace(Result, AAtom);
  return Result;
}

void TX11Connection::DispatchPending() {
  while (XPending(FDpy) > 0) {
    XEvent Event;
    XNextEvent(FDpy, &Event);
    for (auto& Handler : FHandlers)
      if (Handler(Event)) break;
  }
}

// The predicate is tested before the clock, so even a deadline already past gets one dispatch and
// one test.
bool TX11Connection::WaitUntil(TClock::time_point ADeadline, const std::function<bool()>& APredicate, bool ARunExtra) {
  for (;;) {
    DispatchPending();
    if (APredicate()) return true;
    if (ARunExtra && FExtra) {
      FExtra();
      DispatchPending();
      if (APredicate()) return true;
    }
    if (TClock::now() >= ADeadline) return false;
    WaitForInput(Fd(), ADeadline);
  }
}

// AExtra runs at least once, even for a pause of zero; negative lengths count as zero.
void TX11Connection::Pause(int AMilliseconds, const std::function<void()>& AExtra) {
  const auto Deadline = TClock::now() + std::chrono::milliseconds(std::max(AMilliseconds, 0));
  for (;;) {
    DispatchPending();
    if (AExtra) AExtra();
    if (TClock::now() >= Deadline) break;
    WaitForInput(Fd(), Deadline);
  }
  DispatchPending();
}

TProperty TX11Connection::GetProperty(Window AWnd, Atom AProperty, long AMaxBytes, bool ADelete) {
  TProperty Result;
  if (AWnd == 0) return Result;
  ++FRoundTrips;
  TErrorTrap Trap(FDpy);
  Atom Type = 0;
  int Format = 0;
  unsigned long Count = 0;
  unsigned long After = 0;
  unsigned char* Data = nullptr;
  // The length is in 32-bit units, rounded up: 4 bytes ask for 1 unit, 5 for 2. A longer value is
  // cut there, and the server then does not carry out ADelete.
  const int Got = XGetWindowProperty(FDpy, AWnd, AProperty, 0, (AMaxBytes + 3) / 4, ADelete ? True : False,
                                     AnyPropertyType, &Type, &Format, &Count, &After, &Data);
  // Type 0 means the window has no such property; an existing but empty one goes on and keeps its
  // type and format.
  if (Got != Success || Trap.Failed() || Type == 0) {
    if (Data != nullptr) XFree(Data);
    return Result;
  }
  Result.Type = Type;
  Result.Format = Format;
  if (Data != nullptr) {
    if (Format == 8) {
      Result.Bytes.assign(Data, Data + Count);
    } else if (Format == 16) {
      const auto* Shorts = reinterpret_cast<const short*>(Data);
      for (unsigned long i = 0; i < Count; ++i) Result.Longs.push_back(static_cast<unsigned short>(Shorts[i]));
    } else if (Format == 32) {
      // Xlib hands out format 32 items as longs, 8 bytes each on 64-bit Linux, so Count is in
      // longs and not in 4-byte units.
      const auto* Longs = reinterpret_cast<const unsigned long*>(Data);
      Result.Longs.assign(Longs, Longs + Count);
    }
    XFree(Data);
  }
  return Result;
}

std::optional<unsigned long> TX11Connection::GetCardinal(Window AWnd, Atom AProperty) {
  const TProperty P = GetProperty(AWnd, AProperty, 4);
  if (P.Format != 32 || P.Longs.empty()) return std::nullopt;
  return P.Longs.front();
}

std::optional<Window> TX11Connection::GetWindowProperty(Window AWnd, Atom AProperty) {
  const TProperty P = GetProperty(AWnd, AProperty, 4);
  if (P.Format != 32 || P.Longs.empty()) return std::nullopt;
  return static_cast<Window>(P.Longs.front());
}

std::vector<Atom> TX11Connection::GetAtoms(Window AWnd, Atom AProperty) {
  const TProperty P = GetProperty(AWnd, AProperty, 4096);
  if (P.Format != 32) return {};
  return std::vector<Atom>(P.Longs.begin(), P.Longs.end());
}

Time TX11Connection::ServerTime(Window AWnd) {
  const Atom Stamp = A("_QUILLET_TIMESTAMP");
  // Appending nothing leaves the value alone but still makes the server send a PropertyNotify.
  // AWnd must have PropertyChangeMask selected, or the loop runs its 500 ms and CurrentTime is
  // returned.
  XChangeProperty(FDpy, AWnd, Stamp, XA_STRING, 8, PropModeAppend, nullptr, 0);
  XFlush(FDpy);
  // The matching PropertyNotify carries the time; other events stay queued.
  XEvent Event;
  const auto Deadline = TClock::now() + std::chrono::milliseconds(500);
  while (TClock::now() < Deadline) {
    if (XCheckTypedWindowEvent(FDpy, AWnd, PropertyNotify, &Event)) {
      if (Event.xproperty.atom == Stamp) return Event.xproperty.time;
      // Someone else's property change on our window: hand it on.
      for (auto& Handler : FHandlers)
        if (Handler(Event)) break;
      continue;
    }
    pollfd P{Fd(), POLLIN, 0};
    poll(&P, 1, 5);
  }
  return CurrentTime;
}

Window TX11Connection::WindowManager() {
  const auto Check = GetWindowProperty(FRoot, A("_NET_SUPPORTING_WM_CHECK"));
  if (!Check || *Check == 0) return 0;
  // A stale property of a window manager that has gone points at nothing.
  const auto Self = GetWindowProperty(*Check, A("_NET_SUPPORTING_WM_CHECK"));
  // A live manager's check window names itself in the same property.
  return Self && *Self == *Check ? *Check : 0;
}

std::string Latin1ToUtf8(const std::string& ABytes) {
  std::string Out;
  for (unsigned char C : ABytes) {
    if (C < 0x80) {
      Out += static_cast<char>(C);
    } else {
      // For example 0xE9 (é) becomes 0xC3 0xA9: the top two bits go into the first byte, the low
      // six into the second.
      Out += static_cast<char>(0xC0 | (C >> 6));
      Out += static_cast<char>(0x80 | (C & 0x3F));
    }
  }
  return Out;
}

std::string PropertyText(Display* ADpy, const TProperty& AProperty, Atom AUtf8String) {
  if (AProperty.Format != 8 || AProperty.Bytes.empty()) return {};
  const std::string Raw(AProperty.Bytes.begin(), AProperty.Bytes.end());
  if (AProperty.Type == AUtf8String) return Raw;
  if (AProperty.Type == XA_STRING) return Latin1ToUtf8(Raw);
  // COMPOUND_TEXT and other encodings: Xlib converts them.
  XTextProperty Text{};
  Text.value = const_cast<unsigned char*>(AProperty.Bytes.data());
  Text.encoding = AProperty.Type;
  Text.format = 8;
  Text.nitems = AProperty.Bytes.size();
  char** List = nullptr;
  int Count = 0;
  std::string Out;
  // A positive result counts characters that could not be converted, and the text is still usable;
  // only negative values are failures.
  if (Xutf8TextPropertyToTextList(ADpy, &Text, &List, &Count) >= Success && List != nullptr) {
    for (int i = 0; i < Count; ++i) Out += List[i];
    XFreeStringList(List);
  }
  return Out;
}

TOwnWindow::TOwnWindow(Display* ADpy, Window ARoot, long AEventMask) : FDpy(ADpy) {
  XSetWindowAttributes Attributes{};
  Attributes.event_mask = AEventMask;
  Attributes.override_redirect = True;
  // An InputOnly window needs border 0 and depth 0, which CopyFromParent stands for here. It is
  // not mapped, and override-redirect keeps window managers from handling it.
  FWnd = XCreateWindow(ADpy, ARoot, -10, -10, 1, 1, 0, CopyFromParent, InputOnly, CopyFromParent,
                       CWEventMask | CWOverrideRedirect, &Attributes);
}

TOwnWindow::~TOwnWindow() {
  if (FWnd != 0) XDestroyWindow(FDpy, FWnd);
  // Sends the buffered destroy request now, so the display must still be open when this runs.
  XFlush(FDpy);
}

}  // namespace x11
