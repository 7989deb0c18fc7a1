/*
 * Checks which messenger adapter, if any, takes a window, and which keys and docking rectangle
 * that adapter answers with. Windows are made on the scripted desktop of TDesktopFixture; a
 * snapshot of one goes to GetMatchedAssistant, and the tests compare the adapter's class name.
 * Three tables run through this path: the classic Windows clients, the Linux clients and today's
 * Windows clients. Single tests cover the size limit, the live window state, the settings and the
 * order of adapters. InitAssistantList has to fill the list before the first match.
 */
#include <gtest/gtest.h>

#include <optional>

#include "core/detection/Unit_ChatAssistant.h"
#include "core/detection/Unit_ChatAssistant_AliIM.h"
#include "core/detection/Unit_ChatAssistant_AliWorkBench.h"
#include "core/detection/Unit_ChatAssistant_QQ.h"
#include "core/detection/Unit_ChatAssistant_QQCRM.h"
#include "core/detection/Unit_ChatAssistant_WeChat.h"
#include "core/detection/Unit_DetectionGlobals.h"
#include "core/platform/zWindowSystem.h"
#include "support/DesktopFixture.h"

namespace {

// Each of these two is added to a style that would otherwise match, so that the one bit decides
// the case.
constexpr std::uint32_t Maximize = WindowStyle::Maximize;
constexpr std::uint32_t Disabled = WindowStyle::Disabled;

class ChatAssistantTest : public TDesktopFixture {
 protected:
  // The base fixture is complete when this runs, and gtest builds a new fixture for each test, so
  // every test starts with a freshly filled list.
  ChatAssistantTest() { Assistants.InitAssistantList(); }

  // The default rectangle is 600 by 600, well above the size limit, so that cases about class,
  // caption or style are not decided by size. Owner and program stay unset.
  TWnd AddWindow(const char* AClass, const char* ACaption, std::uint32_t AStyle, std::uint32_t AStyleEx,
                 TRect ARect = {100, 50, 700, 650}) {
    return Desktop.AddWindow(
        {.ClassName = AClass, .Text = ACaption, .Style = AStyle, .StyleEx = AStyleEx, .NormalRect = ARect});
  }

  // This child is what tells an AliIM chat from a workbench chat, as both use the class
  // StandardFrame. Class, text, child style and parent are all given, since the match looks for a
  // direct child with the exact text.
  void AddContactListChild(TWnd AParent) {
    Desktop.AddWindow({.ClassName = "StandardWindow",
                       .Text = "contactlistpagecontainer",
                       .Style = WindowStyle::Child,
                       .Parent = AParent});
  }

  // The class name of the adapter that takes the window, "" for none.
  std::string MatchOf(TWnd AWnd) {
    // Goes the same two steps for each window: take a snapshot, then ask the list. The adapter's
    // settings and the window's state must therefore be in place before MatchOf is called.
    TForegroundWindowParams Snapshot;
    Snapshot.Init_By(AWnd);
    const TChatAssistant* Matched = Assistants.GetMatchedAssistant(Snapshot);
    return Matched ? Matched->ClassName() : "";
  }

