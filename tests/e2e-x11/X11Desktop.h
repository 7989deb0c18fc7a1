#pragma once
// The X server the X11 end-to-end suites share: Xvfb on a display number it
// picks itself, optionally openbox, and the fake messenger's windows.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "FakeMessengerX11.h"
#include "core/platform/zGeometry.h"
#include "support/TempDir.h"

// Xlib last: its macros (None, Bool, Status) would break the headers above.
#include <X11/Xlib.h>

namespace x11e2e {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Bounds of the waits for another process (not timings under test).
constexpr int ProcessWaitMs = 10000;

// A child process we started, stopped with it.
class TChild {
 public:
  explicit TChild(std::vector<std::string> AArgv, int AKeepFd = -1) {
    std::vector<char*> Argv;
    for (auto& A : AArgv) Argv.push_back(A.data());
    Argv.push_back(nullptr);
    FPid = fork();
    if (FPid == 0) {
      const int Null = open("/dev/null", O_RDWR);
      dup2(Null, STDIN_FILENO);
      if (AKeepFd < 0) dup2(Null, STDOUT_FILENO);
      execvp(Argv[0], Argv.data());
      _exit(127);
    }
  }
  ~TChild() { Stop(); }
  TChild(const TChild&) = delete;
  TChild& operator=(const TChild&) = delete;

