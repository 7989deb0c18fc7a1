/*
 * Answers Win32-style questions about windows (foreground, parent, class, text, style bits,
 * rectangle) from X11 properties, attributes and the window tree, and also activates and clicks
 * windows. The public methods go through TImpl, which reads facts about a window on first use and
 * keeps them in a cache. Events arriving through the connection's handler only mark facts as
 * outdated, so an answer is as fresh as the last dispatch; GetForegroundWindow and
 * FindTopLevelWindows therefore dispatch pending events first. The same events drive the change
 * handler for the windows given to WatchWindows. Without a window manager, the input focus and the
 * children of the root stand in for the manager's root properties.
 */
#include "platform/x11/zWindowSystem_X11.h"

#include "platform/x11/zX11Util.h"

#include <X11/extensions/XTest.h>

#include <unistd.h>

#include <algorithm>
#include <climits>
#include <unordered_map>

using x11::TClock;
using x11::TErrorTrap;
using x11::TProperty;

namespace {

// Win32 style bits the mapping table above produces.
constexpr std::uint32_t WS_POPUP_ = 0x80000000u;
constexpr std::uint32_t WS_CHILD_ = 0x40000000u;
constexpr std::uint32_t WS_MINIMIZE_ = 0x20000000u;
constexpr std::uint32_t WS_VISIBLE_ = 0x10000000u;
constexpr std::uint32_t WS_MAXIMIZE_ = 0x01000000u;
// Two bits, so a test for a caption has to compare the whole masked value: either bit alone is not
// a caption.
constexpr std::uint32_t WS_CAPTION_ = 0x00C00000u;
constexpr std::uint32_t WS_EX_DLGMODALFRAME_ = 0x00000001u;
constexpr std::uint32_t WS_EX_TOPMOST_ = 0x00000008u;
constexpr std::uint32_t WS_EX_TOOLWINDOW_ = 0x00000080u;
constexpr std::uint32_t WS_EX_APPWINDOW_ = 0x00040000u;

// GetClassName applies this limit when it answers; the cached class name stays whole, so searches
// by class compare the full text.
constexpr std::size_t ClassNameMaxChars = 127;
constexpr std::size_t WindowTextMaxChars = 3999;
// More windows than this in the cache means we are following a busy desktop;
// start over rather than grow.
constexpr std::size_t MaxCachedWindows = 512;
// Depth at which a window manager's frame holds its client.
constexpr int MaxFrameDepth = 4;
// Gaps between the pointer's steps of a click.
constexpr int ClickStepMs = 15;

// StructureNotifyMask reports changes of the window itself, not of its children; moves of a root
// child also arrive through the root's own mask.
constexpr long WatchMask = PropertyChangeMask | StructureNotifyMask;

// At most AMaxChars UTF-8 characters.
std::string CutChars(const std::string& AText, std::size_t AMaxChars) {
  // Counts only bytes that start a character (continuation bytes are 10xxxxxx), so the cut never
  // falls inside one. "aéb" is 61 C3 A9 62: with a limit of 2 the third start is at index 3, and
  // the first three bytes, "aé", are returned.
  std::size_t Chars = 0;
  for (std::size_t i = 0; i < AText.size(); ++i) {
    if ((static_cast<unsigned char>(AText[i]) & 0xC0) != 0x80) {
      if (Chars == AMaxChars) return AText.substr(0, i);
      ++Chars;
    }
  }
  return AText;
}

bool SameAsciiText(const std::string& A, const std::string& B) {
  // The four-iterator form of std::equal also compares lengths, so a prefix does not match. Only A
  // to Z are folded; bytes of non-ASCII characters must be identical.
  return std::equal(A.begin(), A.end(), B.begin(), B.end(), [](char X, char Y) {
    auto Lower = [](char C) { return (C >= 'A' && C <= 'Z') ? static_cast<char>(C - 'A' + 'a') : C; };
    return Lower(X) == Lower(Y);
  });
}

bool Contains(const std::vector<Atom>& AList, Atom AAtom) {
  return std::find(AList.begin(), AList.end(), AAtom) != AList.end();
}

}  // namespace

// What we know of one window. Parts are read on first use and dropped when
// the events we selected on the window say they changed.
struct TWindowFacts {
  bool Exists = false;
  bool Watched = false;
  // The X tree and attributes.
  bool HaveTree = false;
  // Valid only while HaveTree is set. Under a window manager this is often a frame and not the
  // root.
  Window XParent = 0;
  bool HaveAttributes = false;
  bool OverrideRedirect = false;
  int MapState = IsUnmapped;
  // Properties.
  bool HaveProperties = false;
  // The second string of WM_CLASS; InstanceName is the first.
  std::string ClassName;
  std::string InstanceName;
  std::string Title;
  // nullopt when the window has no WM_STATE. Its mere presence marks a managed client, whatever
  // the value, and IsTopLevel and ClientOf rely on that.
  std::optional<long> WmState;
  Window TransientFor = 0;
  std::vector<Atom> NetState;
  std::vector<Atom> Types;
  // Geometry on the root.
  bool HaveGeometry = false;
  // The root position of the window's inner origin, inside its border and its frame. GetScreenRect
  // adds both; ClientToScreen must not.
  int RootX = 0;
  int RootY = 0;
  int Width = 0;
  int Height = 0;
  int Border = 0;
  long Extents[4] = {0, 0, 0, 0};  // left, right, top, bottom
};

