// How fast the panel follows the chat window, seen by another client of the
// X server (the running program is not touched):
//   bench_dock activate WINDOW           asks the window manager to activate it
//   bench_dock latency READY_FILE ROUNDS  the fake messenger's windows (its ready
//                                        file); each round brings another window
//                                        to the front, then the chat window, then
//                                        moves the chat window (the other window
//                                        stays in front for 200 ms)
//   bench_dock send READY_FILE TIMES_FILE ROUNDS
//                                        clicks the send button of the first
//                                        reply in the docked panel; the fake
//                                        messenger writes when each key came
//                                        to TIMES_FILE (FAKE_MESSENGER_TIMES)
// Reports the time from the server's news (_NET_ACTIVE_WINDOW changed, the
// chat window's frame moved) to the panel standing beside the chat window,
// and from the click on a send button to the paste key and to the send key
// reaching the chat window, less the fixed pauses on the way.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
// How long the other program stays in front in a round.
constexpr int AwayMs = 200;

struct TBox {
  int Left = 0, Top = 0, Right = 0, Bottom = 0;
};

Display* Dpy = nullptr;
Window Root = 0;

// The window's frame: the root's child that holds it.
Window FrameOf(Window AWnd) {
  Window W = AWnd;
  for (;;) {
    Window RootReturn = 0, Parent = 0;
    Window* Children = nullptr;
    unsigned Count = 0;
    if (XQueryTree(Dpy, W, &RootReturn, &Parent, &Children, &Count) == 0) return W;
    if (Children != nullptr) XFree(Children);
    if (Parent == RootReturn || Parent == 0) return W;
    W = Parent;
  }
}

TBox Box(Window AFrame) {
  XWindowAttributes A{};
  XGetWindowAttributes(Dpy, AFrame, &A);
  return {A.x, A.y, A.x + A.width + 2 * A.border_width, A.y + A.height + 2 * A.border_width};
}

// A mapped window on the screen where the panel docks beside the chat box.
bool PanelBeside(const TBox& AChat, TBox* APanel = nullptr) {
  Window RootReturn = 0, Parent = 0;
  Window* Children = nullptr;
  unsigned Count = 0;
  if (XQueryTree(Dpy, Root, &RootReturn, &Parent, &Children, &Count) == 0) return false;
  bool Found = false;
  for (unsigned i = 0; i < Count && !Found; ++i) {
    XWindowAttributes A{};
    if (XGetWindowAttributes(Dpy, Children[i], &A) == 0 || A.map_state != IsViewable) continue;
    Found = A.x == AChat.Right + 8 && A.y == AChat.Top + 6 && A.y + A.height + 2 * A.border_width == AChat.Bottom - 6;
    if (Found && APanel != nullptr) *APanel = {A.x, A.y, A.x + A.width, A.y + A.height};
  }
  if (Children != nullptr) XFree(Children);
  return Found;
}

void Activate(Window AWnd) {
  XEvent Event{};
  Event.xclient.type = ClientMessage;
  Event.xclient.window = AWnd;
  Event.xclient.message_type = XInternAtom(Dpy, "_NET_ACTIVE_WINDOW", False);
  Event.xclient.format = 32;
  Event.xclient.data.l[0] = 2;
  Event.xclient.data.l[1] = CurrentTime;
  XSendEvent(Dpy, Root, False, SubstructureRedirectMask | SubstructureNotifyMask, &Event);
  XFlush(Dpy);
}

Window ActiveWindow() {
  Atom Type = 0;
  int Format = 0;
  unsigned long Count = 0, After = 0;
  unsigned char* Data = nullptr;
  Window W = 0;
  if (XGetWindowProperty(Dpy, Root, XInternAtom(Dpy, "_NET_ACTIVE_WINDOW", False), 0, 1, False, XA_WINDOW, &Type,
                         &Format, &Count, &After, &Data) == Success &&
      Data != nullptr && Count == 1)
    W = *reinterpret_cast<Window*>(Data);
  if (Data != nullptr) XFree(Data);
  return W;
}

// Serves events until APredicate holds (checked after each event and every
// millisecond) or two seconds pass; the moment it held.
template <class F>
bool WaitFor(F APredicate, Clock::time_point& AAt) {
  const auto Deadline = Clock::now() + std::chrono::seconds(2);
  while (Clock::now() < Deadline) {
    while (XPending(Dpy) > 0) {
      XEvent Event;
      XNextEvent(Dpy, &Event);
    }
    if (APredicate()) {
      AAt = Clock::now();
      return true;
    }
    pollfd P{ConnectionNumber(Dpy), POLLIN, 0};
    poll(&P, 1, 1);
  }
  return false;
}

double Ms(Clock::time_point A, Clock::time_point B) { return std::chrono::duration<double, std::milli>(B - A).count(); }

