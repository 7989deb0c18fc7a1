// A chat window the agent adds by pointing at it, on a real X server
// against a real GTK program we did not write (zenity's editable text
// window): the settings page's pick takes it from a real click, the panel
// docks beside it, and the tree's send button pastes a reply into its text,
// which zenity prints when it is closed. The agent's clipboard stays.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <optional>

#include <QAbstractEventDispatcher>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QSocketNotifier>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

#include "GuiFixture.h"
#include "core/detection/Unit_ChatAssistant.h"
#include "core/detection/Unit_DetectionGlobals.h"
#include "core/platform/zPlatform.h"
#include "core/platform/zWindowSystem.h"
#include "core/settings/Unit_SettingField.h"
#include "gui/knowledge/FrameKnowledge_Unit.h"
#include "gui/knowledge/Unit_QuickSendButton.h"
#include "gui/panel/FormRightAssistant_Unit.h"
#include "gui/settings/FormSetting_Unit.h"
#include "platform/x11/zX11Platform.h"
#include "support/LocalHttpServer.h"
// Xlib last: its macros would break the headers above.
#include "X11Desktop.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include "X11Caption.h"

using namespace x11e2e;

namespace {

class E2eChatWindows : public TGuiFixture {
 protected:
  void SetUp() override {
    ASSERT_NE(GDesktop, nullptr);
    ASSERT_TRUE(GDesktop->Ok) << GDesktop->Why;
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    ASSERT_EQ(Start(), TStartUpResult::srRunning);
    // From here on the real desktop: windows, keys, clipboard and pauses.
    Platform = TX11Platform::Open();
    ASSERT_NE(Platform, nullptr);
    Notifier = std::make_unique<QSocketNotifier>(Platform->EventFd(), QSocketNotifier::Read);
    QObject::connect(Notifier.get(), &QSocketNotifier::activated, [this] { Platform->DispatchEvents(); });
    QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, Notifier.get(),
                     [this] { Platform->DispatchEvents(); });
    Platform->SetExtraMessageProcessing([] { QApplication::processEvents(QEventLoop::ExcludeUserInputEvents); });
  }
  void TearDown() override {
    MainForm.reset();
    Notifier.reset();
    Platform.reset();
    TPlatform::SetWindowSystem(&Desktop);
    TPlatform::SetKeyboard(&Desktop);
    TPlatform::SetClipboard(&Desktop);
    TPlatform::SetSystem(&Desktop);
  }

  // Waits while the program's loop runs.
  static bool Pump(const std::function<bool()>& APredicate, int AMs = ProcessWaitMs) {
    return QTest::qWaitFor(APredicate, AMs);
  }

  // The mapped client window whose WM_CLASS class is AClass and whose
  // caption holds ACaption.
  std::optional<Window> FindClient(const std::string& AClass, const std::string& ACaption = "") {
    std::optional<Window> Found;
    FindIn(DefaultRootWindow(GDesktop->Dpy), 0, AClass, ACaption, Found);
    return Found;
  }
  void FindIn(Window AWnd, int ADepth, const std::string& AClass, const std::string& ACaption,
              std::optional<Window>& AFound) {
    Window RootReturn = 0, Parent = 0;
    Window* Children = nullptr;
    unsigned Count = 0;
    if (XQueryTree(GDesktop->Dpy, AWnd, &RootReturn, &Parent, &Children, &Count) == 0) return;
    for (unsigned i = 0; i < Count && !AFound; ++i) {
      XClassHint Hint{};
      std::string Class;
      if (XGetClassHint(GDesktop->Dpy, Children[i], &Hint) != 0) {
        if (Hint.res_class != nullptr) Class = Hint.res_class;
        if (Hint.res_name != nullptr) XFree(Hint.res_name);
        if (Hint.res_class != nullptr) XFree(Hint.res_class);
      }
      XWindowAttributes A{};
      if (Class == AClass && XGetWindowAttributes(GDesktop->Dpy, Children[i], &A) != 0 && A.map_state == IsViewable &&
          Caption(Children[i]).find(ACaption) != std::string::npos)
        AFound = Children[i];
      else if (ADepth < 2)
        FindIn(Children[i], ADepth + 1, AClass, ACaption, AFound);
    }
    if (Children != nullptr) XFree(Children);
  }

