// End to end on a real X server: the core over the X11 backend, against the
// fake messenger's windows, in Xvfb with openbox (QUILLET_E2E_WM=openbox) or
// without a window manager (QUILLET_E2E_WM=none).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "FakeMessengerX11.h"
#include "X11Desktop.h"
#include "core/detection/Unit_AssistantPanel.h"
#include "core/detection/Unit_ChatAssistant.h"
#include "core/detection/Unit_ChatWindowDetector.h"
#include "core/detection/Unit_DetectionGlobals.h"
#include "core/platform/zClipboard.h"
#include "core/platform/zKeyboard.h"
#include "core/platform/zPlatform.h"
#include "core/platform/zSystemServices.h"
#include "core/platform/zWindowSystem.h"
#include "core/settings/Unit_SettingField.h"
#include "support/ScriptedDialogs.h"
#include "support/TempDir.h"
#include "platform/x11/zPicture_X11.h"
#include "platform/x11/zWindowSystem_X11.h"
#include "platform/x11/zX11Platform.h"

// Xlib last: its macros (None, Bool, Status) would break the headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <png.h>

using namespace x11e2e;

namespace {

// The width is fixed here because the rectangle an assistant docks to runs on to 9999 at the
// right; only its left, top and height are used for the window.
constexpr int PanelWidth = 240;

// The side panel as a real window of this process that never takes the focus.
class TE2ePanel : public TAssistantPanel {
 public:
  explicit TE2ePanel(Display* ADpy) : FDpy(ADpy) {
    XSetWindowAttributes A{};
    // Override-redirect keeps a window manager from framing, placing or focusing the window, so it
    // lands exactly where ShowToChatWindowSide puts it.
    A.override_redirect = True;
    A.background_pixel = BlackPixel(ADpy, DefaultScreen(ADpy));
    FWnd = XCreateWindow(ADpy, DefaultRootWindow(ADpy), 0, 0, PanelWidth, 400, 0, CopyFromParent, InputOutput,
                         CopyFromParent, CWOverrideRedirect | CWBackPixel, &A);
  }
  // The connection is borrowed, not owned: it must still be open when the panel goes.
  ~TE2ePanel() override { XDestroyWindow(FDpy, FWnd); }

  TWnd Handle() const override { return FWnd; }
  // This is the panel's own record of the last Hide or ShowToChatWindowSide, not an answer from
  // the X server.
  bool Visible() const override { return FVisible; }
  void Hide() override {
    XUnmapWindow(FDpy, FWnd);
    // Xlib only queues requests; without the flush the unmapping could wait until something else
    // is sent on this connection.
    XFlush(FDpy);
    FVisible = false;
  }
  // Needs CurrentChatAssistant to be set, since the place to dock comes from it.
  void ShowToChatWindowSide() override {
    Docked = CurrentChatAssistant->GetRightSideRect();
    XMoveResizeWindow(FDpy, FWnd, Docked.Left, Docked.Top, PanelWidth, static_cast<unsigned>(Docked.Height()));
    XMapRaised(FDpy, FWnd);
    XFlush(FDpy);
    FIsManualShown = false;
    FVisible = true;
  }
  std::vector<TOwnedComponent> OwnedComponents() const override { return {}; }

  // The last rectangle asked for, kept whole with its right edge of 9999 so that tests can compare
  // it. Hide leaves it unchanged, so Visible has to be checked separately.
  TRect Docked;