void Report(const char* AName, std::vector<double> AValues) {
  if (AValues.empty()) {
    std::printf("%s none measured\n", AName);
    return;
  }
  std::sort(AValues.begin(), AValues.end());
  std::printf("%s_median_ms=%.1f min=%.1f max=%.1f n=%zu\n", AName, AValues[AValues.size() / 2], AValues.front(),
              AValues.back(), AValues.size());
}

std::map<std::string, Window> ReadyWindows(const std::string& AReady) {
  std::map<std::string, Window> Windows;
  std::ifstream In(AReady);
  std::string Tag;
  unsigned long Id = 0;
  while (In >> Tag >> Id) Windows[Tag] = Id;
  return Windows;
}

int Latency(const std::string& AReady, int ARounds) {
  auto Windows = ReadyWindows(AReady);
  if (!Windows.count("wechat-main") || !Windows.count("other-program")) return 2;
  const Window Chat = Windows["wechat-main"];
  const Window Other = Windows["other-program"];
  std::vector<double> Activated, Moved;
  int Missed = 0;
  // Where the manager puts the frame for a requested client position.
  int OffsetX = 0, OffsetY = 0;
  for (int Round = 0; Round < ARounds; ++Round) {
    Clock::time_point T0, T1;
    Activate(Other);
    WaitFor([&] { return ActiveWindow() == Other && !PanelBeside(Box(FrameOf(Chat))); }, T1);
    // An agent's look at the other program: the program shows a panel it
    // just hid no sooner than a poll's time later.
    std::this_thread::sleep_for(std::chrono::milliseconds(AwayMs));
    Activate(Chat);
    if (!WaitFor([&] { return ActiveWindow() == Chat; }, T0)) {
      std::fprintf(stderr, "round %d: the chat window did not come to the front\n", Round);
      ++Missed;
      continue;
    }
    const TBox At = Box(FrameOf(Chat));
    if (WaitFor([&] { return PanelBeside(At); }, T1)) {
      Activated.push_back(Ms(T0, T1));
    } else {
      std::fprintf(stderr, "round %d: no panel beside the activated chat window at %d,%d-%d,%d\n", Round, At.Left,
                   At.Top, At.Right, At.Bottom);
      Window RootReturn = 0, Parent = 0;
      Window* Children = nullptr;
      unsigned Count = 0;
      XQueryTree(Dpy, Root, &RootReturn, &Parent, &Children, &Count);
      for (unsigned i = 0; i < Count; ++i) {
        XWindowAttributes A{};
        if (XGetWindowAttributes(Dpy, Children[i], &A) != 0 && A.map_state == IsViewable)
          std::fprintf(stderr, "  shown %lu at %d,%d size %dx%d\n", Children[i], A.x, A.y, A.width, A.height);
      }
      if (Children != nullptr) XFree(Children);
      ++Missed;
    }

    // The agent drags the chat window: it is in front (the panel may have
    // taken the focus as it showed).
    Activate(Chat);
    if (!WaitFor([&] { return ActiveWindow() == Chat && PanelBeside(Box(FrameOf(Chat))); }, T1)) {
      std::fprintf(stderr, "round %d: the chat window did not stay in front with the panel beside it\n", Round);
      ++Missed;
      continue;
    }
    // Back and forth by 40 pixels.
    const int Dx = Round % 2 == 0 ? 40 : -40;
    const TBox Before = Box(FrameOf(Chat));
    // The frame goes sideways only, whatever the manager adds to a request.
    XMoveWindow(Dpy, Chat, Before.Left + Dx - OffsetX, Before.Top - OffsetY);
    XFlush(Dpy);
    if (!WaitFor([&] { return Box(FrameOf(Chat)).Left != Before.Left; }, T0)) {
      std::fprintf(stderr, "round %d: the chat window did not move\n", Round);
      ++Missed;
      continue;
    }
    const TBox After = Box(FrameOf(Chat));
    OffsetX += After.Left - (Before.Left + Dx);
    OffsetY += After.Top - Before.Top;
    if (WaitFor([&] { return PanelBeside(After); }, T1)) {
      Moved.push_back(Ms(T0, T1));
    } else {
      std::fprintf(stderr, "round %d: no panel beside the moved chat window (front %lu)\n", Round, ActiveWindow());
      ++Missed;
    }
  }
  Report("dock_after_activation", Activated);
  Report("dock_after_move", Moved);
  std::printf("dock_missed=%d\n", Missed);
  return 0;
}

// The fixed pauses of a text reply's send on this backend: the click into the
// input box (three steps of 15 ms), a 12 ms gap after every key event, and
// the sequence's 100 ms between the paste and the send key.
constexpr double PausesBeforePasteMs = 3 * 15 + 12;
constexpr double PausesBeforeSendMs = 3 * 15 + 4 * 12 + 100;
// The send button's colour where its picture's left edge stands.
constexpr unsigned long SendGreen = 0x00A03C;

long long NowUs() {
  return std::chrono::duration_cast<std::chrono::microseconds>(Clock::now().time_since_epoch()).count();
}

