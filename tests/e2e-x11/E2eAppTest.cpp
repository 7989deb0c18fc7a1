// The program itself on a real X server, started as an agent starts it: its
// panel docks beside the fake messenger's chat window and hides when another
// program comes to the front; a logout (SIGTERM) ends it cleanly.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "X11Desktop.h"
#include "platform/zPlatform.h"
#include "platform/zWindowSystem.h"
#include "x11/zX11Platform.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

using namespace x11e2e;

namespace {

class E2eApp : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(GDesktop, nullptr);
    ASSERT_TRUE(GDesktop->Ok) << GDesktop->Why;
    // The program's windows come and go while we walk the tree.
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    Platform = TX11Platform::Open();
    ASSERT_NE(Platform, nullptr);
    // The program's data, lock and settings in folders of this test.
    for (const char* Name : {"home", "data", "runtime"}) fs::create_directories(Folder.Path() / Name);
    chmod((Folder.Path() / "runtime").c_str(), 0700);
    setenv("HOME", (Folder.Path() / "home").c_str(), 1);
    setenv("XDG_DATA_HOME", (Folder.Path() / "data").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (Folder.Path() / "runtime").c_str(), 1);
  }
  void TearDown() override { Platform.reset(); }

  // The panel on the screen, if it is mapped: the program's window with its
  // caption (the start screen has none; the main form never shows).
  std::optional<Window> MappedProgramWindow() {
    std::optional<Window> Found;
    Walk(DefaultRootWindow(GDesktop->Dpy), 0, Found);
    return Found;
  }

  std::string Caption(Window AWnd) {
    Display* Dpy = GDesktop->Dpy;
    Atom Type = 0;
    int Format = 0;
    unsigned long Count = 0, After = 0;
    unsigned char* Data = nullptr;
    std::string Text;
    if (XGetWindowProperty(Dpy, AWnd, XInternAtom(Dpy, "_NET_WM_NAME", False), 0, 1024, False,
                           XInternAtom(Dpy, "UTF8_STRING", False), &Type, &Format, &Count, &After, &Data) == Success &&
        Data != nullptr && Format == 8)
      Text.assign(reinterpret_cast<char*>(Data), Count);
    if (Data != nullptr) XFree(Data);
    return Text;
  }

  void Walk(Window AWnd, int ADepth, std::optional<Window>& AFound) {
    Window RootReturn = 0, Parent = 0;
    Window* Children = nullptr;
    unsigned Count = 0;
    if (XQueryTree(GDesktop->Dpy, AWnd, &RootReturn, &Parent, &Children, &Count) == 0) return;
    for (unsigned i = 0; i < Count && !AFound; ++i) {
      XClassHint Hint{};
      if (XGetClassHint(GDesktop->Dpy, Children[i], &Hint) != 0) {
        const bool Ours = Hint.res_class != nullptr && std::string(Hint.res_class) == "quillet" &&
                          Caption(Children[i]).rfind("Vantorm客服聊天助手", 0) == 0;
        if (Hint.res_name != nullptr) XFree(Hint.res_name);
        if (Hint.res_class != nullptr) XFree(Hint.res_class);
        XWindowAttributes A{};
        if (Ours && XGetWindowAttributes(GDesktop->Dpy, Children[i], &A) != 0 && A.map_state == IsViewable &&
            A.width > 100)
          AFound = Children[i];
      } else if (ADepth < 2) {
        Walk(Children[i], ADepth + 1, AFound);
      }
    }
    if (Children != nullptr) XFree(Children);
  }

  // Brings the window to the front, again if something took the front from
  // it meanwhile (the panel takes the focus once when it first shows).
  void KeepInFront(const std::string& ATag) {
    TWindowSystem& Ws = TPlatform::Windows();
    const TWnd Wnd = GDesktop->Windows.at(ATag);
    Platform->DispatchEvents();
    if (Ws.GetForegroundWindow() != Wnd) Ws.SetForegroundWindow(Wnd);
  }

  TTempDir Folder;
  std::unique_ptr<TX11Platform> Platform;
};