  TChatAssistantList Assistants;
};

// One window and the adapter that should take it. An empty Expected means that no adapter may take
// it, so a case also fails when the wrong one does.
struct TRuleCase {
  const char* Label;
  const char* ClassName;
  const char* Caption;
  std::uint32_t Style;
  std::uint32_t StyleEx;
  bool ContactListChild;
  const char* Expected;
};

class RecognitionTest : public ChatAssistantTest, public ::testing::WithParamInterface<TRuleCase> {};

TEST_P(RecognitionTest, TheRightAdapterTakesTheWindow) {
  const TRuleCase& C = GetParam();
  const TWnd Wnd = AddWindow(C.ClassName, C.Caption, C.Style, C.StyleEx);
  // Added after the window, as the child needs its parent's handle, and before MatchOf, which
  // looks for it.
  if (C.ContactListChild) AddContactListChild(Wnd);
  EXPECT_EQ(MatchOf(Wnd), C.Expected) << C.Label;
}

using namespace MessengerStyle;

// Neighbouring rows differ in one property, so a failure points to one rule. "张三的资料" ends in the
// excluded words and is refused by QQ, while "的资料呢" has them elsewhere and is taken. QQ's style
// with the CRM's extended style fits neither adapter. A StandardFrame window that has the contact
// list child and an excluded caption gets no adapter even with workbench styles, so the workbench
// does not take over what AliIM refused; without the child the same captions belong to the
// workbench.
INSTANTIATE_TEST_SUITE_P(
    Rules, RecognitionTest,
    ::testing::Values(
        TRuleCase{"qq chat", "TXGuiFoundation", "客户甲", QQ, QQEx, false, "TChatAssistant_QQ"},
        TRuleCase{"qq class in other case", "txguifoundation", "客户甲", QQ, QQEx, false, "TChatAssistant_QQ"},
        TRuleCase{"qq maximised", "TXGuiFoundation", "客户甲", QQ | Maximize, QQEx, false, ""},
        TRuleCase{"qq under a modal dialog", "TXGuiFoundation", "客户甲", QQ | Disabled, QQEx, false, ""},
        TRuleCase{"qq without layered style", "TXGuiFoundation", "客户甲", QQ, QQCRMEx, false, ""},
        TRuleCase{"qq profile", "TXGuiFoundation", "张三的资料", QQ, QQEx, false, ""},
        TRuleCase{"qq remote desktop", "TXGuiFoundation", "远程桌面", QQ, QQEx, false, ""},
        TRuleCase{"qq friend manager", "TXGuiFoundation", "好友管理器", QQ, QQEx, false, ""},
        TRuleCase{"qq message box", "TXGuiFoundation", "消息盒子", QQ, QQEx, false, ""},
        TRuleCase{"qq caption with the words inside", "TXGuiFoundation", "的资料呢", QQ, QQEx, false,
                  "TChatAssistant_QQ"},
        TRuleCase{"qq empty caption", "TXGuiFoundation", "", QQ, QQEx, false, "TChatAssistant_QQ"},
        TRuleCase{"crm chat", "TXGuiFoundation", "客户乙", QQCRM, QQCRMEx, false, "TChatAssistant_QQCRM"},
        TRuleCase{"crm remote desktop", "TXGuiFoundation", "远程桌面", QQCRM, QQCRMEx, false, ""},
        TRuleCase{"crm keeps qq's other exclusions", "TXGuiFoundation", "张三的资料", QQCRM, QQCRMEx, false,
                  "TChatAssistant_QQCRM"},
        TRuleCase{"crm with a maximise box", "TXGuiFoundation", "客户乙", QQCRM | 0x00010000u, QQCRMEx, false, ""},
        TRuleCase{"aliim chat, any style", "StandardFrame", "买家小王", 0, 0, true, "TChatAssistant_AliIM"},
        TRuleCase{"aliim chat with workbench styles", "StandardFrame", "买家小王", AliWorkBench, AliWorkBenchEx, true,
                  "TChatAssistant_AliIM"},
        TRuleCase{"aliim main window", "StandardFrame", "阿里旺旺", AliWorkBench, AliWorkBenchEx, true, ""},
        TRuleCase{"aliim message manager", "StandardFrame", "消息管理中心", 0, 0, true, ""},
        TRuleCase{"aliim window ending in the product name", "StandardFrame", "小王-阿里旺旺", 0, 0, true, ""},
        TRuleCase{"workbench chat", "StandardFrame", "买家小王", AliWorkBench, AliWorkBenchEx, false,
                  "TChatAssistant_AliWorkBench"},
        TRuleCase{"workbench takes aliim's excluded caption", "StandardFrame", "阿里旺旺", AliWorkBench, AliWorkBenchEx,
                  false, "TChatAssistant_AliWorkBench"},
        TRuleCase{"workbench takes aliim's excluded ending", "StandardFrame", "小王-阿里旺旺", AliWorkBench,
                  AliWorkBenchEx, false, "TChatAssistant_AliWorkBench"},
        TRuleCase{"standard frame, no child, other style", "StandardFrame", "买家小王", 0x94CF0000u, AliWorkBenchEx,
                  false, ""},
        TRuleCase{"wechat", "WeChatMainWndForPC", "微信", 0, 0, false, "TChatAssistant_WeChat"},
        TRuleCase{"wechat empty caption", "WeChatMainWndForPC", "", QQ, QQEx, false, "TChatAssistant_WeChat"},
        TRuleCase{"wechat any caption", "WeChatMainWndForPC", "远程桌面", 0, 0, false, "TChatAssistant_WeChat"},
        TRuleCase{"class with a suffix", "WeChatMainWndForPCx", "微信", 0, 0, false, ""},
        TRuleCase{"another program", "Notepad", "记事本", QQ, QQEx, false, ""}));

TEST_F(ChatAssistantTest, ContactListChildMustBeADirectChildWithTheExactText) {
  // Style 0 keeps the workbench adapter out, so a match can come from AliIM alone.
  const TWnd Wnd = AddWindow("StandardFrame", "买家小王", 0, 0);
  const TWnd Holder = Desktop.AddWindow({.ClassName = "Holder", .Style = WindowStyle::Child, .Parent = Wnd});
  Desktop.AddWindow({.ClassName = "StandardWindow",
                     .Text = "contactlistpagecontainer",
                     .Style = WindowStyle::Child,
                     .Parent = Holder});
  // The right child sits one level too deep, under Holder, and does not count.
  EXPECT_EQ(MatchOf(Wnd), "");
  Desktop.AddWindow(
      {.ClassName = "StandardWindow", .Text = "contactlistpage", .Style = WindowStyle::Child, .Parent = Wnd});
  // A direct child whose text is merely the beginning of the right one does not count either.
  EXPECT_EQ(MatchOf(Wnd), "");
  AddContactListChild(Wnd);
  // With the exact child in place the same window matches, which shows that the two misses above
  // were due to the child and nothing else.
  EXPECT_EQ(MatchOf(Wnd), "TChatAssistant_AliIM");
}

TEST_F(ChatAssistantTest, SizeLimitIs350InBothDirections) {
  // Width and height are taken from the edges, so the position does not matter: -10 to 340 is 350
  // and docks. One side at 349 is enough to refuse. The reversed rectangle gives 100 - 500 = -400,
  // which must count as too small and not as 400.
  const std::pair<TRect, bool> Cases[] = {
      {{0, 0, 350, 350}, true},     {{0, 0, 349, 600}, false},     {{0, 0, 600, 349}, false},
      {{-10, -10, 340, 340}, true}, {{500, 500, 100, 100}, false},  // reversed rectangle
  };
  for (const auto& [Rect, Docks] : Cases) {
    // This class is taken with any style or caption, so the size alone decides. Windows of earlier
    // rounds stay on the desktop but do no harm, because MatchOf asks by handle.
    const TWnd Wnd = AddWindow("WeChatMainWndForPC", "", 0, 0, Rect);
    EXPECT_EQ(MatchOf(Wnd), Docks ? "TChatAssistant_WeChat" : "")
        << Rect.Left << "," << Rect.Top << "," << Rect.Right << "," << Rect.Bottom;
  }
}

TEST_F(ChatAssistantTest, MinimisedOrHiddenNowIsNeverMatched) {
  const TWnd Wnd = AddWindow("WeChatMainWndForPC", "", 0, 0);
  TForegroundWindowParams Snapshot;
  Snapshot.Init_By(Wnd);
  // Has to hold first, otherwise the checks for null below would prove nothing.
  ASSERT_NE(Assistants.GetMatchedAssistant(Snapshot), nullptr);

  // The window system is asked at matching time, not the snapshot.
  Desktop.Window(Wnd).Minimised = true;
  EXPECT_EQ(Assistants.GetMatchedAssistant(Snapshot), nullptr);
  // Put back to normal, so that in the next check being hidden is the sole reason for the refusal.
  Desktop.Window(Wnd).Minimised = false;
  Desktop.Window(Wnd).Visible = false;
  EXPECT_EQ(Assistants.GetMatchedAssistant(Snapshot), nullptr);
  Desktop.DestroyWindow(Wnd);
  // The snapshot still holds the handle of a window that is gone. That must give no match rather
  // than an answer from the old data.
  EXPECT_EQ(Assistants.GetMatchedAssistant(Snapshot), nullptr);
}

TEST_F(ChatAssistantTest, SwitchedOffAdaptersAreSkipped) {
  // Both windows have the same class and differ in their styles, so a switched-off adapter could
  // lose its window to the other one if the rules overlapped.
  const TWnd Crm = AddWindow("TXGuiFoundation", "客户乙", QQCRM, QQCRMEx);
  const TWnd Qq = AddWindow("TXGuiFoundation", "客户甲", QQ, QQEx);

  Setting.QQCRM->IsUsed = false;
  EXPECT_EQ(MatchOf(Crm), "");  // QQ, still on, does not take a CRM window
  EXPECT_EQ(MatchOf(Qq), "TChatAssistant_QQ");

  Setting.QQ->IsUsed = false;
  EXPECT_EQ(MatchOf(Qq), "");

  // Settings are read on every call.
  Setting.QQ->IsUsed = true;
  Setting.QQCRM->IsUsed = true;
  EXPECT_EQ(MatchOf(Crm), "TChatAssistant_QQCRM");
}

TEST_F(ChatAssistantTest, ListHoldsTheFiveAdaptersInOrderOfTrial) {
  std::vector<std::pair<std::string, TAssistantName>> Got;
  for (const auto& A : Assistants.Items()) Got.emplace_back(A->ClassName(), A->AssistantName());
  // Other tests in this file index the list by position and rely on this order, so a new adapter
  // or a changed order has to be carried over to them.
  const std::vector<std::pair<std::string, TAssistantName>> Expected = {
      {"TChatAssistant_QQ", TAssistantName::anQQ},
      {"TChatAssistant_QQCRM", TAssistantName::anQQCRM},
      {"TChatAssistant_AliIM", TAssistantName::anAliIM},
      {"TChatAssistant_AliWorkBench", TAssistantName::anAliWorkBench},
      {"TChatAssistant_WeChat", TAssistantName::anWeChat},
  };
  EXPECT_EQ(Got, Expected);

  // The base class by itself names anQQ, the first adapter's value, but takes no window.
  TChatAssistant Root;
  EXPECT_EQ(Root.AssistantName(), TAssistantName::anQQ);
  EXPECT_FALSE(Root.CheckIsChatWindow(TForegroundWindowParams{}));
}

TEST_F(ChatAssistantTest, RightSideRectDependsOnTheMessenger) {
  // GetRightSideRect has no parameter; it works from this shared value, so the test sets the
  // rectangle directly and needs no window.
  ChatWindowParams.CurrentRect = {100, 50, 700, 650};
  for (const auto& A : Assistants.Items()) {
    const bool IsQQ = A->AssistantName() == TAssistantName::anQQ;
    // From the window {100, 50, 700, 650}, QQ starts 1 to the right of the edge and 8 in at top
    // and bottom: 701, 58, 642. The other four, QQCRM among them, start 8 to the right and 6 in:
    // 708, 56, 644. The right side is 9999 for all of them.
    const TRect Expected = IsQQ ? TRect{701, 58, 9999, 642} : TRect{708, 56, 9999, 644};
    EXPECT_EQ(A->GetRightSideRect(), Expected) << A->ClassName();
  }
}

TEST_F(ChatAssistantTest, SendKeysComeFromEachMessengersSection) {
  // The sections get different keys where possible, so an adapter that read a neighbour's section
  // would be caught. QQCRM and WeChat share one key here.
  Setting.QQ->SetMessageKeyT(TMessageKey::mkEnter);
  Setting.QQCRM->SetMessageKeyT(TMessageKey::mkCtrlEnter);
  Setting.AliIM->SetMessageKeyT(TMessageKey::mkAltS);
  Setting.AliWorkBench->SetMessageKeyT(TMessageKey::mkNone);
  Setting.WeChat->SetMessageKeyT(TMessageKey::mkCtrlEnter);

  // Both arrays follow the order of the list: QQ, QQCRM, AliIM, AliWorkBench, WeChat.
  const TMessageKey ForText[] = {TMessageKey::mkEnter, TMessageKey::mkCtrlEnter, TMessageKey::mkAltS,
                                 TMessageKey::mkNone, TMessageKey::mkCtrlEnter};
  // WeChat alone presses its key after a file. The others answer mkNone whatever their section
  // says.
  const TMessageKey ForFile[] = {TMessageKey::mkNone, TMessageKey::mkNone, TMessageKey::mkNone, TMessageKey::mkNone,
                                 TMessageKey::mkCtrlEnter};
  const auto& Items = Assistants.Items();
  for (std::size_t i = 0; i < Items.size(); ++i) {
    EXPECT_EQ(Items[i]->GetMessageKey_ForSendText(), ForText[i]) << Items[i]->ClassName();
    EXPECT_EQ(Items[i]->GetMessageKey_ForSendFile(), ForFile[i]) << Items[i]->ClassName();
  }
}

TEST(MessageKey, DisplayTexts) {
  EXPECT_EQ(MessageKeyDisplayText(TMessageKey::mkDefault), "发送消息按键：默认");
  EXPECT_EQ(MessageKeyDisplayText(TMessageKey::mkEnter), "发送消息按键：Enter");
  EXPECT_EQ(MessageKeyDisplayText(TMessageKey::mkCtrlEnter), "发送消息按键：Ctrl + Enter");
  EXPECT_EQ(MessageKeyDisplayText(TMessageKey::mkAltS), "发送消息按键：Alt + S");
  EXPECT_EQ(MessageKeyDisplayText(TMessageKey::mkNone), "");
  // A value that has no text of its own, here 7, gives an empty text like mkNone does.
  EXPECT_EQ(MessageKeyDisplayText(static_cast<TMessageKey>(7)), "");
}

}  // namespace