// The screen rows in the panel's column 4 that show the send button.
std::pair<int, int> GreenRows(const TBox& APanel) {
  XImage* Image = XGetImage(Dpy, Root, APanel.Left + 4, APanel.Top, 1,
                            static_cast<unsigned>(APanel.Bottom - APanel.Top), AllPlanes, ZPixmap);
  int First = -1, Last = -1;
  for (int Y = 0; Image != nullptr && Y < APanel.Bottom - APanel.Top; ++Y)
    if ((XGetPixel(Image, 0, Y) & 0xFFFFFFu) == SendGreen) {
      if (First < 0) First = APanel.Top + Y;
      Last = APanel.Top + Y;
    }
  if (Image != nullptr) XDestroyImage(Image);
  return {First, Last};
}

// When the chat window's line with AText came after AAfter (microseconds).
std::optional<long long> LineAfter(const std::string& ATimes, long long AAfter, const std::string& AText) {
  std::ifstream In(ATimes);
  std::string Line;
  while (std::getline(In, Line)) {
    const auto Tab = Line.find('\t');
    if (Tab == std::string::npos) continue;
    const long long At = std::stoll(Line.substr(0, Tab));
    if (At > AAfter && Line.compare(Tab + 1, std::string::npos, AText) == 0) return At;
  }
  return std::nullopt;
}

int Send(const std::string& AReady, const std::string& ATimes, int ARounds) {
  auto Windows = ReadyWindows(AReady);
  if (!Windows.count("wechat-main")) return 2;
  const Window Chat = Windows["wechat-main"];
  std::vector<double> ToPaste, ToSend;
  int Missed = 0;
  Clock::time_point T;
  Activate(Chat);
  TBox Panel;
  if (!WaitFor([&] { return ActiveWindow() == Chat && PanelBeside(Box(FrameOf(Chat)), &Panel); }, T)) {
    std::fprintf(stderr, "no panel beside the chat window\n");
    return 1;
  }
  // The pointer goes down the tree until the first reply shows its button.
  std::pair<int, int> Button{-1, -1};
  for (int Y = Panel.Top + 60; Y < Panel.Top + 400 && Button.first < 0; Y += 9) {
    XTestFakeMotionEvent(Dpy, -1, Panel.Left + 120, Y, 0);
    XFlush(Dpy);
    for (int Look = 0; Look < 30 && Button.first < 0; ++Look) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      Button = GreenRows(Panel);
    }
  }
  if (Button.first < 0) {
    std::fprintf(stderr, "no send button showed\n");
    return 1;
  }
  const int Row = (Button.first + Button.second) / 2;
  for (int Round = 0; Round < ARounds; ++Round) {
    XTestFakeMotionEvent(Dpy, -1, Panel.Left + 12, Row, 0);
    XFlush(Dpy);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    XTestFakeButtonEvent(Dpy, 1, True, 0);
    XFlush(Dpy);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    const long long Clicked = NowUs();
    XTestFakeButtonEvent(Dpy, 1, False, 0);
    XSync(Dpy, False);
    std::optional<long long> Paste, Sent;
    WaitFor(
        [&] {
          Paste = LineAfter(ATimes, Clicked, "wechat-main\tkey\tv\tC");
          Sent = LineAfter(ATimes, Clicked, "wechat-main\tkey\tReturn\t-");
          return Paste && Sent;
        },
        T);
    if (Paste && Sent) {
      ToPaste.push_back(static_cast<double>(*Paste - Clicked) / 1000.0 - PausesBeforePasteMs);
      ToSend.push_back(static_cast<double>(*Sent - Clicked) / 1000.0 - PausesBeforeSendMs);
    } else {
      std::fprintf(stderr, "round %d: the reply did not reach the chat window\n", Round);
      ++Missed;
    }
    // The sequence ends with a pause and the agent's clipboard put back.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
  }
  Report("send_overhead_to_paste", ToPaste);
  Report("send_overhead_to_send_key", ToSend);
  std::printf("send_missed=%d\n", Missed);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  Dpy = XOpenDisplay(nullptr);
  if (Dpy == nullptr) return 1;
  Root = DefaultRootWindow(Dpy);
  // Menus and tool tips come and go while we look at the root's children.
  XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
  XSelectInput(Dpy, Root, PropertyChangeMask | SubstructureNotifyMask);
  if (argc == 3 && std::string(argv[1]) == "activate") {
    Activate(std::stoul(argv[2]));
    XSync(Dpy, False);
    return 0;
  }
  if (argc == 4 && std::string(argv[1]) == "latency") return Latency(argv[2], std::stoi(argv[3]));
  if (argc == 5 && std::string(argv[1]) == "send") return Send(argv[2], argv[3], std::stoi(argv[4]));
  std::fprintf(stderr,
               "usage: bench_dock activate WINDOW | bench_dock latency READY_FILE ROUNDS | bench_dock send READY_FILE "
               "TIMES_FILE ROUNDS\n");
  return 2;
}