 private:
  Display* FDpy;
  Window FWnd = 0;
  bool FVisible = false;
};

// The detection's timer switch does nothing here because the tests call Tick themselves; the
// helper label is kept so that a test can compare it.
class TE2eHost : public TDetectionHost {
 public:
  void SetDetectTimerEnabled(bool) override {}
  void SetCurrentHelperLabel(const std::string& AText) override { Label = AText; }
  std::string Label;
};

// Each test gets a fresh platform, panel and detector, but the messenger's windows and its log
// belong to GDesktop and outlive the test. A test that moves or renames a window therefore puts it
// back. Two X connections are in play: GDesktop->Dpy for the test and its panel, and the
// platform's own, which is served only when DispatchEvents runs.
class E2eX11 : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(GDesktop, nullptr);
    ASSERT_TRUE(GDesktop->Ok) << GDesktop->Why;
    Platform = TX11Platform::Open();
    ASSERT_NE(Platform, nullptr);
    SetActiveSetting(&Setting);
    // These two are globals: left over from an earlier test, they would make the detector believe
    // it is already docked.
    ChatWindowParams = TForegroundWindowParams{};
    CurrentChatAssistant = nullptr;
    Assistants.InitAssistantList();
    Panel = std::make_unique<TE2ePanel>(GDesktop->Dpy);
    Detector = std::make_unique<TChatWindowDetector>(Assistants, Host);
    Detector->SetPanel(Panel.get());
    // Taken last, so Log can skip whatever earlier tests made the messenger write.
    LogLinesBefore = Lines(ReadFile(GDesktop->LogPath)).size();
  }
  // The detector goes first because it holds a plain pointer to the panel. The globals are cleared
  // while the assistant list and the settings they point into still exist, and the platform closes
  // last.
  void TearDown() override {
    Detector.reset();
    Panel.reset();
    ChatWindowParams = TForegroundWindowParams{};
    CurrentChatAssistant = nullptr;
    SetActiveSetting(nullptr);
    Platform.reset();
  }

  // Inside the fixture this name hides Xlib's Window type, which is why the tests write ::Window
  // for the type. An unknown tag throws from at().
  TWnd Window(const std::string& ATag) { return GDesktop->Windows.at(ATag); }

  // Serves our connection (the clipboard we own) while waiting for another
  // process.
  bool PumpUntil(const std::function<bool()>& APredicate) {
    const auto Deadline = Clock::now() + std::chrono::milliseconds(ProcessWaitMs);
    while (Clock::now() < Deadline) {
      // Another process that pastes from us waits for our answer, so a plain sleep here would
      // leave both sides waiting until the deadline.
      Platform->DispatchEvents();
      if (APredicate()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // One last look, so that a condition that came true during the final sleep still counts.
    return APredicate();
  }

  // The request to come to the front is only a request; a window manager carries it out later, so
  // the wait ends when the backend itself reports the window in front.
  void Activate(const std::string& ATag) {
    TWindowSystem& Ws = TPlatform::Windows();
    Ws.SetForegroundWindow(Window(ATag));
    ASSERT_TRUE(PumpUntil([&] { return Ws.GetForegroundWindow() == Window(ATag); })) << ATag;
  }

  // Ticks until the detection reaches the state asked for: the window
  // manager may still be settling its focus after an activation.
  bool TickUntil(const std::function<bool()>& APredicate) {
    return PumpUntil([&] {
      // The tick comes before the check, so at least one tick runs even when the condition already
      // holds.
      Detector->Tick();
      return APredicate();
    });
  }

  // Leaves CurrentChatAssistant set and ChatWindowParams describing the window, which the sending
  // tests rely on when they use the assistant directly.
  void DockTo(const std::string& ATag) {
    Activate(ATag);
    ASSERT_TRUE(TickUntil([&] { return ChatWindowParams.CurrentWnd == Window(ATag); })) << ATag;
    ASSERT_NE(CurrentChatAssistant, nullptr) << ATag;
    ASSERT_EQ(ChatWindowParams.CurrentWnd, Window(ATag));
  }

  // The messenger's log lines of one window since the test began.
  std::vector<std::string> Log(const std::string& ATag) {
    // The windows share one log file, each line starting with the window's tag and a tab. The tab
    // is part of the prefix so that one tag cannot match a longer one. For "qq-chat", the line
    // "qq-chat\tkey\tv\tC" comes out as "key\tv\tC".
    std::vector<std::string> Out;
    const auto All = Lines(ReadFile(GDesktop->LogPath));
    for (std::size_t i = LogLinesBefore; i < All.size(); ++i)
      if (All[i].rfind(ATag + "\t", 0) == 0) Out.push_back(All[i].substr(ATag.size() + 1));
    return Out;
  }

  // Waits until the window's log holds ALine.
  bool LogHas(const std::string& ATag, const std::string& ALine) {
    // The log is read again on each round because the messenger, a separate process, is still
    // writing it. The match is on the whole line after the tag, not on a prefix.
    return PumpUntil([&] {
      for (const auto& L : Log(ATag))
        if (L == ALine) return true;
      return false;
    });
  }

  // The key presses and pastes of a window, in order (releases left out).
  std::vector<std::string> Strokes(const std::string& ATag) {
    // Clicks stay in the list too, which the WeChat test uses to check that the click comes before
    // the first paste.
    std::vector<std::string> Out;
    for (const auto& L : Log(ATag))
      if (L.rfind("keyup\t", 0) != 0) Out.push_back(L);
    return Out;
  }

  // What the clipboard holds, read by another process.
  std::map<std::string, std::string> DumpClipboard() {
    // The number makes the name new each time: the wait below is for the file to exist, and an old
    // one would end it at once.
    const fs::path Out = GDesktop->Temp.Path() / ("dump" + std::to_string(++Dumps));
    TChild Dump({FAKE_MESSENGER, "dump", Out.string()});
    // The dumping process may have to ask this one for the clipboard, so the wait must serve our
    // connection.
    EXPECT_TRUE(PumpUntil([&] { return fs::exists(Out); }));
    std::map<std::string, std::string> Facts;
    for (const auto& L : Lines(ReadFile(Out))) {
      const auto Tab = L.find('\t');
      const std::string Key = L.substr(0, Tab);
      const std::string Value = Tab == std::string::npos ? "" : L.substr(Tab + 1);
      // A key that occurs more than once collects its values: two "target" lines with A and B
      // become "A,B". A line without a tab becomes a key with an empty value.
      Facts[Key] = Facts.count(Key) ? Facts[Key] + "," + Value : Value;
    }
    return Facts;
  }

  // The agent copies text and a picture in another program.
  std::unique_ptr<TChild> AgentCopies(const std::string& AText, const fs::path& APicture) {
    // The copier creates this file, and its appearance ends the wait below. The caller keeps the
    // returned child for the rest of the test, because an X selection stores nothing on the
    // server: its owner has to be there to answer.
    const fs::path Ready = GDesktop->Temp.Path() / ("copy" + std::to_string(++Dumps));
    auto Copier = std::make_unique<TChild>(
        std::vector<std::string>{FAKE_MESSENGER, "copy", Ready.string(), AText, APicture.string()});
    EXPECT_TRUE(PumpUntil([&] { return fs::exists(Ready); }));
    return Copier;
  }

  // A picture file: a noisy square (large enough to travel in pieces), with
  // a transparent top-left corner when asked.
  fs::path MakePicture(const std::string& AName, int ASide, bool ATransparentCorner) {
    TRgbaPicture Picture;
    Picture.Width = Picture.Height = ASide;
    // Four bytes a pixel, so the 300-pixel square is 360000 bytes before compression.
    Picture.Pixels.resize(static_cast<std::size_t>(ASide) * ASide * 4);
    // Noise does not compress: the file stays large. A fixed start keeps
    // every run's picture the same.
    std::minstd_rand Noise(7);
    // Bytes run red, green, blue, alpha, so each index with remainder 3 is an alpha byte and is
    // made opaque.
    for (std::size_t i = 0; i < Picture.Pixels.size(); ++i)
      Picture.Pixels[i] = i % 4 == 3 ? 255 : static_cast<std::uint8_t>(Noise() >> 8);
    // The corner is the single first pixel, made transparent black. Dropping its alpha would turn
    // it black and blending it onto white turns it white, so the paste shows which was done.
    if (ATransparentCorner)
      for (int i = 0; i < 4; ++i) Picture.Pixels[static_cast<std::size_t>(i)] = 0;
    const auto Png = EncodePngKeepingAlpha(Picture);
    const fs::path Path = GDesktop->Temp.Path() / AName;
    std::ofstream(Path, std::ios::binary)
        .write(reinterpret_cast<const char*>(Png.data()), static_cast<std::streamsize>(Png.size()));
    return Path;
  }

  static std::vector<unsigned char> EncodePngKeepingAlpha(const TRgbaPicture& P);

  std::unique_ptr<TX11Platform> Platform;
  TSettingField Setting;
  TScriptedDialogs Dialogs;
  TChatAssistantList Assistants;
  TE2eHost Host;
  std::unique_ptr<TE2ePanel> Panel;
  std::unique_ptr<TChatWindowDetector> Detector;
  std::size_t LogLinesBefore = 0;
  // Names of the files other processes write, unique over the whole run.
  static inline int Dumps = 0;
};

}  // namespace