TEST_F(E2eApp, ThePanelDocksBesideTheChatWindowAndHidesForAnotherProgram) {
  TChild Program({QUILLET_APP});
  // Up: the database made in the agent's data folder, the panel on screen.
  ASSERT_TRUE(TX11Desktop::WaitFor([&] { return MappedProgramWindow().has_value(); })) << "the panel never showed";
  EXPECT_TRUE(fs::exists(Folder.Path() / "data/quillet/knowledge.fdb"));

  const TRect Chat = GDesktop->VisibleRect(GDesktop->Windows.at("wechat-main"));
  const TRect Expected{Chat.Right + 8, Chat.Top + 6, 0, Chat.Bottom - 6};
  TRect Seen{};
  const bool Docked = TX11Desktop::WaitFor([&] {
    KeepInFront("wechat-main");
    const std::optional<Window> Panel = MappedProgramWindow();
    if (!Panel) return false;
    Seen = GDesktop->VisibleRect(*Panel);
    return Seen.Left == Expected.Left && Seen.Top == Expected.Top && Seen.Bottom == Expected.Bottom;
  });
  EXPECT_TRUE(Docked) << "panel at " << Seen.Left << "," << Seen.Top << "-" << Seen.Right << "," << Seen.Bottom
                      << ", expected left " << Expected.Left << ", top " << Expected.Top << ", bottom "
                      << Expected.Bottom;

  EXPECT_TRUE(TX11Desktop::WaitFor([&] {
    KeepInFront("other-program");
    return !MappedProgramWindow().has_value();
  })) << "the panel stayed on screen";

  EXPECT_EQ(Program.Stop(), 0);
}

TEST_F(E2eApp, AClickOnAQuickPhrasePastesItIntoTheDockedChat) {
  TChild Program({QUILLET_APP});
  ASSERT_TRUE(TX11Desktop::WaitFor([&] { return MappedProgramWindow().has_value(); })) << "the panel never showed";
  const std::size_t LogBefore = Lines(ReadFile(GDesktop->LogPath)).size();
  const TRect Chat = GDesktop->VisibleRect(GDesktop->Windows.at("wechat-main"));
  std::optional<Window> Panel;
  ASSERT_TRUE(TX11Desktop::WaitFor([&] {
    KeepInFront("wechat-main");
    Panel = MappedProgramWindow();
    return Panel && GDesktop->VisibleRect(*Panel).Left == Chat.Right + 8;
  })) << "the panel never docked";

  // The bar's first label ("你好" in a new database) sits 4,1 into the
  // quick-phrase strip, which stands above the 76-pixel bottom strip.
  Display* Dpy = GDesktop->Dpy;
  XWindowAttributes A{};
  ASSERT_NE(XGetWindowAttributes(Dpy, *Panel, &A), 0);
  int X = 0, Y = 0;
  Window Child = 0;
  XTranslateCoordinates(Dpy, *Panel, DefaultRootWindow(Dpy), 0, 0, &X, &Y, &Child);
  XTestFakeMotionEvent(Dpy, -1, X + 4 + 8, Y + A.height - 76 - 40 + 1 + 9, CurrentTime);
  XTestFakeButtonEvent(Dpy, 1, True, CurrentTime);
  XTestFakeButtonEvent(Dpy, 1, False, CurrentTime);
  XFlush(Dpy);

  const std::string Pasted = "wechat-main\tpaste\ttext\t" + fakemsg::Escape("你好") + "\t";
  EXPECT_TRUE(TX11Desktop::WaitFor([&] {
    Platform->DispatchEvents();
    const auto All = Lines(ReadFile(GDesktop->LogPath));
    for (std::size_t I = LogBefore; I < All.size(); ++I)
      if (All[I].rfind(Pasted, 0) == 0) return true;
    return false;
  })) << "the chat window got no paste of the phrase";
  EXPECT_TRUE(Program.Running()) << "the program ended after the send";
  EXPECT_EQ(Program.Stop(), 0);
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::AddGlobalTestEnvironment(new TDesktopEnvironment);
  return RUN_ALL_TESTS();
}