  // A real click of the pointer at a point of the screen.
  void ClickScreen(int AX, int AY) {
    Display* Dpy = GDesktop->Dpy;
    XTestFakeMotionEvent(Dpy, -1, AX, AY, 0);
    XFlush(Dpy);
    QTest::qWait(100);
    XTestFakeButtonEvent(Dpy, 1, True, 0);
    XFlush(Dpy);
    QTest::qWait(30);
    XTestFakeButtonEvent(Dpy, 1, False, 0);
    XFlush(Dpy);
  }

  // What the clipboard holds, read by another process.
  std::string ClipboardText() {
    const fs::path Out = Folder.Path() / ("dump" + std::to_string(++Dumps));
    TChild Dump({FAKE_MESSENGER, "dump", Out.string()});
    EXPECT_TRUE(Pump([&] { return fs::exists(Out) && ReadFile(Out).find("owner") != std::string::npos; }));
    for (const auto& L : Lines(ReadFile(Out)))
      if (L.rfind("text\t", 0) == 0) return L.substr(5);
    return "<no text>";
  }

  std::string Caption(Window AWnd) { return X11Caption(GDesktop->Dpy, AWnd); }

  // The agent's own clipboard, owned by another program for the test.
  void OwnClipboard(const std::string& AText) {
    const fs::path Ready = Folder.Path() / "copy.ready";
    Copy =
        std::make_unique<TChild>(std::vector<std::string>{FAKE_MESSENGER, "copy", Ready.string(), AText, "/dev/null"});
    ASSERT_TRUE(Pump([&] { return fs::exists(Ready); }));
  }

  // The settings window from the panel's menu, its page of added chat
  // windows, "添加…", a real click at AAt during the countdown; ACheck looks
  // at the proposal, then "试一下" must dock the panel beside AChat, and OK.
  void AddByPointing(Window AChat, TPoint AAt, const std::function<void(TFormSetting*)>& ACheck) {
    TWindowSystem& Ws = TPlatform::Windows();
    bool Opened = false;
    WhenDialogOpens([&](QWidget* ADialog) {
      auto* Form = qobject_cast<TFormSetting*>(ADialog);
      ASSERT_NE(Form, nullptr);
      Opened = true;
      auto* Pages = Find<QTabWidget>(Form, "PageControl1");
      QTabBar* Tabs = Pages->tabBar();
      QTest::mouseClick(Tabs, Qt::LeftButton, {},
                        Tabs->tabRect(Pages->indexOf(Find<QWidget>(Form, "SheetChatWindows"))).center());
      ClickOn(Form, "btnAddChatWindow");
      ClickScreen(AAt.X, AAt.Y);
      // Without a window manager nobody gives a clicked window the focus (our
      // dialog keeps it): the test does what a window manager would.
      if (!UseWindowManager()) Ws.SetForegroundWindow(AChat);
      EXPECT_TRUE(Pump([&] { return Find<QPushButton>(Form, "btnAddChatWindow")->isEnabled(); }));
      ACheck(Form);
      // "试一下": the panel stands beside the window at once.
      ClickOn(Form, "btnTryChatWindow");
      const TRect Seen = GDesktop->VisibleRect(AChat);
      EXPECT_TRUE(Pump([&] {
        const QRect P = Panel()->frameGeometry();
        return Panel()->isVisible() && P.left() == Seen.Right + 8 && P.top() == Seen.Top + 6;
      })) << "the panel did not dock beside the window";
      ClickOn(Form, "btnOK");
      if (Form->isVisible()) Form->reject();
    });
    Find<QAction>(Find<QMenu>(Panel(), "MenuSetting"), "MenuSettings")->trigger();
    ASSERT_TRUE(Opened);
    ASSERT_EQ(ActiveSetting().ChatWindows->Entries().size(), 1u);
  }

  // The window in front again: the saved row docks the panel.
  void WaitDockedByRow(Window AChat, const std::string& AName) {
    TWindowSystem& Ws = TPlatform::Windows();
    ASSERT_TRUE(Pump([&] {
      if (Ws.GetForegroundWindow() != AChat) Ws.SetForegroundWindow(AChat);
      return CurrentChatAssistant != nullptr && ChatWindowParams.CurrentWnd == AChat && Panel()->isVisible() &&
             CurrentChatAssistant->ClassName() == "TChatAssistant_UserRow（" + AName + "）";
    })) << "the saved row did not dock the panel";
  }