// Holds the connection and all cached state. Each Have flag in a facts entry guards its own group
// of fields: Attributes, Tree, Properties and Geometry fill a group when its flag is off, and
// Update turns flags off.
struct TWindowSystem_X11::TImpl {
  x11::TX11Connection& Conn;
  std::unordered_map<Window, TWindowFacts> Cache;
  std::optional<Window> ActiveWindow;            // cached _NET_ACTIVE_WINDOW
  std::optional<std::vector<Window>> TopLevels;  // top first
  // nullopt means not asked yet, while a stored 0 means asked and no manager is running, so the
  // absence is cached too.
  std::optional<Window> Manager;
  // Change reports: the windows the detection watches and the root children
  // (frames) that hold them.
  std::function<void()> OnChange;
  // Emptying this list is the signal that the frames are out of date: the next WatchWindows call
  // then sees a difference and walks the tree again.
  std::vector<Window> Watched;
  std::vector<Window> WatchedFrames;

  explicit TImpl(x11::TX11Connection& AConnection) : Conn(AConnection) {
    // XSelectInput sets this client's whole mask for the root, so a later selection on the same
    // connection without these bits would end the invalidation. SubstructureNotifyMask brings the
    // events of the root's children, property changes those of the manager's lists and the active
    // window.
    XSelectInput(Conn.Dpy(), Conn.Root(), PropertyChangeMask | SubstructureNotifyMask);
    Conn.AddHandler([this](XEvent& AEvent) { return HandleEvent(AEvent); });
  }

  bool IsWatched(Window AWnd) const {
    return AWnd != 0 && (Contains(Watched, AWnd) || Contains(WatchedFrames, AWnd));
  }

  // The properties the detection's answers are made of.
  bool IsDetectionProperty(Atom AAtom) {
    for (const char* Name : {"_NET_WM_STATE", "_NET_WM_NAME", "WM_NAME", "WM_STATE", "WM_CLASS", "WM_TRANSIENT_FOR",
                             "_NET_WM_WINDOW_TYPE", "_NET_FRAME_EXTENTS"})
      if (AAtom == Conn.A(Name)) return true;
    return false;
  }

  // Whether the event may change what the detection decides.
  bool ConcernsDetection(const XEvent& AEvent) {
    const Window Root = Conn.Root();
    switch (AEvent.type) {
      case PropertyNotify:
        // Of the root's properties only the active window and a change of manager count here. A
        // new client list is not reported by itself; windows that come or go are noticed by their
        // map events.
        if (AEvent.xproperty.window == Root)
          return AEvent.xproperty.atom == Conn.A("_NET_ACTIVE_WINDOW") ||
                 AEvent.xproperty.atom == Conn.A("_NET_SUPPORTING_WM_CHECK");
        return IsWatched(AEvent.xproperty.window) && IsDetectionProperty(AEvent.xproperty.atom);
      case ConfigureNotify: return IsWatched(AEvent.xconfigure.window);
      // A window appearing or going on the desktop may be a dialog that
      // holds the detection, or one that let it go.
      case MapNotify: return IsWatched(AEvent.xmap.window) || AEvent.xmap.event == Root;
      case UnmapNotify: return IsWatched(AEvent.xunmap.window) || AEvent.xunmap.event == Root;
      // A destroyed window that is not watched needs no report of its own, because a mapped child
      // of the root is unmapped first and that UnmapNotify has been reported.
      case DestroyNotify: return IsWatched(AEvent.xdestroywindow.window);
      case ReparentNotify: return IsWatched(AEvent.xreparent.window);
      default: return false;
    }
  }

  bool HandleEvent(XEvent& AEvent) {
    // Asked before the facts below are dropped; told after.
    const bool Report = OnChange && ConcernsDetection(AEvent);
    // A ReparentNotify clears Watched in here, so asking ConcernsDetection afterwards could miss
    // the very window that moved. OnChange runs after it so that its queries read fresh facts and
    // not the ones this event made stale.
    Update(AEvent);
    if (Report) OnChange();
    return false;
  }

  // Only drops what the event made stale and never asks the server. A burst of events thus costs
  // no round trips, and the next query reads once.
  void Update(XEvent& AEvent) {
    const Window Root = Conn.Root();
    switch (AEvent.type) {
      case PropertyNotify:
        if (AEvent.xproperty.window == Root) {
          const Atom Name = AEvent.xproperty.atom;
          if (Name == Conn.A("_NET_ACTIVE_WINDOW")) ActiveWindow.reset();
          if (Name == Conn.A("_NET_CLIENT_LIST_STACKING") || Name == Conn.A("_NET_CLIENT_LIST")) TopLevels.reset();
          if (Name == Conn.A("_NET_SUPPORTING_WM_CHECK")) Forget();
          return;
        }
        if (auto It = Cache.find(AEvent.xproperty.window); It != Cache.end()) {
          // One flag covers all properties, so a change of any of them makes Properties read the
          // whole group again.
          It->second.HaveProperties = false;
          // Frame extents change the outer rectangle.
          It->second.HaveGeometry = false;
        }
        return;
      case ConfigureNotify:
      case MapNotify:
      case UnmapNotify:
      case ReparentNotify:
      case CreateNotify:
      case GravityNotify:
        // A frame or top-level window moved, appeared or went: every outer
        // rectangle and map state may have changed with it.
        for (auto& [Wnd, Facts] : Cache) {
          Facts.HaveGeometry = false;
          Facts.HaveAttributes = false;
          // Only reparenting gives a living window another parent; moves and map changes leave the
          // cached tree link valid.
          if (AEvent.type == ReparentNotify) Facts.HaveTree = false;
        }
        TopLevels.reset();
        // A new frame: the next watch list is walked up again.
        if (AEvent.type == ReparentNotify) Watched.clear();
        return;
      case DestroyNotify:
        // The entry must go, since Facts takes a cached entry as proof that the window exists, and
        // the server may later give the same id to a new window.
        Cache.erase(AEvent.xdestroywindow.window);
        for (auto& [Wnd, Facts] : Cache)
          Facts.HaveTree = Facts.HaveTree && Facts.XParent != AEvent.xdestroywindow.window;
        TopLevels.reset();
        if (ActiveWindow && *ActiveWindow == AEvent.xdestroywindow.window) ActiveWindow.reset();
        if (IsWatched(AEvent.xdestroywindow.window)) Watched.clear();
        return;
      default: return;
    }
  }