// libpng's simplified API is called twice: with no buffer it only reports the size needed, then it
// writes into a buffer of that size. The final resize cuts the vector to the bytes really written.
// A row stride of 0 means the rows are packed without gaps, as MakePicture fills them.
std::vector<unsigned char> E2eX11::EncodePngKeepingAlpha(const TRgbaPicture& P) {
  png_image Image{};
  Image.version = PNG_IMAGE_VERSION;
  Image.width = static_cast<png_uint_32>(P.Width);
  Image.height = static_cast<png_uint_32>(P.Height);
  Image.format = PNG_FORMAT_RGBA;
  png_alloc_size_t Size = 0;
  png_image_write_to_memory(&Image, nullptr, &Size, 0, P.Pixels.data(), 0, nullptr);
  std::vector<unsigned char> Out(Size);
  png_image_write_to_memory(&Image, Out.data(), &Size, 0, P.Pixels.data(), 0, nullptr);
  Out.resize(Size);
  return Out;
}

// Checks the snapshot and the matching rules on their own, without the detector, for every window
// the messenger defines.
TEST_F(E2eX11, TheMessengersChatWindowsAreRecognisedAndNoOthers) {
  for (const auto& W : fakemsg::Windows) {
    Activate(W.Tag);
    TForegroundWindowParams Snapshot;
    Snapshot.Init_By(TPlatform::Windows().GetForegroundWindow());
    EXPECT_EQ(Snapshot.CurrentWnd, Window(W.Tag));
    EXPECT_EQ(Snapshot.CurrentClassName, W.Class) << W.Tag;
    EXPECT_EQ(Snapshot.CurrentCaption, W.Title) << W.Tag;
    // The expected rectangle is the visible one, including whatever frame a window manager has
    // added.
    EXPECT_EQ(Snapshot.CurrentRect, GDesktop->VisibleRect(Window(W.Tag))) << W.Tag;
    // A null result is compared as an empty class name, so a window no assistant should match has
    // an empty Expected.
    const TChatAssistant* Matched = Assistants.GetMatchedAssistant(Snapshot);
    EXPECT_EQ(Matched ? Matched->ClassName() : "", W.Expected) << W.Tag;
  }
}

TEST_F(E2eX11, TheDialogIsOwnedByTheChatWindowAndCountsAsADialog) {
  TWindowSystem& Ws = TPlatform::Windows();
  // The backend gives a dialog's owner as its parent, and 0 for a window that has none.
  EXPECT_EQ(Ws.GetParent(Window("wechat-dialog")), Window("wechat-main"));
  EXPECT_EQ(Ws.GetParent(Window("wechat-main")), 0u);
  // "#32770" is the class name Windows gives its standard dialogs. The search must return the
  // messenger's dialog and nothing else.
  const auto Found = Ws.FindTopLevelWindows("#32770");
  EXPECT_EQ(Found, std::vector<TWnd>{Window("wechat-dialog")});
  EXPECT_EQ(Ws.FindTopLevelWindows("qq").size(), 2u);
}

TEST_F(E2eX11, ThePanelDocksAgainstTheVisibleFrameAndHidesForOtherWindows) {
  DockTo("wechat-main");
  const TRect Visible = GDesktop->VisibleRect(Window("wechat-main"));
  EXPECT_EQ(ChatWindowParams.CurrentRect, Visible);
  if (UseWindowManager()) {
    // The frame is really there: the window's own rectangle is smaller.
    XWindowAttributes A{};
    XGetWindowAttributes(GDesktop->Dpy, Window("wechat-main"), &A);
    EXPECT_GT(Visible.Height(), A.height);
  }
  // For WeChat the panel stands 8 to the right of the visible frame and is 6 shorter at top and
  // bottom. A frame with right 860, top 100 and bottom 660 would give {868, 106, 9999, 654}.
  EXPECT_EQ(Panel->Docked, (TRect{Visible.Right + 8, Visible.Top + 6, 9999, Visible.Bottom - 6}));
  EXPECT_TRUE(Panel->Visible());
  EXPECT_EQ(Host.Label, "TChatAssistant_WeChat");

  // Nothing changed: the next tick leaves the panel alone.
  Detector->Tick();
  // The WeChat assistant is the last in the list; the same pointer after another tick shows that
  // the docking was kept.
  EXPECT_EQ(CurrentChatAssistant, Assistants.Items().back().get());

  Activate("qq-chat");
  ASSERT_TRUE(TickUntil([&] { return ChatWindowParams.CurrentWnd == Window("qq-chat"); }));
  const TRect Qq = GDesktop->VisibleRect(Window("qq-chat"));
  // QQ docks with other distances than WeChat: 1 to the right, 8 at top and bottom.
  EXPECT_EQ(Panel->Docked, (TRect{Qq.Right + 1, Qq.Top + 8, 9999, Qq.Bottom - 8}));

  Activate("other-program");
  // Any window no assistant matches ends the docking: the current assistant becomes null and the
  // panel is hidden.
  EXPECT_TRUE(TickUntil([&] { return CurrentChatAssistant == nullptr; }));
  EXPECT_FALSE(Panel->Visible());
}

