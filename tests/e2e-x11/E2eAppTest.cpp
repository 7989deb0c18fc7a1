// The program itself on a real X server, started as an agent starts it: its
// panel docks beside the fake messenger's chat window and hides when another
// program comes to the front; a logout (SIGTERM) ends it cleanly.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "X11Desktop.h"
#include "core/app/Unit_StartUp.h"
#include "core/app/zVarMan.h"
#include "core/db/DmDB_Unit.h"
#include "core/db/zAnyDB_Firedac_Firebird.h"
#include "core/db/zDataFile.h"
#include "core/db/zFbClient.h"
#include "core/platform/zPlatform.h"
#include "core/platform/zWindowSystem.h"
#include "core/settings/Unit_SettingField.h"
#include "core/update/zPackageSignature.h"
#include "platform/x11/zX11Platform.h"
#include "support/LocalHttpServer.h"
#include "support/UpdatePackage.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <png.h>

#include "X11Caption.h"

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
    // Firebird reads its lock folder once per process and hands the setting
    // down to the programs we start: it must outlive every test's folders.
    static const TTempDir LockFolder;
    setenv("FIREBIRD_LOCK", LockFolder.Path().c_str(), 1);
  }
  void TearDown() override { Platform.reset(); }

  // The panel on the screen, if it is mapped: the program's window with its
  // caption (the start screen has none; the main form never shows).
  std::optional<Window> MappedProgramWindow() {
    const std::vector<Window> All = MappedProgramWindows(true);
    return All.empty() ? std::nullopt : std::optional<Window>(All.front());
  }
  std::vector<Window> MappedProgramWindows(bool AFirstOnly = false) {
    std::vector<Window> Found;
    Walk(DefaultRootWindow(GDesktop->Dpy), 0, Found, AFirstOnly);
    return Found;
  }

  std::string Caption(Window AWnd) { return X11Caption(GDesktop->Dpy, AWnd); }

  void Walk(Window AWnd, int ADepth, std::vector<Window>& AFound, bool AFirstOnly) {
    Window RootReturn = 0, Parent = 0;
    Window* Children = nullptr;
    unsigned Count = 0;
    if (XQueryTree(GDesktop->Dpy, AWnd, &RootReturn, &Parent, &Children, &Count) == 0) return;
    for (unsigned i = 0; i < Count && !(AFirstOnly && !AFound.empty()); ++i) {
      XClassHint Hint{};
      if (XGetClassHint(GDesktop->Dpy, Children[i], &Hint) != 0) {
        const bool Ours = Hint.res_class != nullptr && std::string(Hint.res_class) == "quillet" &&
                          Caption(Children[i]).rfind("Vantorm客服聊天助手", 0) == 0;
        if (Hint.res_name != nullptr) XFree(Hint.res_name);
        if (Hint.res_class != nullptr) XFree(Hint.res_class);
        XWindowAttributes A{};
        if (Ours && XGetWindowAttributes(GDesktop->Dpy, Children[i], &A) != 0 && A.map_state == IsViewable &&
            A.width > 100)
          AFound.push_back(Children[i]);
      } else if (ADepth < 2) {
        Walk(Children[i], ADepth + 1, AFound, AFirstOnly);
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

  // The messenger's log lines of one window, from line AFrom on.
  std::vector<std::string> Log(const std::string& ATag, std::size_t AFrom) {
    std::vector<std::string> Out;
    const auto All = Lines(ReadFile(GDesktop->LogPath));
    for (std::size_t i = AFrom; i < All.size(); ++i)
      if (All[i].rfind(ATag + "\t", 0) == 0) Out.push_back(All[i].substr(ATag.size() + 1));
    return Out;
  }

  // Where the panel's client area starts on the screen.
  TPoint Origin(Window APanel) {
    int X = 0, Y = 0;
    Window Child = 0;
    XTranslateCoordinates(GDesktop->Dpy, APanel, DefaultRootWindow(GDesktop->Dpy), 0, 0, &X, &Y, &Child);
    return {X, Y};
  }

  // The rows (panel coordinates) where the send button shows in that
  // colour, looked for in its column; empty when it is not shown.
  std::pair<int, int> ButtonRows(unsigned long AColour) {
    // Looked up anew: Qt may give the panel a new window while it docks.
    const std::optional<Window> Panel = MappedProgramWindow();
    if (!Panel) return {-1, -1};
    const Window APanel = *Panel;
    XWindowAttributes A{};
    XGetWindowAttributes(GDesktop->Dpy, APanel, &A);
    // Column 4 is the picture's left edge, left of its white arrow.
    XImage* Image = XGetImage(GDesktop->Dpy, APanel, 4, 0, 1, static_cast<unsigned>(A.height), AllPlanes, ZPixmap);
    int First = -1, Last = -1;
    for (int Y = 0; Image != nullptr && Y < A.height; ++Y)
      if ((XGetPixel(Image, 0, Y) & 0xFFFFFFu) == AColour) {
        if (First < 0) First = Y;
        Last = Y;
      }
    if (Image != nullptr) XDestroyImage(Image);
    return {First, Last};
  }

  void MovePointer(TPoint AAt) {
    XTestFakeMotionEvent(GDesktop->Dpy, -1, AAt.X, AAt.Y, 0);
    XFlush(GDesktop->Dpy);
  }
  void Click(TPoint AAt, int ATimes = 1) {
    MovePointer(AAt);
    // The program sees the pointer arrive before the button goes down.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    for (int i = 0; i < ATimes; ++i) {
      XTestFakeButtonEvent(GDesktop->Dpy, 1, True, 0);
      XFlush(GDesktop->Dpy);
      std::this_thread::sleep_for(std::chrono::milliseconds(30));
      XTestFakeButtonEvent(GDesktop->Dpy, 1, False, 0);
      XFlush(GDesktop->Dpy);
      std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
  }

  // A first-start database with a picture on the first reply and a file
  // reply at the end of the first folder, and optionally a public picture
  // list, written before the program runs.
  void PrepareDatabase(const fs::path& APicture, const fs::path& AFile, const std::string& APublicImages = "") {
    const fs::path Fdb = Folder.Path() / "data/quillet/knowledge.fdb";
    fs::create_directories(Fdb.parent_path());
    ASSERT_TRUE(TDataFile::ProvisionIfMissing(Fdb.string()));
    TDmDB Dm;
    TAnyDB_Firedac_Firebird DB;
    DB.BindConnection(&Dm.FDConnection1, &Dm.FDTransaction1);
    DB.SetConnectionParams_Local_UTF8(Fdb.string());
    ASSERT_TRUE(DB.OpenConnection(false)) << DB.LastConnectionMessage;
    DB.AddInParam("ImageFilePath", TAnyVariant(APicture.string()));
    EXPECT_TRUE(DB.DoUpdate("t_Knowledge", "KnowledgeID", TAnyVariant(2)));
    DB.AddInParam("KnowledgeID", TAnyVariant(900));
    DB.AddInParam("FolderID", TAnyVariant(1));
    DB.AddInParam("ContentType", TAnyVariant(1));
    DB.AddInParam("AttachmentFilePath", TAnyVariant(AFile.string()));
    EXPECT_TRUE(DB.DoInsert("t_Knowledge"));
    if (!APublicImages.empty()) {
      DB.AddInParam("PublicImagesText", TAnyVariant(APublicImages));
      EXPECT_TRUE(DB.DoUpdate("t_Sys", "SysID", TAnyVariant(1)));
    }
    DB.CloseConnection();
  }

  static constexpr unsigned long Green = 0x00A03C;
  static constexpr unsigned long Yellow = 0xFF9600;

  // Waits until the panel stands docked beside the chat window (the
  // free-standing panel and the start-up screen stand elsewhere).
  void WaitDocked(std::optional<Window>& APanel) {
    const TRect Chat = GDesktop->VisibleRect(GDesktop->Windows.at("wechat-main"));
    ASSERT_TRUE(TX11Desktop::WaitFor([&] {
      KeepInFront("wechat-main");
      APanel.reset();
      for (const Window W : MappedProgramWindows()) {
        const TRect Seen = GDesktop->VisibleRect(W);
        if (Seen.Left == Chat.Right + 8 && Seen.Top == Chat.Top + 6 && Seen.Bottom == Chat.Bottom - 6) APanel = W;
      }
      return APanel.has_value();
    })) << "the panel never docked";
  }

  // The pointer goes down the tree until the green button shows on a row:
  // the first reply of the first folder. ARows: its first and last pixel row.
  void FindFirstReply(TPoint AAt, std::pair<int, int>& ARows) {
    ARows = {-1, -1};
    for (int Y = 60; Y < 400 && ARows.first < 0; Y += 9) {
      MovePointer({AAt.X + 120, AAt.Y + Y});
      // A short look per step: rows without a reply never show the button.
      for (int Look = 0; Look < 30 && ARows.first < 0; ++Look) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ARows = ButtonRows(Green);
      }
    }
    ASSERT_GE(ARows.first, 0) << "no send button showed";
  }

  // Whether the chat window's log shows at least ACount lines starting with
  // APrefix from line AFrom on (waited for).
  bool SentTimes(std::size_t AFrom, const std::string& APrefix, int ACount) {
    return TX11Desktop::WaitFor([&] {
      int Seen = 0;
      for (const auto& L : Log("wechat-main", AFrom)) Seen += L.rfind(APrefix, 0) == 0 ? 1 : 0;
      return Seen >= ACount;
    });
  }

  // A click on the tree's toolbar button whose middle is AButtonX pixels in,
  // then the first entry of the menu it opens. The toolbar stands right
  // above the tree, whose first row is the folder above the first reply.
  void ChooseFirstOfToolbarMenu(TPoint APanel, int AButtonX) {
    std::pair<int, int> Reply{-1, -1};
    ASSERT_NO_FATAL_FAILURE(FindFirstReply(APanel, Reply));
    const int RowHeight = Reply.second - Reply.first + 1;
    Click({APanel.X + AButtonX, APanel.Y + Reply.first - RowHeight - 16});
    ASSERT_TRUE(TX11Desktop::WaitFor([&] { return MenuShown(); })) << "the toolbar's menu did not open";
    // The keys go to the open menu once it holds the keyboard.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    PressKey(XK_Down);
    PressKey(XK_Return);
  }

  // A pop-up menu of the program on the screen: a window of ours that
  // bypasses the window manager, taller than a tooltip's single line.
  bool MenuShown() {
    Display* Dpy = GDesktop->Dpy;
    Window RootReturn = 0, Parent = 0;
    Window* Children = nullptr;
    unsigned Count = 0;
    if (XQueryTree(Dpy, DefaultRootWindow(Dpy), &RootReturn, &Parent, &Children, &Count) == 0) return false;
    bool Found = false;
    for (unsigned i = 0; i < Count && !Found; ++i) {
      XWindowAttributes A{};
      XClassHint Hint{};
      if (XGetWindowAttributes(Dpy, Children[i], &A) == 0 || A.map_state != IsViewable || !A.override_redirect ||
          A.height < 40 || XGetClassHint(Dpy, Children[i], &Hint) == 0)
        continue;
      Found = Hint.res_class != nullptr && std::string(Hint.res_class) == "quillet";
      if (Hint.res_name != nullptr) XFree(Hint.res_name);
      if (Hint.res_class != nullptr) XFree(Hint.res_class);
    }
    if (Children != nullptr) XFree(Children);
    return Found;
  }

  void PressKey(KeySym AKey) {
    Display* Dpy = GDesktop->Dpy;
    const KeyCode Code = XKeysymToKeycode(Dpy, AKey);
    XTestFakeKeyEvent(Dpy, Code, True, CurrentTime);
    XTestFakeKeyEvent(Dpy, Code, False, CurrentTime);
    XFlush(Dpy);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }

  // The database of PrepareDatabase with a real picture and file (the
  // picture also as the public picture list when asked); the chat window's
  // log line from which on the program's deliveries count.
  std::size_t PrepareRepliesWithPictureAndFile(bool AAlsoPublicPicture) {
    const fs::path Picture = Folder.Path() / "smile.png";
    WritePng(Picture);
    const fs::path File = Folder.Path() / "price list.txt";
    std::ofstream(File) << "prices";
    PrepareDatabase(Picture, File, AAlsoPublicPicture ? Picture.string() : "");
    return Lines(ReadFile(GDesktop->LogPath)).size();
  }

  // What reached the chat window from line AFrom on: "paste\t<kind>" and
  // "key\tReturn" in order.
  std::vector<std::string> Deliveries(std::size_t AFrom) {
    std::vector<std::string> Out;
    for (const auto& L : Log("wechat-main", AFrom))
      if (L.rfind("paste\t", 0) == 0 || L.rfind("key\tReturn", 0) == 0)
        Out.push_back(L.substr(0, L.find('\t', L.find('\t') + 1)));
    return Out;
  }

  static void WritePng(const fs::path& APath) {
    png_image Image{};
    Image.version = PNG_IMAGE_VERSION;
    Image.width = Image.height = 8;
    Image.format = PNG_FORMAT_RGBA;
    const std::vector<unsigned char> White(8 * 8 * 4, 255);
    png_image_write_to_file(&Image, APath.c_str(), 0, White.data(), 0, nullptr);
  }

  // The first mapped window (frames of a window manager looked into) that
  // satisfies APredicate with its class and caption.
  using TWindowTest = std::function<bool(const std::string& AClass, const std::string& ACaption)>;
  std::optional<Window> FindWindow(const TWindowTest& APredicate) {
    std::optional<Window> Found;
    FindIn(DefaultRootWindow(GDesktop->Dpy), 0, APredicate, Found);
    return Found;
  }
  void FindIn(Window AWnd, int ADepth, const TWindowTest& APredicate, std::optional<Window>& AFound) {
    Window RootReturn = 0, Parent = 0;
    Window* Children = nullptr;
    unsigned Count = 0;
    if (XQueryTree(GDesktop->Dpy, AWnd, &RootReturn, &Parent, &Children, &Count) == 0) return;
    for (unsigned i = 0; i < Count && !AFound; ++i) {
      std::string Class;
      XClassHint Hint{};
      if (XGetClassHint(GDesktop->Dpy, Children[i], &Hint) != 0) {
        if (Hint.res_class != nullptr) Class = Hint.res_class;
        if (Hint.res_name != nullptr) XFree(Hint.res_name);
        if (Hint.res_class != nullptr) XFree(Hint.res_class);
      }
      XWindowAttributes A{};
      if (!Class.empty() && APredicate(Class, Caption(Children[i])) &&
          XGetWindowAttributes(GDesktop->Dpy, Children[i], &A) != 0 && A.map_state == IsViewable)
        AFound = Children[i];
      else if (ADepth < 2)
        FindIn(Children[i], ADepth + 1, APredicate, AFound);
    }
    if (Children != nullptr) XFree(Children);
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

// The panel comes back when the chat window comes to the front again and
// follows it when it moves, with or without a window manager. How long each
// took is printed for the record (bench/app-startup.sh measures it).
TEST_F(E2eApp, ThePanelComesBackWithTheChatWindowAndFollowsItsMoves) {
  TChild Program({QUILLET_APP});
  std::optional<Window> Panel;
  ASSERT_NO_FATAL_FAILURE(WaitDocked(Panel));
  const Window Chat = GDesktop->Windows.at("wechat-main");
  TWindowSystem& Ws = TPlatform::Windows();
  // Waits in small steps, so that the time taken means something.
  // Beside the chat window where it stands now.
  auto DockedBeside = [&](Clock::time_point& AAt) {
    const auto Deadline = Clock::now() + std::chrono::milliseconds(ProcessWaitMs);
    while (Clock::now() < Deadline) {
      const TRect At = GDesktop->VisibleRect(Chat);
      for (const Window W : MappedProgramWindows()) {
        const TRect Seen = GDesktop->VisibleRect(W);
        if (Seen.Left == At.Right + 8 && Seen.Top == At.Top + 6 && Seen.Bottom == At.Bottom - 6) {
          AAt = Clock::now();
          return true;
        }
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
  };
  auto Ms = [](Clock::time_point A, Clock::time_point B) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(B - A).count();
  };
  const TRect Home = GDesktop->VisibleRect(Chat);
  // Where the window manager puts the frame for a requested position.
  int OffsetX = 0, OffsetY = 0;
  std::string Times;
  for (int Round = 0; Round < 3; ++Round) {
    ASSERT_TRUE(TX11Desktop::WaitFor([&] {
      KeepInFront("other-program");
      return !MappedProgramWindow().has_value();
    })) << "the panel stayed on screen";
    // SetForegroundWindow returns once the window manager says so.
    Ws.SetForegroundWindow(Chat);
    Clock::time_point Asked = Clock::now(), Done{};
    ASSERT_TRUE(DockedBeside(Done)) << "the panel did not come back, round " << Round;
    Times += " activated " + std::to_string(Ms(Asked, Done)) + " ms";

    // The agent drags the chat window: it is in front (the panel may have
    // taken the focus as it showed).
    ASSERT_TRUE(TX11Desktop::WaitFor([&] {
      KeepInFront("wechat-main");
      return Ws.GetForegroundWindow() == Chat;
    }));
    const TRect Before = GDesktop->VisibleRect(Chat);
    XMoveWindow(GDesktop->Dpy, Chat, Home.Left + 40 * (Round + 1) - OffsetX, Home.Top + 10 - OffsetY);
    XSync(GDesktop->Dpy, False);
    Asked = Clock::now();
    TRect Moved = Before;
    ASSERT_TRUE(TX11Desktop::WaitFor([&] {
      Moved = GDesktop->VisibleRect(Chat);
      return Moved.Left != Before.Left;
    })) << "the chat window did not move";
    OffsetX += Moved.Left - (Home.Left + 40 * (Round + 1));
    OffsetY += Moved.Top - (Home.Top + 10);
    ASSERT_TRUE(DockedBeside(Done)) << "the panel did not follow the move, round " << Round << ": chat at "
                                    << Moved.Left << "," << Moved.Top << ", now " << GDesktop->VisibleRect(Chat).Left
                                    << "," << GDesktop->VisibleRect(Chat).Top;
    Times += ", moved " + std::to_string(Ms(Asked, Done)) + " ms;";
  }
  std::printf("docking:%s\n", Times.c_str());
  RecordProperty("docking", Times);
  // The window goes home for the other tests.
  XMoveWindow(GDesktop->Dpy, Chat, Home.Left - OffsetX, Home.Top - OffsetY);
  XSync(GDesktop->Dpy, False);
  EXPECT_TRUE(TX11Desktop::WaitFor([&] { return GDesktop->VisibleRect(Chat) == Home; }));
  EXPECT_EQ(Program.Stop(), 0);
}

// A logout while the program starts (its start-up screen up, the database
// open) ends it at once, as before it had handlers of its own; the next start
// finds everything intact.
TEST_F(E2eApp, ASignalDuringTheStartEndsItAndTheNextStartRuns) {
  {
    TChild Program({QUILLET_APP});
    ASSERT_TRUE(TX11Desktop::WaitFor([&] {
      const std::optional<Window> Shown = MappedProgramWindow();
      return Shown && Caption(*Shown).rfind("Vantorm客服聊天助手V", 0) == 0;
    })) << "the start-up screen never showed";
    EXPECT_EQ(Program.Stop(), -SIGTERM) << "the program did not end on the signal";
  }
  TChild Program({QUILLET_APP});
  std::optional<Window> Panel;
  ASSERT_NO_FATAL_FAILURE(WaitDocked(Panel));
  EXPECT_EQ(Program.Stop(), 0);
}

// The picture of the README: the real program docked beside the chat
// window, the whole screen. Made by scripts/screenshots (it names the folder).
TEST_F(E2eApp, ScreenshotOfThePanelDocked) {
  const char* Out = std::getenv("QUILLET_SHOT_DIR");
  if (Out == nullptr) GTEST_SKIP() << "QUILLET_SHOT_DIR names no folder";
  TChild Program({QUILLET_APP});
  std::optional<Window> Panel;
  ASSERT_NO_FATAL_FAILURE(WaitDocked(Panel));
  // The send button over the first reply, as an agent sees it.
  std::pair<int, int> Reply{-1, -1};
  ASSERT_NO_FATAL_FAILURE(FindFirstReply(Origin(*Panel), Reply));
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  Display* Dpy = GDesktop->Dpy;
  XWindowAttributes Root{};
  XGetWindowAttributes(Dpy, DefaultRootWindow(Dpy), &Root);
  // The chat window and the panel, with a margin.
  const TRect Chat = GDesktop->VisibleRect(GDesktop->Windows.at("wechat-main"));
  const TRect Side = GDesktop->VisibleRect(*Panel);
  const int Left = std::max(0, std::min(Chat.Left, Side.Left) - 16);
  const int Top = std::max(0, std::min(Chat.Top, Side.Top) - 16);
  const int Width = std::min(Root.width, std::max(Chat.Right, Side.Right) + 16) - Left;
  const int Height = std::min(Root.height, std::max(Chat.Bottom, Side.Bottom) + 16) - Top;
  XImage* Shot = XGetImage(Dpy, DefaultRootWindow(Dpy), Left, Top, static_cast<unsigned>(Width),
                           static_cast<unsigned>(Height), AllPlanes, ZPixmap);
  ASSERT_NE(Shot, nullptr);
  std::vector<unsigned char> Rgb;
  Rgb.reserve(static_cast<std::size_t>(Width) * static_cast<std::size_t>(Height) * 3);
  for (int Y = 0; Y < Height; ++Y)
    for (int X = 0; X < Width; ++X) {
      const unsigned long Pixel = XGetPixel(Shot, X, Y);
      Rgb.push_back(static_cast<unsigned char>((Pixel & Shot->red_mask) >> 16));
      Rgb.push_back(static_cast<unsigned char>((Pixel & Shot->green_mask) >> 8));
      Rgb.push_back(static_cast<unsigned char>(Pixel & Shot->blue_mask));
    }
  XDestroyImage(Shot);
  png_image Image{};
  Image.version = PNG_IMAGE_VERSION;
  Image.width = static_cast<png_uint_32>(Width);
  Image.height = static_cast<png_uint_32>(Height);
  Image.format = PNG_FORMAT_RGB;
  const std::string Path = std::string(Out) + "/panel-docked.png";
  EXPECT_NE(png_image_write_to_file(&Image, Path.c_str(), 0, Rgb.data(), 0, nullptr), 0) << Path;
  EXPECT_EQ(Program.Stop(), 0);
}

// A logout while one of the program's dialogs is open ends it through its
// normal end: the dialog closes as Cancel first, nothing is freed twice, and
// the next start finds everything intact.
TEST_F(E2eApp, ALogoutWithADialogOpenEndsTheProgramCleanly) {
  {
    TChild Program({QUILLET_APP});
    std::optional<Window> Panel;
    ASSERT_NO_FATAL_FAILURE(WaitDocked(Panel));
    // The toolbar's add button (the fifth, its middle 128 pixels in), then
    // the menu's first entry: the new-folder dialog.
    ASSERT_NO_FATAL_FAILURE(ChooseFirstOfToolbarMenu(Origin(*Panel), 128));
    ASSERT_TRUE(TX11Desktop::WaitFor([&] {
      return FindWindow([](const std::string& AClass, const std::string& ACaption) {
               return AClass == "quillet" && ACaption == "新建文件夹";
             })
          .has_value();
    })) << "the new-folder dialog did not open";
    EXPECT_EQ(Program.Stop(), 0) << "the program did not end cleanly with a dialog open";
  }
  TChild Program({QUILLET_APP});
  std::optional<Window> Panel;
  ASSERT_NO_FATAL_FAILURE(WaitDocked(Panel));
  EXPECT_EQ(Program.Stop(), 0);
}

TEST_F(E2eApp, TheTreesSendButtonDoubleClickAndFileReplyReachTheChatWindow) {
  const std::size_t From = PrepareRepliesWithPictureAndFile(false);

  TChild Program({QUILLET_APP});
  std::optional<Window> Panel;
  ASSERT_NO_FATAL_FAILURE(WaitDocked(Panel));
  const TPoint At = Origin(*Panel);
  std::pair<int, int> Button{-1, -1};
  ASSERT_NO_FATAL_FAILURE(FindFirstReply(At, Button));
  const int Row = (Button.first + Button.second) / 2;
  Click({At.X + 12, At.Y + Row});
  const auto Sent = [&](const std::string& APrefix, int ACount) { return SentTimes(From, APrefix, ACount); };
  ASSERT_TRUE(Sent("key\tReturn", 1)) << "the reply was not sent";

  // A double click pastes without sending.
  Click({At.X + 120, At.Y + Row}, 2);
  ASSERT_TRUE(Sent("paste\tpng", 2)) << "the double click pasted nothing";

  // The file reply stands ten rows further down, after the folder's replies.
  MovePointer({At.X + 120, At.Y + Row + 10 * (Button.second - Button.first + 1)});
  std::pair<int, int> FileButton{-1, -1};
  ASSERT_TRUE(TX11Desktop::WaitFor([&] {
    FileButton = ButtonRows(Yellow);
    return FileButton.first >= 0;
  })) << "no file send button";
  Click({At.X + 12, At.Y + (FileButton.first + FileButton.second) / 2});
  ASSERT_TRUE(Sent("paste\tfiles", 1)) << "the file was not sent";
  ASSERT_TRUE(Sent("key\tReturn", 2));

  EXPECT_EQ(Deliveries(From), (std::vector<std::string>{"paste\ttext", "paste\tpng", "key\tReturn", "paste\ttext",
                                                        "paste\tpng", "paste\tfiles", "key\tReturn"}));
  const auto All = Log("wechat-main", From);
  EXPECT_NE(std::find(All.begin(), All.end(), "paste\ttext\t你好\tsecret"), All.end());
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

TEST_F(E2eApp, APictureChosenFromThePublicPictureMenuReachesTheChat) {
  const std::size_t From = PrepareRepliesWithPictureAndFile(true);

  TChild Program({QUILLET_APP});
  std::optional<Window> Panel;
  ASSERT_NO_FATAL_FAILURE(WaitDocked(Panel));
  // The picture list's button is the third, its middle 72 pixels in; the
  // menu's first entry is the picture.
  ASSERT_NO_FATAL_FAILURE(ChooseFirstOfToolbarMenu(Origin(*Panel), 72));

  ASSERT_TRUE(SentTimes(From, "key\tReturn", 1)) << "the picture was not sent";
  EXPECT_EQ(Deliveries(From), (std::vector<std::string>{"paste\tpng", "key\tReturn"}));
  EXPECT_TRUE(Program.Running()) << "the program ended after the send";
  EXPECT_EQ(Program.Stop(), 0);
}

// The whole update on the real program: it finds 1.3.0 on a local server,
// the agent says yes, the package is downloaded, verified and unpacked, the
// replacer swaps the installed files and starts the new program.
class E2eUpdate : public E2eApp {
 protected:
  // Return on a window, as the agent answers a box with its default button.
  void PressReturn(Window AWnd) {
    Display* Dpy = GDesktop->Dpy;
    XRaiseWindow(Dpy, AWnd);
    XSetInputFocus(Dpy, AWnd, RevertToParent, CurrentTime);
    XSync(Dpy, False);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const KeyCode Return = XKeysymToKeycode(Dpy, XK_Return);
    XTestFakeKeyEvent(Dpy, Return, True, CurrentTime);
    XTestFakeKeyEvent(Dpy, Return, False, CurrentTime);
    XFlush(Dpy);
  }
  // The processes running the file (by /proc), for ending what we started.
  static std::vector<pid_t> ProcessesOf(const fs::path& AExe) {
    std::vector<pid_t> Pids;
    for (const auto& Entry : fs::directory_iterator("/proc")) {
      std::error_code Error;
      const fs::path Exe = fs::read_symlink(Entry.path() / "exe", Error);
      if (!Error && Exe == AExe) Pids.push_back(static_cast<pid_t>(std::stol(Entry.path().filename().string())));
    }
    return Pids;
  }
};

TEST_F(E2eUpdate, TheProgramUpdatesItselfFromALocalServer) {
  const fs::path Install = Folder.Path() / "install";
  fs::create_directories(Install);
  const fs::path Installed = Install / "quillet";
  fs::copy_file(QUILLET_APP, Installed);

  // A release key the build's own key certifies, and a package signed with
  // it: the new program and a file it installs.
  const std::string Root = ReadFileBytes(QUILLET_DEVELOPMENT_KEY_FILE);
  if (Root.empty()) GTEST_SKIP() << "this build trusts a release key whose private half is not here";
  const std::string Key = (Folder.Path() / "maker.pem").string();
  ASSERT_EQ(RunProgram({QUILLET_SIGN_PACKAGE, "keygen", Key}), 0);
  const std::string PublicKey = TPackageSignature::PublicKeyHexOf(ReadFileBytes(Key));
  TLocalHttpServer Server;
  Server.Set("/update/Quillet/exe/Quillet_Update.txt", "[Version]\nVersion1=1.3.0\nVersion2=1.3.0\n");
  Server.Set("/update/Quillet/exe/Quillet_Update.zip",
             SignedReleaseBytes(QUILLET_SIGN_PACKAGE,
                                {{"_Main", ReadFileBytes(QUILLET_APP), true}, {"_version.txt_", "1.3.0"}}, Key, "1.3.0",
                                TSettingPart_Update::DefaultZipPassword));

  // The agent's database already names the server and the certified key.
  {
    TVarMan VarMan;
    VarMan.CreateGlobalObjects({Installed.string(), (Folder.Path() / "data/quillet/").string()});
    ASSERT_TRUE(TStartUp::OpenKnowledgeBase((Folder.Path() / "backup/").string()));
    TStartUp::LoadAll();
    ActiveSetting().Update->ServerUrl = Server.BaseUrl();
    ActiveSetting().Update->PublicKey = PublicKey;
    ActiveSetting().Update->PublicKeyCertificate = TPackageSignature::Certify(PublicKey, Root);
    ASSERT_TRUE(ActiveSetting().SaveToDB());
    VarMan.Clear();
  }
  FbShutdownEngine();

  TChild Program({Installed.string()});
  std::optional<Window> Box;
  ASSERT_TRUE(TX11Desktop::WaitFor([&] {
    return (Box = FindWindow([](const std::string&, const std::string& ACaption) {
              return ACaption.rfind("发现新版本 V1.3.0", 0) == 0;
            }))
        .has_value();
  })) << "the update was not offered";
  PressReturn(*Box);
  // The old program gives way to the replacer and ends.
  ASSERT_TRUE(TX11Desktop::WaitFor([&] { return !Program.Running(); })) << "the old program did not end";
  ASSERT_TRUE(TX11Desktop::WaitFor([&] { return fs::exists(Install / "version.txt"); }))
      << "the replacer installed nothing";
  EXPECT_EQ(ReadFileBytes(Installed.string()), ReadFileBytes(QUILLET_APP));

  // From now on the server has nothing newer: the new program starts as usual.
  Server.Set("/update/Quillet/exe/Quillet_Update.txt", "[Version]\nVersion1=1.2.0\nVersion2=1.2.0\n");
  std::optional<Window> Done;
  ASSERT_TRUE(TX11Desktop::WaitFor([&] {
    // The success box: the replacer's window other than its main one.
    return (Done = FindWindow([](const std::string& AClass, const std::string& ACaption) {
              return AClass == "_Main" && ACaption.rfind("软件升级", 0) != 0 && ACaption.rfind("升级成功", 0) != 0;
            }))
        .has_value();
  })) << "the replacer showed no success box";
  PressReturn(*Done);

  // The new installed program runs: its panel shows; then it is ended as a
  // logout ends it.
  EXPECT_TRUE(TX11Desktop::WaitFor([&] {
    return FindWindow([](const std::string& AClass, const std::string& ACaption) {
             return AClass == "quillet" && ACaption.rfind("Vantorm客服聊天助手 ", 0) == 0;
           })
        .has_value();
  })) << "the new program's panel never showed";
  // The old version's backup goes once the new one runs.
  EXPECT_TRUE(TX11Desktop::WaitFor([&] { return !fs::exists(Install / "quillet_bak"); }));
  const std::vector<pid_t> Restarted = ProcessesOf(Installed);
  EXPECT_EQ(Restarted.size(), 1u);
  for (const pid_t Pid : Restarted) kill(Pid, SIGTERM);
  EXPECT_TRUE(TX11Desktop::WaitFor([&] { return ProcessesOf(Installed).empty(); })) << "the new program did not end";
  for (const pid_t Pid : ProcessesOf(Installed)) kill(Pid, SIGKILL);
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::AddGlobalTestEnvironment(new TDesktopEnvironment);
  return RUN_ALL_TESTS();
}