  bool Running() {
    if (FPid <= 0) return false;
    int WaitStatus = 0;
    if (waitpid(FPid, &WaitStatus, WNOHANG) == FPid) {
      FPid = -1;
      return false;
    }
    return true;
  }
  // Asks the child to end and waits for it; its exit code, or minus the
  // signal that ended it. A child that does not end within 20 s (one stuck in
  // a message box, say) is killed (-SIGKILL), so a failing test fails
  // instead of hanging.
  int Stop() {
    if (FPid <= 0) return -1;
    kill(FPid, SIGTERM);
    int WaitStatus = 0;
    const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (waitpid(FPid, &WaitStatus, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > Deadline) {
        kill(FPid, SIGKILL);
        waitpid(FPid, &WaitStatus, 0);
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    FPid = -1;
    if (WIFEXITED(WaitStatus)) return WEXITSTATUS(WaitStatus);
    return WIFSIGNALED(WaitStatus) ? -WTERMSIG(WaitStatus) : -1;
  }

 private:
  pid_t FPid = -1;
};

inline std::string ReadFile(const fs::path& APath) {
  std::ifstream In(APath, std::ios::binary);
  std::stringstream S;
  S << In.rdbuf();
  return S.str();
}

inline std::vector<std::string> Lines(const std::string& AText) {
  std::vector<std::string> Out;
  std::stringstream In(AText);
  std::string Line;
  while (std::getline(In, Line)) Out.push_back(Line);
  return Out;
}

inline bool UseWindowManager() {
  const char* Mode = std::getenv("QUILLET_E2E_WM");
  return Mode == nullptr || std::string(Mode) != "none";
}

// Xvfb on a display number it picks itself, optionally openbox, and the fake
// messenger's windows: one set for the whole run.
class TX11Desktop {
 public:
  TX11Desktop() {
    int Pipe[2];
    if (pipe(Pipe) != 0) return;
    const std::string Fd = std::to_string(Pipe[1]);
    FServer = std::make_unique<TChild>(
        std::vector<std::string>{"Xvfb", "-displayfd", Fd, "-screen", "0", "1600x1000x24", "-nolisten", "tcp"},
        Pipe[1]);
    close(Pipe[1]);
    std::string Number;
    char C = 0;
    while (read(Pipe[0], &C, 1) == 1 && C != '\n') Number += C;
    close(Pipe[0]);
    if (Number.empty()) {
      Why = "Xvfb gave no display number";
      return;
    }
    setenv("DISPLAY", (":" + Number).c_str(), 1);
    Dpy = XOpenDisplay(nullptr);
    if (Dpy == nullptr) {
      Why = "no connection to the X server";
      return;
    }
    if (UseWindowManager()) {
      FManager = std::make_unique<TChild>(std::vector<std::string>{"openbox", "--sm-disable"});
      const Atom Check = XInternAtom(Dpy, "_NET_SUPPORTING_WM_CHECK", False);
      if (!WaitFor([&] { return RootProperty(Check) != 0; }) || !ManagerTakesWindows()) {
        Why = "openbox did not come up";
        return;
      }
    }
    LogPath = Temp.Path() / "messenger.log";
    const fs::path Ready = Temp.Path() / "windows.ready";
    FMessenger =
        std::make_unique<TChild>(std::vector<std::string>{FAKE_MESSENGER, "windows", LogPath.string(), Ready.string()});
    if (!WaitFor([&] { return fs::exists(Ready); })) {
      Why = "the fake messenger did not come up";
      return;
    }
    for (const auto& Line : Lines(ReadFile(Ready))) {
      std::stringstream In(Line);
      std::string Tag;
      unsigned long Id = 0;
      In >> Tag >> Id;
      Windows[Tag] = Id;
    }
    if (UseWindowManager()) {
      // Managed: framed and published in the client list.
      const Atom Extents = XInternAtom(Dpy, "_NET_FRAME_EXTENTS", False);
      for (const auto& [Tag, Wnd] : Windows)
        if (!WaitFor([&, W = Wnd] { return HasProperty(W, Extents); })) {
          Why = "openbox did not frame " + Tag;
          return;
        }
    }
    Ok = Windows.size() == fakemsg::Windows.size();
  }
  ~TX11Desktop() {
    FMessenger.reset();
    if (Dpy != nullptr) XCloseDisplay(Dpy);
    FManager.reset();
    FServer.reset();
  }

  // The manager publishes itself before it redirects maps: a window mapped
  // in between stays unmanaged. Wait until a probe window gets framed.
  bool ManagerTakesWindows() {
    const Atom State = XInternAtom(Dpy, "WM_STATE", False);
    for (int Attempt = 0; Attempt < 20; ++Attempt) {
      const Window Probe = XCreateSimpleWindow(Dpy, DefaultRootWindow(Dpy), 0, 0, 10, 10, 0, 0, 0);
      XMapWindow(Dpy, Probe);
      XSync(Dpy, False);
      bool Managed = false;
      for (int i = 0; i < 50 && !Managed; ++i) {
        Managed = HasProperty(Probe, State);
        if (!Managed) std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
      XDestroyWindow(Dpy, Probe);
      XSync(Dpy, False);
      if (Managed) return true;
    }
    return false;
  }

  static bool WaitFor(const std::function<bool()>& APredicate) {
    const auto Deadline = Clock::now() + std::chrono::milliseconds(ProcessWaitMs);
    while (Clock::now() < Deadline) {
      if (APredicate()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return APredicate();
  }

  unsigned long RootProperty(Atom AProperty) {
    Atom Type = 0;
    int Format = 0;
    unsigned long Count = 0, After = 0;
    unsigned char* Data = nullptr;
    unsigned long Value = 0;
    if (XGetWindowProperty(Dpy, DefaultRootWindow(Dpy), AProperty, 0, 1, False, AnyPropertyType, &Type, &Format, &Count,
                           &After, &Data) == Success &&
        Data != nullptr && Count > 0 && Format == 32)
      Value = *reinterpret_cast<unsigned long*>(Data);
    if (Data != nullptr) XFree(Data);
    return Value;
  }

  bool HasProperty(Window AWnd, Atom AProperty) {
    Atom Type = 0;
    int Format = 0;
    unsigned long Count = 0, After = 0;
    unsigned char* Data = nullptr;
    XGetWindowProperty(Dpy, AWnd, AProperty, 0, 4, False, AnyPropertyType, &Type, &Format, &Count, &After, &Data);
    if (Data != nullptr) XFree(Data);
    return Type != 0;
  }

  // The outer rectangle as the screen shows it: the frame the window manager
  // put round the window, or the window itself.
  TRect VisibleRect(Window AWnd) {
    Window W = AWnd;
    for (;;) {
      Window RootReturn = 0, Parent = 0;
      Window* Children = nullptr;
      unsigned Count = 0;
      XQueryTree(Dpy, W, &RootReturn, &Parent, &Children, &Count);
      if (Children != nullptr) XFree(Children);
      if (Parent == RootReturn || Parent == 0) break;
      W = Parent;
    }
    XWindowAttributes A{};
    XGetWindowAttributes(Dpy, W, &A);
    return {A.x, A.y, A.x + A.width + 2 * A.border_width, A.y + A.height + 2 * A.border_width};
  }

  bool AnyKeyDown() {
    char Keys[32] = {};
    XQueryKeymap(Dpy, Keys);
    for (char K : Keys)
      if (K != 0) return true;
    return false;
  }

  bool Ok = false;
  std::string Why;
  Display* Dpy = nullptr;
  TTempDir Temp;
  fs::path LogPath;
  std::map<std::string, unsigned long> Windows;

 private:
  std::unique_ptr<TChild> FServer;
  std::unique_ptr<TChild> FManager;
  std::unique_ptr<TChild> FMessenger;
};

inline TX11Desktop* GDesktop = nullptr;

class TDesktopEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { GDesktop = new TX11Desktop(); }
  void TearDown() override {
    delete GDesktop;
    GDesktop = nullptr;
  }
};

}  // namespace x11e2e