  // The window with the panel beside it, as the agent sees them.
  void Shot(Window AChat, const char* AName) {
    const char* Shots = std::getenv("QUILLET_SHOT_DIR");
    if (Shots == nullptr) return;
    QTest::qWait(500);
    const TRect C = GDesktop->VisibleRect(AChat);
    const QRect P = Panel()->frameGeometry();
    const QRect Area = QRect(QPoint(C.Left, C.Top), QPoint(C.Right, C.Bottom)).united(P).adjusted(-16, -16, 16, 16);
    QGuiApplication::primaryScreen()
        ->grabWindow(0, Area.x(), Area.y(), Area.width(), Area.height())
        .save(QString::fromUtf8(Shots) + "/" + QString::fromUtf8(AName) + ".png");
  }

  // The tree's green button on the first reply ("你好").
  void SendFirstReply() {
    TFrameKnowledge* Frame = Panel()->ActiveFrame();
    auto* Tree = Find<QTreeWidget>(Frame, "tvMain");
    QTreeWidgetItem* Reply = Frame->FindNode_ByKnowledgeID(2);
    ASSERT_NE(Reply, nullptr);
    ASSERT_EQ(Reply->text(0), QStringLiteral("你好"));
    const QPoint Over = Tree->visualItemRect(Reply).center();
    QMouseEvent Move(QEvent::MouseMove, Over, Tree->viewport()->mapToGlobal(Over), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(Tree->viewport(), &Move);
    auto* Send = Find<TQuickSendButton>(Frame, "FButtonSend");
    ASSERT_TRUE(Send->isVisibleTo(Frame));
    QTest::mouseClick(Send->Picture(), Qt::LeftButton);
  }

  TTempDir Folder;
  std::unique_ptr<TChild> Copy;
  std::unique_ptr<TX11Platform> Platform;
  std::unique_ptr<QSocketNotifier> Notifier;
  int Dumps = 0;
};

TEST_F(E2eChatWindows, AGtkTextWindowPickedByAClickTakesAReplyAndTheAgentsClipboardStays) {
  TWindowSystem& Ws = TPlatform::Windows();
  const fs::path Printed = Folder.Path() / "zenity.out";
  TChild Zenity({"sh", "-c",
                 "exec zenity --text-info --editable --title='客户丙 - 在线咨询' --width=640 --height=420 > '" +
                     Printed.string() + "' 2>/dev/null"});
  std::optional<Window> Chat;
  ASSERT_TRUE(Pump([&] { return (Chat = FindClient("Zenity")).has_value(); })) << "zenity did not show";
  // At the left of the screen, clear of our windows (the settings window
  // opens in the middle).
  XMoveWindow(GDesktop->Dpy, *Chat, 20, 40);
  XFlush(GDesktop->Dpy);
  ASSERT_TRUE(Pump([&] { return GDesktop->VisibleRect(*Chat).Left < 100; }));
  ASSERT_NO_FATAL_FAILURE(OwnClipboard("客户的订单号 20231122"));

  const TRect At = GDesktop->VisibleRect(*Chat);
  ASSERT_NO_FATAL_FAILURE(AddByPointing(*Chat, {At.Left + 150, At.Top + 120}, [](TFormSetting* AForm) {
    EXPECT_EQ(Find<QLineEdit>(AForm, "edtChatProgram")->text(), QStringLiteral("zenity"));
    EXPECT_EQ(Find<QLineEdit>(AForm, "edtChatClass")->text(), QStringLiteral("Zenity"));
    EXPECT_EQ(Find<QComboBox>(AForm, "cboCaptionMatch")->currentText(), QStringLiteral("任意标题"));
    EXPECT_TRUE(Find<QCheckBox>(AForm, "cbxCanSendFiles")->isChecked());
  }));
  ASSERT_NO_FATAL_FAILURE(WaitDockedByRow(*Chat, "zenity"));
  Shot(*Chat, "panel-docked-zenity");

  ASSERT_NO_FATAL_FAILURE(SendFirstReply());
  QTest::qWait(300);
  EXPECT_EQ(ClipboardText(), "客户的订单号 20231122");

  // zenity's OK (lower right) prints the text it holds.
  if (Ws.GetForegroundWindow() != *Chat) Ws.SetForegroundWindow(*Chat);
  const TRect Box = GDesktop->VisibleRect(*Chat);
  ClickScreen(Box.Right - 40, Box.Bottom - 22);
  ASSERT_TRUE(Pump([&] { return !Zenity.Running(); })) << "zenity did not close";
  const std::string Text = ReadFile(Printed);
  std::cout << "zenity printed: " << Text << std::flush;
  // Enter was pressed after the paste: a line break follows the reply.
  EXPECT_NE(Text.find("你好\n"), std::string::npos) << Text;
}

// A web console in Debian's chromium (a real window, not headless): a page
// from a server on 127.0.0.1 whose text box posts its text on Enter.
TEST_F(E2eChatWindows, ABrowserConsoleTabPickedByAClickPostsTheReplyToItsServer) {
  if (std::system("command -v chromium > /dev/null 2>&1") != 0) GTEST_SKIP() << "chromium is not installed";
  // The page is a file (the test server hands out downloads only); its
  // text box posts to the server, as a console posts to its shop.
  TLocalHttpServer Server;
  Server.Set("/reply", "ok");
  Server.Set("/ready", "ok");
  const fs::path Page = Folder.Path() / "console.html";
  std::ofstream(Page) << "<!DOCTYPE html><html><head><meta charset='utf-8'><title>千店客服工作台</title></head><body>"
                         "<textarea id='box' autofocus style='width:90%;height:200px'></textarea><script>"
                         "const box=document.getElementById('box');fetch('"
                      << Server.Url("/ready")
                      << "',{mode:'no-cors'});"
                         "box.addEventListener('keydown',e=>{if(e.key==='Enter'&&!e.shiftKey){e.preventDefault();"
                         "fetch('"
                      << Server.Url("/reply")
                      << "?text='+encodeURIComponent(box.value),{method:'POST',mode:'no-cors'});box.value='';}});"
                         "</script></body></html>";
  const fs::path Profile = Folder.Path() / "chromium";
  // Chromium's sandbox refuses to run as root (CI containers); its chatter
  // on stderr stays out of the test's output.
  TChild Browser({"sh", "-c",
                  std::string("exec chromium ") + (geteuid() == 0 ? "--no-sandbox " : "") + "--user-data-dir='" +
                      Profile.string() +
                      "' --no-first-run --no-default-browser-check --disable-gpu --password-store=basic "
                      "--disable-features=Translate,MediaRouter --window-position=20,40 --window-size=760,560 '" +
                      "file://" + Page.string() + "' 2>/dev/null"});
  std::optional<Window> Chat;
  ASSERT_TRUE(Pump([&] { return (Chat = FindClient("Chromium", "千店客服工作台")).has_value(); }, 30000))
      << "chromium did not show the console; its window: "
      << (FindClient("Chromium") ? Caption(*FindClient("Chromium")) : std::string("none"));
  // The page has run its script: it can take keys.
  ASSERT_TRUE(Pump(
      [&] {
        const auto Seen = Server.Requests();
        return std::find(Seen.begin(), Seen.end(), "/ready") != Seen.end();
      },
      30000))
      << "the console page did not load";
  ASSERT_NO_FATAL_FAILURE(OwnClipboard("客户的收货地址"));

  const TRect At = GDesktop->VisibleRect(*Chat);
  ASSERT_NO_FATAL_FAILURE(AddByPointing(*Chat, {At.Left + 300, At.Top + 300}, [](TFormSetting* AForm) {
    EXPECT_EQ(Find<QLineEdit>(AForm, "edtChatProgram")->text(), QStringLiteral("chromium"));
    EXPECT_EQ(Find<QComboBox>(AForm, "cboCaptionMatch")->currentText(), QStringLiteral("标题包含"));
    EXPECT_EQ(Find<QLineEdit>(AForm, "edtChatCaption")->text(), QStringLiteral("千店客服工作台"));
    EXPECT_FALSE(Find<QCheckBox>(AForm, "cbxCanSendFiles")->isChecked());
  }));
  ASSERT_NO_FATAL_FAILURE(WaitDockedByRow(*Chat, "千店客服工作台"));
  Shot(*Chat, "panel-docked-chromium");

  ASSERT_NO_FATAL_FAILURE(SendFirstReply());
  EXPECT_TRUE(Pump([&] {
    const auto Seen = Server.Requests();
    return std::find(Seen.begin(), Seen.end(), "/reply?text=%E4%BD%A0%E5%A5%BD") != Seen.end();
  })) << "the console's server got no reply; it got: "
      << [&] {
           std::string All;
           for (const auto& R : Server.Requests()) All += R + " ";
           return All;
         }();
  EXPECT_EQ(ClipboardText(), "客户的收货地址");
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // The X server first: Qt's window system connection goes to it.
  GDesktop = new TX11Desktop();
  qputenv("QT_QPA_PLATFORM", "xcb");
  int Result = 1;
  {
    QApplication Application(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    Result = RUN_ALL_TESTS();
  }
  delete GDesktop;
  GDesktop = nullptr;
  return Result;
}