TEST_F(E2eX11, TextAndPictureArePastedAndSentAndTheAgentsClipboardComesBack) {
  const fs::path AgentPicture = MakePicture("agent.png", 300, false);
  // The upper-case extension covers file names whose ending is not in lower case.
  const fs::path Phrase = MakePicture("phrase.PNG", 64, true);
  const auto Copier = AgentCopies("客服自己的剪贴板", AgentPicture);
  // Read before anything is sent, as the reference for what must be on the clipboard afterwards.
  auto Before = DumpClipboard();
  ASSERT_EQ(Before["text"], "客服自己的剪贴板");

  DockTo("wechat-main");
  ASSERT_TRUE(CurrentChatAssistant->SendTextAndImage(" 您好，\n请稍等 ", Phrase.string()));
  // Return is the last stroke, so once it is logged the click and both pastes are in the log as
  // well.
  ASSERT_TRUE(LogHas("wechat-main", "key\tReturn\t-"));
  // The click that focuses the input box lands 100 from the right edge and 40 above the bottom: a
  // window 760 by 560 would be clicked at 660, 520.
  const int ClickX = ChatWindowParams.Width() - 100;
  const int ClickY = ChatWindowParams.Height() - 40;
  // The whole list is compared, so an extra, missing or swapped stroke fails too. The text arrives
  // with its outer spaces and line break unchanged.
  EXPECT_EQ(Strokes("wechat-main"), (std::vector<std::string>{
                                        "click\t" + std::to_string(ClickX) + "\t" + std::to_string(ClickY),
                                        "key\tControl_L\t-",
                                        "key\tv\tC",
                                        "paste\ttext\t" + fakemsg::Escape(" 您好，\n请稍等 ") + "\tsecret",
                                        "key\tControl_L\t-",
                                        "key\tv\tC",
                                        // The transparent corner reaches the chat white.
                                        "paste\tpng\t64x64 ffffffff\tsecret",
                                        "key\tReturn\t-",
                                    }));
  auto After = DumpClipboard();
  EXPECT_EQ(After["text"], Before["text"]);
  EXPECT_EQ(After["png"], Before["png"]);
  // The x-kde-passwordManagerHint target asks clipboard managers not to record the content. It
  // must not stay on the agent's own content after the restore. A dump without target lines passes
  // as well.
  EXPECT_EQ(After.count("target") ? After["target"].find("x-kde-passwordManagerHint") : std::string::npos,
            std::string::npos);
  // A key left down would change what the agent types next, and would spoil the following tests on
  // the same display.
  EXPECT_FALSE(GDesktop->AnyKeyDown());
}

TEST_F(E2eX11, AFileIsPastedAsAFileListAndTheClipboardComesBack) {
  // Chinese characters, a space and a "#" in the name all need escaping in a file URI.
  const fs::path File = GDesktop->Temp.Path() / "报价 单#1.pdf";
  std::ofstream(File) << "%PDF";
  const auto Copier = AgentCopies("agent text", MakePicture("agent2.png", 40, false));
  auto Before = DumpClipboard();

  DockTo("wechat-main");
  // The spaces around the path must be trimmed: the URI expected below has none.
  ASSERT_TRUE(CurrentChatAssistant->SendFile("  " + File.string() + " "));
  ASSERT_TRUE(LogHas("wechat-main", "key\tReturn\t-"));
  // Each UTF-8 byte outside the plain characters becomes its own escape: 报 is %E6%8A%A5 and the
  // space is %20. In "%231.pdf" the "#" is %23 and the 1 belongs to the name.
  const std::string Uri = "file://" + GDesktop->Temp.Path().string() + "/%E6%8A%A5%E4%BB%B7%20%E5%8D%95%231.pdf";
  const auto Strokes_ = Strokes("wechat-main");
  // The click, Control_L and v come before the paste, so the paste is at index 3; the size check
  // keeps that access within the list.
  ASSERT_GE(Strokes_.size(), 5u);
  // The file is offered in two forms: a URI list whose line ends in CR LF, and the word "copy"
  // followed by the URI on a new line, as GNOME's file manager writes it.
  EXPECT_EQ(Strokes_[3],
            "paste\tfiles\t" + fakemsg::Escape(Uri + "\r\n") + "\t" + fakemsg::Escape("copy\n" + Uri) + "\tsecret");
  EXPECT_EQ(Strokes_.back(), "key\tReturn\t-");
  auto After = DumpClipboard();
  EXPECT_EQ(After["text"], Before["text"]);
  EXPECT_EQ(After["png"], Before["png"]);
  EXPECT_FALSE(GDesktop->AnyKeyDown());
}

TEST_F(E2eX11, QqGetsTextAndEnterAndAnEmptyClipboardStaysEmpty) {
  // Nobody owns the clipboard.
  XSetSelectionOwner(GDesktop->Dpy, XInternAtom(GDesktop->Dpy, "CLIPBOARD", False), 0, CurrentTime);
  // Makes sure the server has dropped the owner before another process, on another connection,
  // looks.
  XSync(GDesktop->Dpy, False);
  ASSERT_EQ(DumpClipboard()["owner"], "none");

  DockTo("qq-chat");
  // An empty picture path means text alone: the strokes below hold a single paste.
  ASSERT_TRUE(CurrentChatAssistant->SendTextAndImage("在吗", ""));
  ASSERT_TRUE(LogHas("qq-chat", "key\tReturn\t-"));
  // Unlike WeChat, QQ gets no click first; the strokes start with Ctrl+V.
  EXPECT_EQ(Strokes("qq-chat"), (std::vector<std::string>{"key\tControl_L\t-", "key\tv\tC", "paste\ttext\t在吗\tsecret",
                                                          "key\tReturn\t-"}));
  // Restoring an empty clipboard means leaving it without an owner, not owning an empty text.
  EXPECT_EQ(DumpClipboard()["owner"], "none");
  EXPECT_FALSE(GDesktop->AnyKeyDown());
}