  // Runs when the root's _NET_SUPPORTING_WM_CHECK changes, that is, when a manager starts, ends or
  // is replaced. Frames, client lists and the active window all came from the old one, so nothing
  // cached is kept.
  void Forget() {
    Cache.clear();
    ActiveWindow.reset();
    TopLevels.reset();
    Manager.reset();
    Watched.clear();
  }

  Window WindowManager() {
    if (!Manager) Manager = Conn.WindowManager();
    return *Manager;
  }

  // The facts entry of a window, watched for changes; nullptr when the
  // window does not exist.
  TWindowFacts* Facts(TWnd AWnd) {
    if (AWnd == 0) return nullptr;
    const auto Wnd = static_cast<Window>(AWnd);
    auto It = Cache.find(Wnd);
    if (It != Cache.end()) return It->second.Exists ? &It->second : nullptr;
    // Entries do not move when others are added, so a pointer from Facts outlives later
    // insertions, but it does not outlive this clear or the erasing of its own entry. Fetch it
    // again after asking about other windows.
    if (Cache.size() >= MaxCachedWindows) Cache.clear();
    TWindowFacts& F = Cache[Wnd];
    // Watch first, then read: a change in between is not missed.
    if (Wnd != Conn.Root()) XSelectInput(Conn.Dpy(), Wnd, WatchMask);
    F.Watched = true;
    // The attribute request doubles as the existence test, so a fresh entry already has its
    // attributes and Attributes need not ask again.
    F.Exists = LoadAttributes(Wnd, F);
    if (!F.Exists) {
      // Not a window (any more): remembered until the handle is asked with a
      // DestroyNotify-free recheck, so keep it out of the cache.
      Cache.erase(Wnd);
      return nullptr;
    }
    return &F;
  }

  bool LoadAttributes(Window AWnd, TWindowFacts& F) {
    // A window can vanish between any two requests, and Xlib's default handler ends the program on
    // the resulting BadWindow. The trap turns that error into a false result.
    TErrorTrap Trap(Conn.Dpy());
    Conn.CountRoundTrip();
    XWindowAttributes Attributes{};
    if (!XGetWindowAttributes(Conn.Dpy(), AWnd, &Attributes) || Trap.Failed()) return false;
    F.OverrideRedirect = Attributes.override_redirect != 0;
    F.MapState = Attributes.map_state;
    F.HaveAttributes = true;
    return true;
  }

  TWindowFacts* Attributes(TWnd AWnd) {
    TWindowFacts* F = Facts(AWnd);
    if (F != nullptr && !F->HaveAttributes && !LoadAttributes(static_cast<Window>(AWnd), *F)) {
      // A failed read means that the window is gone. Erasing the entry makes the next Facts call
      // ask the server anew instead of reporting the window as existing.
      Cache.erase(static_cast<Window>(AWnd));
      return nullptr;
    }
    return F;
  }

  TWindowFacts* Tree(TWnd AWnd) {
    TWindowFacts* F = Facts(AWnd);
    if (F == nullptr || F->HaveTree) return F;
    Window RootReturn = 0;
    Window Parent = 0;
    Window* Children = nullptr;
    unsigned Count = 0;
    TErrorTrap Trap(Conn.Dpy());
    Conn.CountRoundTrip();
    const int Ok = XQueryTree(Conn.Dpy(), static_cast<Window>(AWnd), &RootReturn, &Parent, &Children, &Count);
    // Only the parent is wanted here. The list is freed before the result is checked so that the
    // failure path does not leak it.
    if (Children != nullptr) XFree(Children);
    if (!Ok || Trap.Failed()) {
      Cache.erase(static_cast<Window>(AWnd));
      return nullptr;
    }
    F->XParent = Parent;
    F->HaveTree = true;
    return F;
  }