namespace {

// A Linux client's window. Owned says whether it belongs to another window, as a dialog or pop-up
// does; Rect is there because login windows are told apart by size.
struct TLinuxCase {
  const char* Label;
  const char* ClassName;
  const char* Caption;
  TRect Rect;
  bool Owned;
  const char* Expected;
};

class LinuxRecognitionTest : public ChatAssistantTest, public ::testing::WithParamInterface<TLinuxCase> {};

TEST_P(LinuxRecognitionTest, LinuxClientsAreRecognisedByTheirRows) {
  const TLinuxCase& C = GetParam();
  // Made in every case, also when it is not used, so that owned and free windows differ in their
  // Parent and in nothing else.
  const TWnd Owner = AddWindow("Main", "", 0, 0);
  const TWnd Wnd = Desktop.AddWindow(
      {.ClassName = C.ClassName, .Text = C.Caption, .Parent = C.Owned ? Owner : TWnd{0}, .NormalRect = C.Rect});
  EXPECT_EQ(MatchOf(Wnd), C.Expected) << C.Label;
}

// 900 by 650, large enough for every row, so the cases that use it are decided by class, caption
// or owner.
constexpr TRect ChatSize{100, 50, 1000, 700};

// Here the clients have larger limits of their own than the general 350. WeChat at 600 - 100 = 500
// by 400 is taken, and at 499 by 550 it is not. QQ's contact list, 350 by 750, would pass the
// general limit and is still refused. The class is compared without case but as a whole, so
// "wechat.exe" does not match. A window with an owner is refused even when its class, caption and
// size fit.
INSTANTIATE_TEST_SUITE_P(
    LinuxRows, LinuxRecognitionTest,
    ::testing::Values(
        TLinuxCase{"wechat main window", "WeChat", "微信", ChatSize, false, "TChatAssistant_WeChat"},
        TLinuxCase{"wechat class in lower case", "wechat", "微信", ChatSize, false, "TChatAssistant_WeChat"},
        TLinuxCase{"wechat login window", "WeChat", "微信", {100, 50, 380, 450}, false, ""},
        TLinuxCase{"wechat below its own minimum", "WeChat", "微信", {100, 50, 599, 600}, false, ""},
        TLinuxCase{"wechat at its own minimum", "WeChat", "微信", {100, 50, 600, 450}, false, "TChatAssistant_WeChat"},
        TLinuxCase{"wechat image viewer", "WeChat", "图片查看", ChatSize, false, ""},
        TLinuxCase{"wechat dialog over its window", "WeChat", "微信", ChatSize, true, ""},
        TLinuxCase{"qq chat window", "QQ", "客户甲", ChatSize, false, "TChatAssistant_QQ"},
        TLinuxCase{"qq class in lower case", "qq", "客户甲", ChatSize, false, "TChatAssistant_QQ"},
        TLinuxCase{"qq login window", "QQ", "QQ", {100, 50, 420, 498}, false, ""},
        TLinuxCase{"qq narrow contact list", "QQ", "QQ", {100, 50, 450, 800}, false, ""},
        TLinuxCase{"qq image viewer", "QQ", "图片查看器", ChatSize, false, ""},
        TLinuxCase{"qq transient pop-up", "QQ", "客户甲", ChatSize, true, ""},
        TLinuxCase{"wine's class for a windows program", "wechat.exe", "微信", ChatSize, false, ""}));

TEST_F(ChatAssistantTest, EachRowSaysWhatTheDefaultKeyPresses) {
  // Stored is the key from the settings, Pressed the one that is really sent to the matched
  // window.
  struct TKeyCase {
    const char* ClassName;
    TMessageKey Stored;
    TMessageKey Pressed;
  };
  const TKeyCase Cases[] = {
      {"WeChat", TMessageKey::mkDefault, TMessageKey::mkEnter},
      {"WeChat", TMessageKey::mkCtrlEnter, TMessageKey::mkCtrlEnter},
      {"WeChatMainWndForPC", TMessageKey::mkDefault, TMessageKey::mkAltS},
      {"QQ", TMessageKey::mkDefault, TMessageKey::mkEnter},
      {"QQ", TMessageKey::mkAltS, TMessageKey::mkAltS},
  };
  for (const TKeyCase& C : Cases) {
    const TWnd Wnd = Desktop.AddWindow({.ClassName = C.ClassName, .Text = "客户甲", .NormalRect = ChatSize});
    // The shared ChatWindowParams is filled here and not a local snapshot: ResolveDefaultKey is
    // given the stored key alone, yet its answer differs from window to window.
    ChatWindowParams.Init_By(Wnd);
    const TChatAssistant* Matched = Assistants.GetMatchedAssistant(ChatWindowParams);
    // ASSERT and not EXPECT, as the next line uses the pointer.
    ASSERT_NE(Matched, nullptr) << C.ClassName;
    EXPECT_EQ(Matched->ResolveDefaultKey(C.Stored), C.Pressed) << C.ClassName;
  }
}

}  // namespace