TEST_F(E2eX11, AStrokeWaitsUntilTheAgentLetsGoOfCtrl) {
  DockTo("qq-chat");
  Setting.QQ->MessageKey = static_cast<std::int32_t>(TMessageKey::mkEnter);
  // The agent still holds Ctrl from his last shortcut and lets go a moment
  // later: our Enter must not become Ctrl+Enter.
  Display* Agent = XOpenDisplay(nullptr);
  ASSERT_NE(Agent, nullptr);
  // The right Ctrl is used because our own strokes press the left one, so the log can tell the two
  // apart.
  const KeyCode Ctrl = XKeysymToKeycode(Agent, XK_Control_R);
  XTestFakeKeyEvent(Agent, Ctrl, True, CurrentTime);
  XSync(Agent, False);
  // The release needs its own thread because the send below blocks this one while it waits. From
  // here until the join, only that thread uses the Agent connection.
  std::thread LetGo([Agent, Ctrl] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    XTestFakeKeyEvent(Agent, Ctrl, False, CurrentTime);
    XSync(Agent, False);
  });
  ASSERT_TRUE(CurrentChatAssistant->SendTextAndImage("好的", ""));
  // The connection may be closed only after the thread has finished with it.
  LetGo.join();
  XCloseDisplay(Agent);
  ASSERT_TRUE(LogHas("qq-chat", "key\tReturn\t-"));
  const auto All = Log("qq-chat");
  // Matched by prefix because a modifier column follows the key name.
  const auto Released =
      std::find_if(All.begin(), All.end(), [](const std::string& L) { return L.rfind("keyup\tControl_R", 0) == 0; });
  const auto Ours = std::find(All.begin(), All.end(), "key\tControl_L\t-");
  ASSERT_NE(Released, All.end());
  // Both iterators point into the same list, so the smaller one was logged earlier: the agent's
  // release came before our first Ctrl press.
  EXPECT_LT(Released, Ours);
  EXPECT_FALSE(GDesktop->AnyKeyDown());
}