  TWindowFacts* Properties(TWnd AWnd) {
    TWindowFacts* F = Facts(AWnd);
    if (F == nullptr || F->HaveProperties) return F;
    const auto Wnd = static_cast<Window>(AWnd);
    const Atom Utf8 = Conn.A("UTF8_STRING");
    const TProperty Class = Conn.GetProperty(Wnd, XA_WM_CLASS, 1024);
    // The entry may hold values from an earlier read, so each field is cleared or overwritten even
    // when its property is now missing.
    F->InstanceName.clear();
    F->ClassName.clear();
    if (Class.Format == 8) {
      // "instance\0class\0"
      const std::string Raw(Class.Bytes.begin(), Class.Bytes.end());
      const auto Nul = Raw.find('\0');
      // For "xterm\0XTerm\0" the instance is "xterm" and the class "XTerm". Without any NUL the
      // whole text becomes the instance and the class stays empty.
      F->InstanceName = Raw.substr(0, Nul);
      if (Nul != std::string::npos) F->ClassName = std::string(Raw.c_str() + Nul + 1);
    }
    std::string Title = x11::PropertyText(Conn.Dpy(), Conn.GetProperty(Wnd, Conn.A("_NET_WM_NAME"), 16384), Utf8);
    // The older WM_NAME serves clients that set no _NET_WM_NAME, or an empty one.
    if (Title.empty()) Title = x11::PropertyText(Conn.Dpy(), Conn.GetProperty(Wnd, XA_WM_NAME, 16384), Utf8);
    F->Title = CutChars(Title, WindowTextMaxChars);
    const TProperty State = Conn.GetProperty(Wnd, Conn.A("WM_STATE"), 8);
    F->WmState.reset();
    if (State.Format == 32 && !State.Longs.empty()) F->WmState = static_cast<long>(State.Longs.front());
    F->TransientFor = Conn.GetWindowProperty(Wnd, XA_WM_TRANSIENT_FOR).value_or(0);
    F->NetState = Conn.GetAtoms(Wnd, Conn.A("_NET_WM_STATE"));
    F->Types = Conn.GetAtoms(Wnd, Conn.A("_NET_WM_WINDOW_TYPE"));
    F->HaveProperties = true;
    return F;
  }

  TWindowFacts* Geometry(TWnd AWnd) {
    // Starts from Properties because IsTopLevel below needs WM_STATE, and because a property
    // change drops both groups together.
    TWindowFacts* F = Properties(AWnd);
    if (F == nullptr || F->HaveGeometry) return F;
    const auto Wnd = static_cast<Window>(AWnd);
    Window GeometryRoot = 0;
    int X = 0;
    int Y = 0;
    unsigned W = 0;
    unsigned H = 0;
    unsigned Border = 0;
    unsigned BitDepth = 0;
    TErrorTrap Trap(Conn.Dpy());
    Conn.CountRoundTrip();
    if (!XGetGeometry(Conn.Dpy(), Wnd, &GeometryRoot, &X, &Y, &W, &H, &Border, &BitDepth) || Trap.Failed())
      return nullptr;
    // XGetGeometry gives a position relative to the parent, which may be a frame, so X and Y are
    // not used. Translating the window's own (0, 0) gives its place on the root whatever the
    // nesting.
    Window Child = 0;
    Conn.CountRoundTrip();
    if (!XTranslateCoordinates(Conn.Dpy(), Wnd, Conn.Root(), 0, 0, &F->RootX, &F->RootY, &Child) || Trap.Failed())
      return nullptr;
    F->Width = static_cast<int>(W);
    F->Height = static_cast<int>(H);
    F->Border = static_cast<int>(Border);
    // Extents of an earlier read must not survive when the property has been removed or the window
    // is no longer top-level.
    std::fill(std::begin(F->Extents), std::end(F->Extents), 0);
    if (IsTopLevel(AWnd)) {
      const TProperty Extents = Conn.GetProperty(Wnd, Conn.A("_NET_FRAME_EXTENTS"), 16);
      if (Extents.Format == 32 && Extents.Longs.size() >= 4)
        for (int i = 0; i < 4; ++i) F->Extents[i] = static_cast<long>(Extents.Longs[i]);
    }
    F->HaveGeometry = true;
    return F;
  }

  // A client's own top-level window: the window manager marks it with
  // WM_STATE; without one it hangs straight below the root.
  bool IsTopLevel(TWnd AWnd) {
    TWindowFacts* F = Properties(AWnd);
    if (F == nullptr) return false;
    // WM_STATE is tried first because a framed client does not hang below the root; it also spares
    // the tree query.
    if (F->WmState) return true;
    F = Tree(AWnd);
    return F != nullptr && F->XParent == Conn.Root();
  }

  bool IsIconic(TWnd AWnd) {
    TWindowFacts* F = Properties(AWnd);
    if (F == nullptr) return false;
    // Either sign is enough: managers may mark a minimized window by the hidden state, by
    // WM_STATE, or by both.
    return Contains(F->NetState, Conn.A("_NET_WM_STATE_HIDDEN")) || (F->WmState && *F->WmState == IconicState);
  }

  bool IsShown(TWnd AWnd) {
    TWindowFacts* F = Attributes(AWnd);
    // IsViewable requires every ancestor to be mapped as well, so a mapped window inside an
    // unmapped frame is not shown.
    return F != nullptr && F->MapState == IsViewable;
  }

  bool IsDialog(TWnd AWnd) {
    TWindowFacts* F = Properties(AWnd);
    if (F == nullptr) return false;
    if (Contains(F->Types, Conn.A("_NET_WM_WINDOW_TYPE_DIALOG"))) return true;
    // Clients that set no window type still count when they are transient for another window.
    // Transient for the root names no single owner and is not enough.
    return F->TransientFor != 0 && F->TransientFor != Conn.Root();
  }