namespace {

// Today's Windows clients, told apart by their program as well as by class,
// caption, size, owner and the window's state.
struct TClientCase {
  // Shown when a case fails, which makes it the quickest way to find the row in the long table
  // below.
  const char* Label;
  const char* ClassName;
  const char* Caption;
  const char* Program;  // full path of the process's program file, "" unknown
  TRect Rect;
  std::uint32_t Style;
  std::uint32_t StyleEx;
  bool Owned;
  // A cloaked window is kept off the screen by the window manager of Windows although its visible
  // style bit is set, so the style alone does not reveal it.
  bool Cloaked;
  const char* Expected;
};

class ClientRecognitionTest : public ChatAssistantTest, public ::testing::WithParamInterface<TClientCase> {};

TEST_P(ClientRecognitionTest, TodaysClientsAreRecognisedByTheirRows) {
  const TClientCase& C = GetParam();
  const TWnd Owner = AddWindow("Main", "", 0, 0);
  // Everything a row can ask about is set from the case, so nothing is left to the desktop's
  // defaults.
  const TWnd Wnd = Desktop.AddWindow({.ClassName = C.ClassName,
                                      .Text = C.Caption,
                                      .Style = C.Style,
                                      .StyleEx = C.StyleEx,
                                      .Parent = C.Owned ? Owner : TWnd{0},
                                      .NormalRect = C.Rect,
                                      .ProcessImageName = C.Program,
                                      .Cloaked = C.Cloaked});
  EXPECT_EQ(MatchOf(Wnd), C.Expected) << C.Label;
}

constexpr std::uint32_t Shown = WindowStyle::Visible | 0x06CF0000u;  // an ordinary sizable window
// Differs from Shown in the visible bit alone, so that bit decides the case that uses it.
constexpr std::uint32_t Hidden = Shown & ~WindowStyle::Visible;
constexpr std::uint32_t ToolEx = WindowStyle::ToolWindowEx;
// 1000 by 700, above every minimum in the table; the cases about size bring their own rectangle.
constexpr TRect Big{100, 50, 1100, 750};
// Full paths, of which the rows compare the file name alone and without case: "d:\\wx\\WEIXIN.EXE"
// is taken too. The name must be complete, so MyQQ.exe does not pass for QQ.exe.
constexpr const char* Weixin = "C:\\Program Files\\Tencent\\Weixin\\Weixin.exe";
constexpr const char* QQNT = "C:\\Program Files\\Tencent\\QQNT\\QQ.exe";
constexpr const char* Qianniu = "C:\\Program Files (x86)\\AliWorkBench\\AliWorkBench.exe";
// These must equal the adapters' ClassName() texts, because MatchOf returns those.
constexpr const char* WeChatAdapter = "TChatAssistant_WeChat";
constexpr const char* QQAdapter = "TChatAssistant_QQ";
constexpr const char* AliAdapter = "TChatAssistant_AliWorkBench";

// The class pattern for Weixin starts with Qt5 and ends in QWindowIcon, with anything or nothing
// between. So Qt5QWindowIcon fits, and so does the doubled tail, which a search stopping at the
// first tail would refuse; a letter in front or Qt6 does not fit. Sizes lie close to the limit:
// 500 by 500 is taken, while enlarged login windows of 490 by 665 and 480 by 675 are not. A
// program that cannot be read, given as "", fails these rows, but the classic rows still match
// with it.
INSTANTIATE_TEST_SUITE_P(
    WindowsClients, ClientRecognitionTest,
    ::testing::Values(
        // WeChat 4.
        TClientCase{"weixin main, chinese", "Qt51514QWindowIcon", "微信", Weixin, Big, Shown, 0, false, false,
                    WeChatAdapter},
        TClientCase{"weixin main, english", "Qt51514QWindowIcon", "Weixin", Weixin, Big, Shown, 0, false, false,
                    WeChatAdapter},
        TClientCase{"weixin, another qt 5", "Qt5152QWindowIcon", "微信", Weixin, Big, Shown, 0, false, false,
                    WeChatAdapter},
        TClientCase{"weixin, qt 5 with no version", "Qt5QWindowIcon", "微信", Weixin, Big, Shown, 0, false, false,
                    WeChatAdapter},
        TClientCase{"weixin, pattern's tail twice", "Qt5QWindowIconQWindowIcon", "微信", Weixin, Big, Shown, 0, false,
                    false, WeChatAdapter},
        TClientCase{"weixin, class and program in other case", "qt51514qwindowicon", "微信", "d:\\wx\\WEIXIN.EXE", Big,
                    Shown, 0, false, false, WeChatAdapter},
        TClientCase{"weixin, program path with slashes", "Qt51514QWindowIcon", "微信", "/opt/wine/Weixin.exe", Big,
                    Shown, 0, false, false, WeChatAdapter},
        TClientCase{"weixin chat popped out", "Qt51514QWindowIcon", "客户甲", Weixin, Big, Shown, 0, false, false,
                    WeChatAdapter},
        TClientCase{"weixin group chat popped out", "Qt51514QWindowIcon", "售后群(35)", Weixin, Big, Shown, 0, false,
                    false, WeChatAdapter},
        TClientCase{"weixin at its smallest",
                    "Qt51514QWindowIcon",
                    "客户甲",
                    Weixin,
                    {0, 0, 500, 500},
                    Shown,
                    0,
                    false,
                    false,
                    WeChatAdapter},
        TClientCase{"weixin login", "Qt51514QWindowIcon", "微信", Weixin, {0, 0, 280, 380}, Shown, 0, false, false, ""},
        TClientCase{"weixin login at 175 %",
                    "Qt51514QWindowIcon",
                    "微信",
                    Weixin,
                    {0, 0, 490, 665},
                    Shown,
                    0,
                    false,
                    false,
                    ""},
        TClientCase{"weixin popover", "Qt51514QWindowToolSaveBits", "", Weixin, Big, Shown, 0, false, false, ""},
        TClientCase{"weixin class with a prefix", "XQt51514QWindowIcon", "微信", Weixin, Big, Shown, 0, false, false,
                    ""},
        TClientCase{"weixin qt 6 class", "Qt6QWindowIcon", "微信", Weixin, Big, Shown, 0, false, false, ""},
        TClientCase{"weixin search panel", "Chrome_WidgetWin_0", "搜一搜", Weixin, Big, Shown, 0, false, false, ""},
        TClientCase{"weixin settings", "Qt51514QWindowIcon", "设置", Weixin, Big, Shown, 0, false, false, ""},
        TClientCase{"weixin moments", "Qt51514QWindowIcon", "朋友圈", Weixin, Big, Shown, 0, false, false, ""},
        TClientCase{"weixin call", "Qt51514QWindowIcon", "视频通话", Weixin, Big, Shown, 0, false, false, ""},
        TClientCase{"weixin owned window", "Qt51514QWindowIcon", "客户甲", Weixin, Big, Shown, 0, true, false, ""},
        TClientCase{"weixin tool window", "Qt51514QWindowIcon", "客户甲", Weixin, Big, Shown, ToolEx, false, false, ""},
        TClientCase{"weixin cloaked", "Qt51514QWindowIcon", "微信", Weixin, Big, Shown, 0, false, true, ""},
        TClientCase{"weixin without WS_VISIBLE", "Qt51514QWindowIcon", "微信", Weixin, Big, Hidden, 0, false, false,
                    ""},
        TClientCase{"weixin helper process", "Qt51514QWindowIcon", "微信", "C:\\Weixin\\WeChatAppEx.exe", Big, Shown, 0,
                    false, false, ""},
        TClientCase{"other qt program captioned 微信", "Qt51514QWindowIcon", "微信", "C:\\Tools\\Viewer.exe", Big,
                    Shown, 0, false, false, ""},
        TClientCase{"process not readable", "Qt51514QWindowIcon", "微信", "", Big, Shown, 0, false, false, ""},
        // QQ NT.
        TClientCase{"qq nt main", "Chrome_WidgetWin_1", "QQ", QQNT, Big, Shown, 0, false, false, QQAdapter},
        TClientCase{"qq nt chat", "Chrome_WidgetWin_1", "客户甲", QQNT, Big, Shown, 0, false, false, QQAdapter},
        TClientCase{"qq nt program in lower case", "chrome_widgetwin_1", "QQ", "c:\\qq\\qq.exe", Big, Shown, 0, false,
                    false, QQAdapter},
        TClientCase{"qq nt login", "Chrome_WidgetWin_1", "QQ", QQNT, {0, 0, 320, 450}, Shown, 0, false, false, ""},
        TClientCase{
            "qq nt login at 150 %", "Chrome_WidgetWin_1", "QQ", QQNT, {0, 0, 480, 675}, Shown, 0, false, false, ""},
        TClientCase{"qq nt image viewer", "Chrome_WidgetWin_1", "图片查看器", QQNT, Big, Shown, 0, false, false, ""},
        TClientCase{"qq nt menu", "Chrome_WidgetWin_1", "", QQNT, Big, Shown, ToolEx, false, false, ""},
        TClientCase{"qq nt owned pop-up", "Chrome_WidgetWin_1", "客户甲", QQNT, Big, Shown, 0, true, false, ""},
        TClientCase{"qq nt hidden helper class", "Chrome_WidgetWin_0", "QQ", QQNT, Big, Shown, 0, false, false, ""},
        TClientCase{"other chromium program", "Chrome_WidgetWin_1", "QQ", "C:\\Edge\\msedge.exe", Big, Shown, 0, false,
                    false, ""},
        TClientCase{"program name as a suffix only", "Chrome_WidgetWin_1", "QQ", "C:\\x\\MyQQ.exe", Big, Shown, 0,
                    false, false, ""},
        // Qianniu.
        TClientCase{"qianniu reception", "StandardFrame", "小店-接待中心", Qianniu, Big, Shown, 0, false, false,
                    AliAdapter},
        TClientCase{"qianniu reception, any class", "Qt5QWindowIcon", "小店-接待中心", Qianniu, Big, Shown, 0, false,
                    false, AliAdapter},
        TClientCase{"qianniu notification", "StandardFrame", "千牛消息通知", Qianniu, Big, Shown, 0, false, false, ""},
        TClientCase{"qianniu small notification",
                    "StandardFrame",
                    "新消息通知",
                    Qianniu,
                    {0, 0, 360, 360},
                    Shown,
                    ToolEx,
                    false,
                    false,
                    ""},
        TClientCase{"qianniu workbench", "StandardFrame", "千牛工作台", Qianniu, Big, Shown, 0, false, false, ""},
        TClientCase{"reception of another program", "StandardFrame", "小店-接待中心", "C:\\x\\other.exe", Big, Shown, 0,
                    false, false, ""},
        // The classic rows ask nothing of the program.
        TClientCase{"classic qq from any program", "TXGuiFoundation", "客户甲", "", Big, 0x960F0000u, 0x00080300u,
                    false, false, QQAdapter},
        TClientCase{"classic wechat from weixin", "WeChatMainWndForPC", "", Weixin, Big, 0, 0, false, false,
                    WeChatAdapter}));

TEST_F(ChatAssistantTest, TheClassicRowsComeFirstInEachAdapter) {
  const auto& Items = Assistants.Items();
  // Has to hold before the list is indexed below.
  ASSERT_EQ(Items.size(), 5u);
  // Compares addresses: the first row must be the very object that Rule() returns, not an equal
  // copy.
  EXPECT_EQ(Items[0]->Rows().front(), &TChatAssistant_QQ::Rule());
  EXPECT_EQ(Items[1]->Rows().front(), &TChatAssistant_QQCRM::Rule());
  EXPECT_EQ(Items[2]->Rows().front(), &TChatAssistant_AliIM::Rule());
  EXPECT_EQ(Items[3]->Rows().front(), &TChatAssistant_AliWorkBench::Rule());
  EXPECT_EQ(Items[4]->Rows().front(), &TChatAssistant_WeChat::Rule());
}

TEST_F(ChatAssistantTest, TheProgramIsAskedOnlyOfWindowsThatPassedTheRest) {
  // A window no row could take costs no process query: the scripted desktop
  // counts each question, and a rejected class stops before the program.
  const TWnd Wnd = Desktop.AddWindow({.ClassName = "Notepad", .Text = "记事本", .Style = Shown, .NormalRect = Big});
  TForegroundWindowParams Snapshot;
  Snapshot.Init_By(Wnd);
  // Taken after Init_By, so that questions asked for the snapshot itself are not counted, and
  // before the match, whose questions are.
  const auto Before = Desktop.QueryCount();
  EXPECT_EQ(Assistants.GetMatchedAssistant(Snapshot), nullptr);
  // Visible and minimised are asked once each; nothing else.
  EXPECT_EQ(Desktop.QueryCount() - Before, 2u);
}

TEST_F(ChatAssistantTest, TodaysRowsPressTheAdaptersKeys) {
  // mkDefault leaves the choice to the matched window, so the first check below tests the row and
  // not the setting.
  Setting.WeChat->SetMessageKeyT(TMessageKey::mkDefault);
  const TWnd Wnd = Desktop.AddWindow({.ClassName = "Qt51514QWindowIcon",
                                      .Text = "客户甲",
                                      .Style = Shown,
                                      .NormalRect = Big,
                                      .ProcessImageName = Weixin});
  ChatWindowParams.Init_By(Wnd);
  const TChatAssistant* Matched = Assistants.GetMatchedAssistant(ChatWindowParams);
  ASSERT_NE(Matched, nullptr);
  // Two steps, as in real sending: the adapter reads mkDefault from its section, then resolves it
  // for this window, which gives Alt+S like the classic WeChat window.
  EXPECT_EQ(Matched->ResolveDefaultKey(Matched->GetMessageKey_ForSendText()), TMessageKey::mkAltS);
  Setting.WeChat->SetMessageKeyT(TMessageKey::mkEnter);
  // The same adapter pointer now answers Enter without a new match, because the section is read
  // again on each call and an explicit key is not replaced.
  EXPECT_EQ(Matched->ResolveDefaultKey(Matched->GetMessageKey_ForSendText()), TMessageKey::mkEnter);
}

}  // namespace