TEST_F(E2eX11, ASteadyChatWindowCostsTheTickNoRoundTrip) {
  DockTo("wechat-main");
  XSync(GDesktop->Dpy, False);
  // Once the window manager's and the panel's own changes have come in, the
  // ticks settle. Without a window manager the input focus has no event to
  // follow: one question per tick.
  const std::uint64_t Steady = UseWindowManager() ? 0u : 5u;
  std::uint64_t Used = 0;
  // Each attempt measures five ticks, and the loop ends with the first that stays within the
  // limit. Up to 50 attempts with 20 ms between them give late events about a second to arrive.
  for (int Attempt = 0; Attempt < 50; ++Attempt) {
    const std::uint64_t Before = Platform->Windows().RoundTrips();
    for (int i = 0; i < 5; ++i) Detector->Tick();
    // RoundTrips is a running total, so only the difference belongs to these five ticks.
    Used = Platform->Windows().RoundTrips() - Before;
    if (Used <= Steady) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_LE(Used, Steady);
  // Ticks would also be cheap if the detection had let go of the window, so the docking is checked
  // as well.
  EXPECT_EQ(ChatWindowParams.CurrentWnd, Window("wechat-main"));

  // A change the cache must see: a new title is read again.
  const TWnd Chat = Window("wechat-main");
  // The change is made on the test's connection, so the backend can learn of it only from the
  // server. The length is in bytes, as format 8 requires: three characters here make nine.
  XChangeProperty(GDesktop->Dpy, Chat, XInternAtom(GDesktop->Dpy, "_NET_WM_NAME", False),
                  XInternAtom(GDesktop->Dpy, "UTF8_STRING", False), 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>("客户乙"), static_cast<int>(std::strlen("客户乙")));
  XSync(GDesktop->Dpy, False);
  EXPECT_TRUE(PumpUntil([&] { return TPlatform::Windows().GetWindowText(Chat) == "客户乙"; }));
  // The window is shared by all tests, and the recognition test compares its title, so the old one
  // goes back.
  XChangeProperty(GDesktop->Dpy, Chat, XInternAtom(GDesktop->Dpy, "_NET_WM_NAME", False),
                  XInternAtom(GDesktop->Dpy, "UTF8_STRING", False), 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>("微信"), static_cast<int>(std::strlen("微信")));
  XSync(GDesktop->Dpy, False);
  EXPECT_TRUE(PumpUntil([&] { return TPlatform::Windows().GetWindowText(Chat) == "微信"; }));
}

TEST_F(E2eX11, AMovedChatWindowIsFollowed) {
  DockTo("qq-chat");
  const TRect Old = ChatWindowParams.CurrentRect;
  XMoveWindow(GDesktop->Dpy, Window("qq-chat"), 200, 150);
  XSync(GDesktop->Dpy, False);
  // A window manager may move its frame and the window at different moments, so the test first
  // waits for any change and then for the final rectangle.
  ASSERT_TRUE(PumpUntil([&] {
    Detector->Tick();
    return ChatWindowParams.CurrentRect != Old;
  }));
  EXPECT_TRUE(PumpUntil([&] {
    Detector->Tick();
    return ChatWindowParams.CurrentRect == GDesktop->VisibleRect(Window("qq-chat"));
  }));
  EXPECT_EQ(Panel->Docked.Left, ChatWindowParams.CurrentRect.Right + 1);
  // Puts the window back for the tests that follow.
  XMoveWindow(GDesktop->Dpy, Window("qq-chat"), 120, 120);
  XSync(GDesktop->Dpy, False);
}

// Under a window manager the program ticks only when the backend reports a
// change: every change the detection reads must come as a report. Without
// one the focus sends us nothing, and the program polls.
TEST_F(E2eX11, UnderAWindowManagerEveryChangeTheDetectionReadsIsReported) {
  TWindowSystem& Ws = TPlatform::Windows();
  EXPECT_EQ(Ws.ReportsChanges(), UseWindowManager());
  if (!UseWindowManager()) GTEST_SKIP() << "without a window manager the detection polls";
  int Reports = 0;
  // The handler refers to a local variable, so it has to be removed before the test returns.
  Ws.SetChangeHandler([&] { ++Reports; });
  // As the program runs it: a tick after a report, none without.
  auto TickOnReports = [&](const std::function<bool()>& APredicate) {
    return PumpUntil([&] {
      if (Reports > 0) {
        // Reset before the tick, so that a report arriving during the tick leads to another one
        // instead of being lost.
        Reports = 0;
        Detector->Tick();
      }
      return APredicate();
    });
  };
  const TWnd Chat = Window("qq-chat");
  auto Rename = [&](const char* ATitle) {
    XChangeProperty(GDesktop->Dpy, Chat, XInternAtom(GDesktop->Dpy, "_NET_WM_NAME", False),
                    XInternAtom(GDesktop->Dpy, "UTF8_STRING", False), 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(ATitle), static_cast<int>(std::strlen(ATitle)));
    XSync(GDesktop->Dpy, False);
  };
  // Compares with the window's real rectangle, so a panel docked at an outdated position does not
  // count.
  auto DockedBesideChat = [&] {
    return CurrentChatAssistant != nullptr && ChatWindowParams.CurrentWnd == Chat && Panel->Visible() &&
           ChatWindowParams.CurrentRect == GDesktop->VisibleRect(Chat) &&
           Panel->Docked.Left == ChatWindowParams.CurrentRect.Right + 1;
  };
  auto Undocked = [&] { return CurrentChatAssistant == nullptr && !Panel->Visible(); };

  // Evaluated only when an expectation fails, so it shows the state at the end of the wait.
  auto State = [&] {
    return " (front " + std::to_string(Ws.GetForegroundWindow()) + ", chat " + std::to_string(Chat) + ", docked at " +
           std::to_string(ChatWindowParams.CurrentWnd) + ", minimised " + std::to_string(Ws.IsIconic(Chat)) + ")";
  };
  // The program's first look, then news only.
  Detector->Tick();
  Activate("other-program");
  EXPECT_TRUE(TickOnReports(Undocked)) << "another program in front" << State();
  Ws.SetForegroundWindow(Chat);
  EXPECT_TRUE(TickOnReports(DockedBesideChat)) << "activated" << State();

  const TRect Home = ChatWindowParams.CurrentRect;
  XMoveWindow(GDesktop->Dpy, Chat, 200, 150);
  XSync(GDesktop->Dpy, False);
  // Without the comparison with Home this could pass at once on the old position, before the move
  // has taken effect.
  EXPECT_TRUE(TickOnReports([&] { return DockedBesideChat() && ChatWindowParams.CurrentRect.Left != Home.Left; }))
      << "moved" << State();
  // Larger: the window asks for its size as the least.
  XResizeWindow(GDesktop->Dpy, Chat, 800, 600);
  XSync(GDesktop->Dpy, False);
  EXPECT_TRUE(TickOnReports([&] { return DockedBesideChat() && ChatWindowParams.Height() > Home.Height(); }))
      << "resized" << State();

  XIconifyWindow(GDesktop->Dpy, Chat, DefaultScreen(GDesktop->Dpy));
  XSync(GDesktop->Dpy, False);
  EXPECT_TRUE(TickOnReports(Undocked)) << "minimised" << State();
  // Bringing a minimised window to the front must also restore it.
  Ws.SetForegroundWindow(Chat);
  EXPECT_TRUE(TickOnReports(DockedBesideChat)) << "restored" << State();

  // In front under a caption the rule leaves out, then renamed to a chat.
  Activate("other-program");
  EXPECT_TRUE(TickOnReports(Undocked)) << "another program in front" << State();
  Rename("图片查看器");
  Ws.SetForegroundWindow(Chat);
  EXPECT_TRUE(PumpUntil([&] { return Ws.GetForegroundWindow() == Chat; }));
  // That something does not happen can only be shown by waiting a fixed time: about half a second,
  // with a tick for whatever is reported.
  for (int i = 0; i < 50; ++i) {
    Platform->DispatchEvents();
    if (std::exchange(Reports, 0) > 0) Detector->Tick();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(CurrentChatAssistant, nullptr) << "docked to a left-out caption";
  // The chat is already in front, so the new caption is the only change the detection can react
  // to.
  Rename("客户甲");
  EXPECT_TRUE(TickOnReports(DockedBesideChat)) << "renamed to a chat" << State();

  Ws.SetChangeHandler({});
  // Position and size go back for later tests.
  XMoveResizeWindow(GDesktop->Dpy, Chat, 120, 120, 760, 560);
  XSync(GDesktop->Dpy, False);
}

TEST_F(E2eX11, AKeyLeftDownByABrokenStrokeGoesUpInTheEventLoop) {
  Activate("other-program");
  TKeyboard& Keyboard = TPlatform::Keyboard();
  // Two presses with no releases, as if a stroke had stopped halfway.
  Keyboard.KeyEvent(VK::Control, false, true);
  Keyboard.KeyEvent(VK::S, false, false);
  XSync(GDesktop->Dpy, False);
  ASSERT_TRUE(GDesktop->AnyKeyDown());
  // Back in the event loop: last pressed first.
  Platform->DispatchEvents();
  EXPECT_FALSE(GDesktop->AnyKeyDown());
  // X reports the modifiers as they were just before an event, so Ctrl's own release still carries
  // the C.
  ASSERT_TRUE(LogHas("other-program", "keyup\tControl_L\tC"));
  const auto All = Log("other-program");
  const auto S = std::find(All.begin(), All.end(), "keyup\ts\tC");
  const auto Ctrl = std::find(All.begin(), All.end(), "keyup\tControl_L\tC");
  // If the S release were missing, S would be the end of the list and the comparison would fail.
  EXPECT_LT(S, Ctrl);
}

// The agent's keys as another client sends them: Ctrl+Alt+AKey, all up again.
static void PressCtrlAlt(Display* AAgent, KeySym AKey) {
  const KeyCode Codes[] = {XKeysymToKeycode(AAgent, XK_Control_L), XKeysymToKeycode(AAgent, XK_Alt_L),
                           XKeysymToKeycode(AAgent, AKey)};
  // Modifiers go down before the key and come up after it, as on a real keyboard.
  for (const KeyCode Code : Codes) XTestFakeKeyEvent(AAgent, Code, True, CurrentTime);
  for (int I = 2; I >= 0; --I) XTestFakeKeyEvent(AAgent, Codes[I], False, CurrentTime);
  XSync(AAgent, False);
}

// One press and release flips the lock, so a test has to call this twice to leave it as it was.
static void ToggleCapsLock(Display* AAgent) {
  const KeyCode Caps = XKeysymToKeycode(AAgent, XK_Caps_Lock);
  XTestFakeKeyEvent(AAgent, Caps, True, CurrentTime);
  XTestFakeKeyEvent(AAgent, Caps, False, CurrentTime);
  XSync(AAgent, False);
}

TEST_F(E2eX11, TheSearchShortcutIsGrabbedForTheWholeDesktopWhateverTheLocks) {
  Activate("other-program");
  int Pressed = 0;
  ASSERT_EQ(TPlatform::System().RegisterGlobalShortcut(*ParseShortcutText("Ctrl+Alt+F"), [&] { ++Pressed; }),
            TShortcutRegistration::srRegistered);
  Display* Agent = XOpenDisplay(nullptr);
  ASSERT_NE(Agent, nullptr);
  PressCtrlAlt(Agent, XK_f);
  EXPECT_TRUE(PumpUntil([&] { return Pressed == 1; }));
  ToggleCapsLock(Agent);
  // An X key grab matches the modifier state exactly, and Caps Lock is part of that state.
  // Grabbing Ctrl+Alt+F alone would miss this press.
  PressCtrlAlt(Agent, XK_f);
  EXPECT_TRUE(PumpUntil([&] { return Pressed == 2; }));
  ToggleCapsLock(Agent);

  // Let go, the combination is free for others again.
  TPlatform::System().UnregisterGlobalShortcut();
  Platform->DispatchEvents();
  const KeyCode F = XKeysymToKeycode(Agent, XK_f);
  // Works only once our grab is gone: the server refuses a combination another client holds.
  XGrabKey(Agent, F, ControlMask | Mod1Mask, DefaultRootWindow(Agent), False, GrabModeAsync, GrabModeAsync);
  XSync(Agent, False);
  // Held by the other client now: ours is refused and says so.
  EXPECT_EQ(TPlatform::System().RegisterGlobalShortcut(*ParseShortcutText("Ctrl+Alt+F"), [&] { ++Pressed; }),
            TShortcutRegistration::srTaken);
  XCloseDisplay(Agent);
  // Gone with its client: ours gets it.
  EXPECT_TRUE(PumpUntil([&] {
    return TPlatform::System().RegisterGlobalShortcut(*ParseShortcutText("Ctrl+Alt+F"), [&] { ++Pressed; }) ==
           TShortcutRegistration::srRegistered;
  }));
  TPlatform::System().UnregisterGlobalShortcut();
  EXPECT_FALSE(GDesktop->AnyKeyDown());
}

TEST_F(E2eX11, TheClickIntoWeChatLeavesTheAgentsPointerWhereItWas) {
  // Puts the pointer at a known place, to be compared once the click is done.
  XWarpPointer(GDesktop->Dpy, 0, DefaultRootWindow(GDesktop->Dpy), 0, 0, 0, 0, 1500, 900);
  XSync(GDesktop->Dpy, False);
  DockTo("wechat-main");
  CurrentChatAssistant->FocusInputBox();
  ASSERT_TRUE(LogHas("wechat-main", "click\t" + std::to_string(ChatWindowParams.Width() - 100) + "\t" +
                                        std::to_string(ChatWindowParams.Height() - 40)));
  ::Window RootReturn = 0, Child = 0;
  int X = 0, Y = 0, Wx = 0, Wy = 0;
  unsigned Buttons = 0;
  XQueryPointer(GDesktop->Dpy, DefaultRootWindow(GDesktop->Dpy), &RootReturn, &Child, &X, &Y, &Wx, &Wy, &Buttons);
  EXPECT_EQ(X, 1500);
  EXPECT_EQ(Y, 900);
  // The mouse button must be up again as well.
  EXPECT_EQ(Buttons & Button1Mask, 0u);
}

TEST_F(E2eX11, ClipboardOwnedByThisProgramsOwnLoopIsReadAndKept) {
  // Our own GUI owns the clipboard on a connection of its own, and answers
  // only from its loop on this very thread.
  Display* Gui = GDesktop->Dpy;
  const Atom Clipboard = XInternAtom(Gui, "CLIPBOARD", False);
  const Atom Utf8 = XInternAtom(Gui, "UTF8_STRING", False);
  const Atom Targets = XInternAtom(Gui, "TARGETS", False);
  // Never mapped: it exists only to own the selection.
  const ::Window Owner = XCreateSimpleWindow(Gui, DefaultRootWindow(Gui), 0, 0, 1, 1, 0, 0, 0);
  XSetSelectionOwner(Gui, Clipboard, Owner, CurrentTime);
  XSync(Gui, False);
  const std::string Text = "本程序复制的";
  // While the platform waits for the clipboard's answer it has to run this handler. The owner
  // lives on this same thread, so without it the request would go unanswered.
  Platform->SetExtraMessageProcessing([&] {
    // XPending keeps the handler from blocking: XNextEvent is called only when an event is there.
    while (XPending(Gui) > 0) {
      XEvent Event;
      XNextEvent(Gui, &Event);
      if (Event.type != SelectionRequest) continue;
      const XSelectionRequestEvent& R = Event.xselectionrequest;
      XEvent Reply{};
      Reply.xselection.type = SelectionNotify;
      // The reply repeats the request's fields so that the requestor can match it to what it
      // asked.
      Reply.xselection.requestor = R.requestor;
      Reply.xselection.selection = R.selection;
      Reply.xselection.target = R.target;
      Reply.xselection.time = R.time;
      Reply.xselection.property = R.property;
      if (R.target == Targets) {
        // For format 32 Xlib expects an array of longs, which Atom is, even where a long has 64
        // bits.
        const Atom List[] = {Targets, Utf8};
        XChangeProperty(Gui, R.requestor, R.property, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(List), 2);
      } else if (R.target == Utf8) {
        XChangeProperty(Gui, R.requestor, R.property, Utf8, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(Text.data()), static_cast<int>(Text.size()));
      } else {
        // A property of 0 is how an owner refuses a format it does not have.
        Reply.xselection.property = 0;
      }
      XSendEvent(Gui, R.requestor, False, NoEventMask, &Reply);
      XFlush(Gui);
    }
  });
  EXPECT_EQ(TPlatform::Clipboard().ReadText(), Text);
  const auto Snapshot = TPlatform::Clipboard().TakeSnapshot();
  ASSERT_TRUE(Snapshot);
  // Only the text is kept: TARGETS is the list of formats, not content to restore.
  ASSERT_EQ(Snapshot->size(), 1u);
  EXPECT_EQ((*Snapshot)[0].Format, "UTF8_STRING");
  EXPECT_EQ(std::string((*Snapshot)[0].Data.begin(), (*Snapshot)[0].Data.end()), Text);
  // The handler refers to locals of this test, so it must not outlive them.
  Platform->SetExtraMessageProcessing(nullptr);
  XDestroyWindow(Gui, Owner);
  XSync(Gui, False);
}

// The test defined after main runs too, because GoogleTest registers tests during static
// initialisation, before main starts. GoogleTest takes ownership of the environment and deletes
// it.
int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::AddGlobalTestEnvironment(new TDesktopEnvironment);
  return RUN_ALL_TESTS();
}

namespace {

TEST_F(E2eX11, AWindowsProgramIsReadFromItsProcessOnThisMachineOnly) {
  Display* Dpy = GDesktop->Dpy;
  char Self[4096] = {};
  // readlink does not end the string itself; the zeroed buffer and the byte held back do.
  ASSERT_GT(readlink("/proc/self/exe", Self, sizeof Self - 1), 0);
  char HostName[256] = {};
  ASSERT_EQ(gethostname(HostName, sizeof HostName - 1), 0);
  struct TCase {
    const char* Label;
    std::optional<unsigned long> Pid;
    const char* Machine;  // nullptr: not set
    bool Named;
  };
  // A process id means something only on its own machine, so a foreign machine name must give no
  // name even when the id exists here. A window that names no machine is taken as local. The last
  // id, 2147483632, is far above the highest Linux gives out.
  const TCase Cases[] = {
      {"our pid on this machine", static_cast<unsigned long>(getpid()), HostName, true},
      {"our pid, no machine given", static_cast<unsigned long>(getpid()), nullptr, true},
      {"our pid from another machine", static_cast<unsigned long>(getpid()), "elsewhere.example", false},
      {"no pid", std::nullopt, HostName, false},
      {"a pid no process has", 0x7FFFFFF0ul, HostName, false},
  };
  const Atom PidAtom = XInternAtom(Dpy, "_NET_WM_PID", False);
  for (const TCase& C : Cases) {
    const ::Window Wnd = XCreateSimpleWindow(Dpy, DefaultRootWindow(Dpy), 0, 0, 10, 10, 0, 0, 0);
    if (C.Pid) {
      // Format 32 properties are passed to Xlib as longs, whatever the size of a long.
      const long Value = static_cast<long>(*C.Pid);
      XChangeProperty(Dpy, Wnd, PidAtom, XA_CARDINAL, 32, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(&Value), 1);
    }
    if (C.Machine)
      XChangeProperty(Dpy, Wnd, XA_WM_CLIENT_MACHINE, XA_STRING, 8, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(C.Machine), static_cast<int>(std::strlen(C.Machine)));
    XSync(Dpy, False);
    TWindowSystem& Ws = TPlatform::Windows();
    // Where a name is expected, it is the full path of this test program, since the window carries
    // its own process id.
    EXPECT_EQ(Ws.GetProcessImageName(Wnd), C.Named ? std::string(Self) : std::string()) << C.Label;
    EXPECT_FALSE(Ws.IsCloaked(Wnd)) << C.Label;
    XDestroyWindow(Dpy, Wnd);
    XSync(Dpy, False);
  }
  // Handle 0 stands for no window and must give an empty name.
  EXPECT_EQ(TPlatform::Windows().GetProcessImageName(0), "");
}

}  // namespace