  // The client window inside a root child: the root child itself without a
  // window manager, else the window carrying WM_STATE below the frame.
  Window ClientOf(Window AFrame, int ADepth) {
    TWindowFacts* F = Properties(AFrame);
    if (F == nullptr) return 0;
    // Checked before the depth limit, so a client exactly MaxFrameDepth levels below the root
    // child is still found: depths 0 to 4 are examined.
    if (F->WmState) return AFrame;
    if (ADepth >= MaxFrameDepth) return 0;
    Window RootReturn = 0;
    Window Parent = 0;
    Window* Children = nullptr;
    unsigned Count = 0;
    Conn.CountRoundTrip();
    TErrorTrap Trap(Conn.Dpy());
    if (!XQueryTree(Conn.Dpy(), AFrame, &RootReturn, &Parent, &Children, &Count) || Trap.Failed()) return 0;
    std::vector<Window> List(Children, Children + Count);
    if (Children != nullptr) XFree(Children);
    // XQueryTree lists children from bottom to top, so walking backwards finds the uppermost
    // client first.
    for (auto It = List.rbegin(); It != List.rend(); ++It)
      if (const Window Client = ClientOf(*It, ADepth + 1)) return Client;
    return 0;
  }

  const std::vector<Window>& TopLevelWindows() {
    // The returned reference points into the cache and ends with the next TopLevels.reset(), which
    // handling almost any window event can cause.
    if (TopLevels) return *TopLevels;
    std::vector<Window> Result;
    if (WindowManager() != 0) {
      TProperty List = Conn.GetProperty(Conn.Root(), Conn.A("_NET_CLIENT_LIST_STACKING"), 1 << 20);
      if (List.Format != 32) List = Conn.GetProperty(Conn.Root(), Conn.A("_NET_CLIENT_LIST"), 1 << 20);
      // The stacking list runs from bottom to top and is reversed to put the top first.
      // _NET_CLIENT_LIST is in mapping order, so reversed it gives the newest window first, which
      // only approximates the stacking.
      if (List.Format == 32)
        for (auto It = List.Longs.rbegin(); It != List.Longs.rend(); ++It) Result.push_back(*It);
    }
    // Reached without a manager, and also when the manager publishes no list or an empty one; the
    // root's children are then examined directly.
    if (Result.empty()) {
      Window RootReturn = 0;
      Window Parent = 0;
      Window* Children = nullptr;
      unsigned Count = 0;
      Conn.CountRoundTrip();
      if (XQueryTree(Conn.Dpy(), Conn.Root(), &RootReturn, &Parent, &Children, &Count)) {
        const bool Framed = WindowManager() != 0;
        // The decrement happens in the test, so Count 3 visits 2, 1, 0 and Count 0 visits nothing;
        // a plain i >= 0 would never end with an unsigned index.
        for (unsigned i = Count; i-- > 0;) {
          const Window Client = Framed ? ClientOf(Children[i], 0) : Children[i];
          if (Client != 0) Result.push_back(Client);
        }
        if (Children != nullptr) XFree(Children);
      }
    }
    TopLevels = std::move(Result);
    return *TopLevels;
  }

  // The focus walked up to the window carrying WM_STATE, or to the window
  // straight below the root.
  Window TopLevelOfFocus() {
    Window Focus = 0;
    int Revert = 0;
    Conn.CountRoundTrip();
    XGetInputFocus(Conn.Dpy(), &Focus, &Revert);
    if (Focus == PointerRoot || Focus == 0 || Focus == Conn.Root()) {
      // Keys go to the window under the pointer.
      Window RootReturn = 0;
      Window Child = 0;
      int Rx = 0, Ry = 0, Wx = 0, Wy = 0;
      unsigned Buttons = 0;
      Conn.CountRoundTrip();
      if (!XQueryPointer(Conn.Dpy(), Conn.Root(), &RootReturn, &Child, &Rx, &Ry, &Wx, &Wy, &Buttons) || Child == 0)
        return 0;
      return WindowManager() != 0 ? ClientOf(Child, 0) : Child;
    }
    Window W = Focus;
    // Toolkits often put the focus on an inner window, so the walk climbs until it meets a client.
    // The bound of 64 steps ends it even if the tree changes on the way.
    for (int i = 0; i < 64 && W != 0 && W != Conn.Root(); ++i) {
      TWindowFacts* F = Properties(W);
      if (F == nullptr) return 0;
      if (F->WmState) return W;
      F = Tree(W);
      if (F == nullptr) return 0;
      if (F->XParent == Conn.Root()) return W;
      W = F->XParent;
    }
    return 0;
  }
};

TWindowSystem_X11::TWindowSystem_X11(x11::TX11Connection& AConnection) : FImpl(std::make_unique<TImpl>(AConnection)) {}

TWindowSystem_X11::~TWindowSystem_X11() = default;

std::uint64_t TWindowSystem_X11::RoundTrips() const { return FImpl->Conn.RoundTrips(); }

TWnd TWindowSystem_X11::GetForegroundWindow() {
  // Handles a waiting _NET_ACTIVE_WINDOW change first, which resets the cached value; otherwise
  // the previous window would be returned.
  FImpl->Conn.DispatchPending();
  if (FImpl->WindowManager() != 0) {
    if (!FImpl->ActiveWindow) {
      const auto Active = FImpl->Conn.GetWindowProperty(FImpl->Conn.Root(), FImpl->Conn.A("_NET_ACTIVE_WINDOW"));
      if (Active) FImpl->ActiveWindow = *Active;
    }
    // When the manager does not provide the property, nothing is cached and the focus decides
    // below.
    if (FImpl->ActiveWindow) return *FImpl->ActiveWindow;
  }
  return FImpl->TopLevelOfFocus();
}

TWnd TWindowSystem_X11::GetParent(TWnd AWnd) {
  // The result has two meanings, as in Win32: for a top-level window it is the owner, taken from
  // WM_TRANSIENT_FOR, and for an inner window the X parent. 0 means neither, including an owner
  // that no longer exists or a window naming itself.
  if (FImpl->IsTopLevel(AWnd)) {
    TWindowFacts* F = FImpl->Properties(AWnd);
    const Window Owner = F != nullptr ? F->TransientFor : 0;
    // Transient for the root is "for the whole group": no owner.
    if (Owner == 0 || Owner == FImpl->Conn.Root() || Owner == AWnd || !IsWindow(Owner)) return 0;
    return Owner;
  }
  TWindowFacts* F = FImpl->Tree(AWnd);
  if (F == nullptr || F->XParent == FImpl->Conn.Root()) return 0;
  return F->XParent;
}

// A cached entry answers without a request, so a destroyed window counts as existing until its
// DestroyNotify has been handled.
bool TWindowSystem_X11::IsWindow(TWnd AWnd) { return FImpl->Facts(AWnd) != nullptr; }

bool TWindowSystem_X11::IsIconic(TWnd AWnd) { return FImpl->IsIconic(AWnd); }

// As in Win32, a minimized window still counts as visible, although X has usually unmapped it.
bool TWindowSystem_X11::IsWindowVisible(TWnd AWnd) { return FImpl->IsShown(AWnd) || FImpl->IsIconic(AWnd); }

std::string TWindowSystem_X11::GetClassName(TWnd AWnd) {
  TWindowFacts* F = FImpl->Properties(AWnd);
  return F != nullptr ? CutChars(F->ClassName, ClassNameMaxChars) : std::string();
}

std::string TWindowSystem_X11::GetInstanceName(TWnd AWnd) {
  TWindowFacts* F = FImpl->Properties(AWnd);
  return F != nullptr ? F->InstanceName : std::string();
}

std::string TWindowSystem_X11::GetWindowText(TWnd AWnd) {
  TWindowFacts* F = FImpl->Properties(AWnd);
  return F != nullptr ? F->Title : std::string();
}

std::uint32_t TWindowSystem_X11::GetStyle(TWnd AWnd) {
  TWindowFacts* F = FImpl->Properties(AWnd);
  if (F == nullptr) return 0;
  const bool TopLevel = FImpl->IsTopLevel(AWnd);
  const bool Iconic = FImpl->IsIconic(AWnd);
  // The same entry again, now with its map state filled in; the property fields read above are
  // still needed for NetState below.
  F = FImpl->Attributes(AWnd);
  if (F == nullptr) return 0;
  std::uint32_t Style = 0;
  // A normal managed window on the screen gives 0x10000000 | 0x00C00000 = 0x10C00000; minimized,
  // it also gets 0x20000000 and becomes 0x30C00000.
  if (F->MapState == IsViewable || Iconic) Style |= WS_VISIBLE_;
  if (Iconic) Style |= WS_MINIMIZE_;
  // Both directions are required, because a window stretched only vertically or only horizontally
  // is not maximized in the Win32 sense.
  if (Contains(F->NetState, FImpl->Conn.A("_NET_WM_STATE_MAXIMIZED_VERT")) &&
      Contains(F->NetState, FImpl->Conn.A("_NET_WM_STATE_MAXIMIZED_HORZ")))
    Style |= WS_MAXIMIZE_;
  if (F->OverrideRedirect) Style |= WS_POPUP_;
  if (!TopLevel && !F->OverrideRedirect) Style |= WS_CHILD_;
  if (TopLevel && !F->OverrideRedirect && FImpl->WindowManager() != 0) Style |= WS_CAPTION_;
  return Style;
}

std::uint32_t TWindowSystem_X11::GetStyleEx(TWnd AWnd) {
  TWindowFacts* F = FImpl->Properties(AWnd);
  if (F == nullptr) return 0;
  x11::TX11Connection& C = FImpl->Conn;
  std::uint32_t Style = 0;
  if (Contains(F->Types, C.A("_NET_WM_WINDOW_TYPE_DIALOG"))) Style |= WS_EX_DLGMODALFRAME_;
  if (Contains(F->NetState, C.A("_NET_WM_STATE_ABOVE"))) Style |= WS_EX_TOPMOST_;
  // The tool window test comes first and excludes the other bit: a normal window that skips the
  // taskbar is a tool window. A top-level window without any type counts as normal, while a pure
  // dialog gets neither bit.
  if (Contains(F->Types, C.A("_NET_WM_WINDOW_TYPE_UTILITY")) || Contains(F->Types, C.A("_NET_WM_WINDOW_TYPE_MENU")) ||
      Contains(F->Types, C.A("_NET_WM_WINDOW_TYPE_TOOLBAR")) ||
      Contains(F->NetState, C.A("_NET_WM_STATE_SKIP_TASKBAR")))
    Style |= WS_EX_TOOLWINDOW_;
  else if (FImpl->IsTopLevel(AWnd) && (F->Types.empty() || Contains(F->Types, C.A("_NET_WM_WINDOW_TYPE_NORMAL"))))
    Style |= WS_EX_APPWINDOW_;
  return Style;
}

std::optional<TRect> TWindowSystem_X11::GetScreenRect(TWnd AWnd) {
  TWindowFacts* F = FImpl->Geometry(AWnd);
  if (F == nullptr) return std::nullopt;
  // The outer rectangle, with Right and Bottom exclusive. An 800 x 600 client at (105, 130) with
  // extents 5, 5, 30, 5 and no border gives Left 100, Top 100, Right 910 and Bottom 735.
  const int Left = F->RootX - F->Border - static_cast<int>(F->Extents[0]);
  const int Top = F->RootY - F->Border - static_cast<int>(F->Extents[2]);
  const int Right = F->RootX + F->Width + F->Border + static_cast<int>(F->Extents[1]);
  const int Bottom = F->RootY + F->Height + F->Border + static_cast<int>(F->Extents[3]);
  return TRect{Left, Top, Right, Bottom};
}

TPoint TWindowSystem_X11::ClientToScreen(TWnd AWnd, TPoint APoint) {
  if (AWnd == 0) return APoint;
  TWindowFacts* F = FImpl->Geometry(AWnd);
  if (F == nullptr) return APoint;
  // For a client whose inner origin is at (105, 130), the point (10, 20) becomes (115, 150).
  return {F->RootX + APoint.X, F->RootY + APoint.Y};
}

TWnd TWindowSystem_X11::FindChildWindow(TWnd AParent, const std::string& AClassName, const std::string& AText) {
  if (AParent == 0) return 0;
  Display* Dpy = FImpl->Conn.Dpy();
  Window RootReturn = 0;
  Window Parent = 0;
  Window* Children = nullptr;
  unsigned Count = 0;
  // Stays in force through the loop below, since children may vanish while their properties are
  // read.
  TErrorTrap Trap(Dpy);
  FImpl->Conn.CountRoundTrip();
  if (!XQueryTree(Dpy, static_cast<Window>(AParent), &RootReturn, &Parent, &Children, &Count) || Trap.Failed())
    return 0;
  const std::vector<Window> List(Children, Children + Count);
  if (Children != nullptr) XFree(Children);
  // Top of the stacking order first, as FindWindowEx walks them.
  for (auto It = List.rbegin(); It != List.rend(); ++It) {
    TWindowFacts* F = FImpl->Properties(*It);
    // Looks at direct children only. The class ignores ASCII case but the text must match exactly,
    // against a title already cut to WindowTextMaxChars. An empty class or text is no wildcard: it
    // matches only a window that has none.
    if (F != nullptr && SameAsciiText(F->ClassName, AClassName) && F->Title == AText) return *It;
  }
  return 0;
}

std::vector<TWnd> TWindowSystem_X11::FindTopLevelWindows(const std::string& AClassName) {
  FImpl->Conn.DispatchPending();
  // This name is not looked up in WM_CLASS; it switches the search to IsDialog, since X dialogs
  // share no common class.
  const bool Dialogs = AClassName == DialogClassName;
  std::vector<TWnd> Result;
  // A copy, so that the loop does not depend on the cached list staying in place.
  const std::vector<Window> TopLevels = FImpl->TopLevelWindows();
  for (const Window Wnd : TopLevels) {
    if (Dialogs) {
      // Only a dialog on the screen keeps its owner busy.
      if (FImpl->IsDialog(Wnd) && (FImpl->IsShown(Wnd) || FImpl->IsIconic(Wnd))) Result.push_back(Wnd);
      continue;
    }
    TWindowFacts* F = FImpl->Properties(Wnd);
    if (F != nullptr && SameAsciiText(F->ClassName, AClassName)) Result.push_back(Wnd);
  }
  return Result;
}

std::string TWindowSystem_X11::GetProcessImageName(TWnd AWnd) {
  if (!IsWindow(AWnd)) return {};
  x11::TX11Connection& C = FImpl->Conn;
  const auto Wnd = static_cast<Window>(AWnd);
  // The pid means something only on the machine the client runs on; a
  // sandboxed client reports its sandbox's pid, whose program we then name.
  const std::string Machine =
      x11::PropertyText(C.Dpy(), C.GetProperty(Wnd, XA_WM_CLIENT_MACHINE, 1024), C.A("UTF8_STRING"));
  // A client that names no machine is taken to be local. Otherwise the name must equal our host
  // name exactly, or the pid could belong to an unrelated local process.
  if (!Machine.empty()) {
    char Host[256] = {};
    if (gethostname(Host, sizeof Host - 1) != 0 || Machine != Host) return {};
  }
  const auto Pid = C.GetCardinal(Wnd, C.A("_NET_WM_PID"));
  if (!Pid || *Pid == 0) return {};
  const std::string Link = "/proc/" + std::to_string(*Pid) + "/exe";
  char Target[PATH_MAX] = {};
  const ssize_t Length = readlink(Link.c_str(), Target, sizeof Target - 1);
  // readlink adds no terminating NUL, so its length sets the end of the text. It fails when the
  // process has ended or belongs to another user, and the name is then empty.
  if (Length <= 0) return {};
  return std::string(Target, static_cast<std::size_t>(Length));
}

void TWindowSystem_X11::SetForegroundWindow(TWnd AWnd) {
  if (!IsWindow(AWnd)) return;
  x11::TX11Connection& C = FImpl->Conn;
  Display* Dpy = C.Dpy();
  const auto Wnd = static_cast<Window>(AWnd);
  if (FImpl->WindowManager() != 0) {
    XEvent Event{};
    Event.xclient.type = ClientMessage;
    Event.xclient.window = Wnd;
    Event.xclient.message_type = C.A("_NET_ACTIVE_WINDOW");
    Event.xclient.format = 32;
    Event.xclient.data.l[0] = 2;  // a pager's request: not refused for a stale time
    Event.xclient.data.l[1] = CurrentTime;
    Event.xclient.data.l[2] = 0;
    // Sent to the root with the substructure masks, because the manager listens there; the target
    // window itself does not act on this message.
    XSendEvent(Dpy, C.Root(), False, SubstructureRedirectMask | SubstructureNotifyMask, &Event);
    XFlush(Dpy);
    // Keys pressed next must reach this window: wait until the manager says
    // it is active (a manager that refuses costs the bounded wait).
    C.WaitUntil(TClock::now() + std::chrono::milliseconds(ActivateWaitMs),
                [&] { return GetForegroundWindow() == AWnd; });
    return;
  }
  // Without a manager we map, raise and focus the window ourselves. XSetInputFocus raises BadMatch
  // for a window that is not viewable, for example one below an unmapped parent.
  TErrorTrap Trap(Dpy);
  XMapRaised(Dpy, Wnd);
  XSetInputFocus(Dpy, Wnd, RevertToParent, CurrentTime);
  XFlush(Dpy);
}

// Change reports rest on root properties that a manager maintains; without one the caller has to
// poll.
bool TWindowSystem_X11::ReportsChanges() { return FImpl->WindowManager() != 0; }

void TWindowSystem_X11::SetChangeHandler(std::function<void()> AOnChange) { FImpl->OnChange = std::move(AOnChange); }

void TWindowSystem_X11::WatchWindows(const std::vector<TWnd>& AWnds) {
  std::vector<Window> Wanted;
  for (const TWnd W : AWnds)
    if (W != 0 && !Contains(Wanted, static_cast<Window>(W))) Wanted.push_back(static_cast<Window>(W));
  // The steady tick watches the same windows: no question to the server.
  if (Wanted == FImpl->Watched) return;
  FImpl->Watched = Wanted;
  FImpl->WatchedFrames.clear();
  // A window manager moves the frame, not the client: its ConfigureNotify
  // comes to the root.
  for (Window W : Wanted) {
    // Climbs from each window to the child of the root that holds it. Without a frame that is the
    // window itself. Tree also selects events on every window it passes.
    for (int Level = 0; Level <= MaxFrameDepth && W != 0 && W != FImpl->Conn.Root(); ++Level) {
      const TWindowFacts* F = FImpl->Tree(W);
      if (F == nullptr) break;
      if (F->XParent == FImpl->Conn.Root()) {
        if (!Contains(FImpl->WatchedFrames, W)) FImpl->WatchedFrames.push_back(W);
        break;
      }
      W = F->XParent;
    }
  }
}

void TWindowSystem_X11::ClickClientPoint(TWnd AWnd, TPoint APoint) {
  // The click lands on whatever lies uppermost at the point, since XTest names no window; the
  // caller must have the target raised and uncovered.
  if (!IsWindow(AWnd)) return;
  x11::TX11Connection& C = FImpl->Conn;
  Display* Dpy = C.Dpy();
  const TPoint Target = ClientToScreen(AWnd, APoint);
  Window RootReturn = 0;
  Window Child = 0;
  int OldX = 0, OldY = 0, Wx = 0, Wy = 0;
  unsigned Buttons = 0;
  C.CountRoundTrip();
  const bool HavePointer = XQueryPointer(Dpy, C.Root(), &RootReturn, &Child, &OldX, &OldY, &Wx, &Wy, &Buttons) != 0;
  const int ScreenNo = DefaultScreen(Dpy);
  // Through the input stream, as a real click: toolkits ignore sent events.
  XTestFakeMotionEvent(Dpy, ScreenNo, Target.X, Target.Y, CurrentTime);
  // Each step is flushed before its pause; left in Xlib's buffer, the events could reach the
  // server together and the gaps would be lost.
  XFlush(Dpy);
  C.Pause(ClickStepMs, nullptr);
  XTestFakeButtonEvent(Dpy, Button1, True, CurrentTime);
  XFlush(Dpy);
  C.Pause(ClickStepMs, nullptr);
  XTestFakeButtonEvent(Dpy, Button1, False, CurrentTime);
  XFlush(Dpy);
  C.Pause(ClickStepMs, nullptr);
  // The agent's pointer goes back where it was.
  if (HavePointer) XTestFakeMotionEvent(Dpy, ScreenNo, OldX, OldY, CurrentTime);
  // Waits until the server has processed the whole sequence, so the pointer is back before the
  // caller goes on.
  XSync(Dpy, False);
}
