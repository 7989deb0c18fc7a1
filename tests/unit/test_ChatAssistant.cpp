#include <gtest/gtest.h>

#include <optional>

#include "detection/Unit_ChatAssistant.h"
#include "detection/Unit_DetectionGlobals.h"
#include "platform/zWindowSystem.h"
#include "support/DesktopFixture.h"

namespace {

constexpr std::uint32_t Maximize = WindowStyle::Maximize;
constexpr std::uint32_t Disabled = WindowStyle::Disabled;

class ChatAssistantTest : public TDesktopFixture {
 protected:
  ChatAssistantTest() { Assistants.InitAssistantList(); }

  TWnd AddWindow(const char* AClass, const char* ACaption, std::uint32_t AStyle, std::uint32_t AStyleEx,
                 TRect ARect = {100, 50, 700, 650}) {
    return Desktop.AddWindow(
        {.ClassName = AClass, .Text = ACaption, .Style = AStyle, .StyleEx = AStyleEx, .NormalRect = ARect});
  }

  void AddContactListChild(TWnd AParent) {
    Desktop.AddWindow({.ClassName = "StandardWindow",
                       .Text = "contactlistpagecontainer",
                       .Style = WindowStyle::Child,
                       .Parent = AParent});
  }

  // The class name of the adapter that takes the window, "" for none.
  std::string MatchOf(TWnd AWnd) {
    TForegroundWindowParams Snapshot;
    Snapshot.Init_By(AWnd);
    const TChatAssistant* Matched = Assistants.GetMatchedAssistant(Snapshot);
    return Matched ? Matched->ClassName() : "";
  }

  TChatAssistantList Assistants;
};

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
  if (C.ContactListChild) AddContactListChild(Wnd);
  EXPECT_EQ(MatchOf(Wnd), C.Expected) << C.Label;
}

using namespace MessengerStyle;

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
  const TWnd Wnd = AddWindow("StandardFrame", "买家小王", 0, 0);
  const TWnd Holder = Desktop.AddWindow({.ClassName = "Holder", .Style = WindowStyle::Child, .Parent = Wnd});
  Desktop.AddWindow({.ClassName = "StandardWindow",
                     .Text = "contactlistpagecontainer",
                     .Style = WindowStyle::Child,
                     .Parent = Holder});
  EXPECT_EQ(MatchOf(Wnd), "");
  Desktop.AddWindow(
      {.ClassName = "StandardWindow", .Text = "contactlistpage", .Style = WindowStyle::Child, .Parent = Wnd});
  EXPECT_EQ(MatchOf(Wnd), "");
  AddContactListChild(Wnd);
  EXPECT_EQ(MatchOf(Wnd), "TChatAssistant_AliIM");
}

TEST_F(ChatAssistantTest, SizeLimitIs350InBothDirections) {
  const std::pair<TRect, bool> Cases[] = {
      {{0, 0, 350, 350}, true},     {{0, 0, 349, 600}, false},     {{0, 0, 600, 349}, false},
      {{-10, -10, 340, 340}, true}, {{500, 500, 100, 100}, false},  // reversed rectangle
  };
  for (const auto& [Rect, Docks] : Cases) {
    const TWnd Wnd = AddWindow("WeChatMainWndForPC", "", 0, 0, Rect);
    EXPECT_EQ(MatchOf(Wnd), Docks ? "TChatAssistant_WeChat" : "")
        << Rect.Left << "," << Rect.Top << "," << Rect.Right << "," << Rect.Bottom;
  }
}

TEST_F(ChatAssistantTest, MinimisedOrHiddenNowIsNeverMatched) {
  const TWnd Wnd = AddWindow("WeChatMainWndForPC", "", 0, 0);
  TForegroundWindowParams Snapshot;
  Snapshot.Init_By(Wnd);
  ASSERT_NE(Assistants.GetMatchedAssistant(Snapshot), nullptr);

  // The window system is asked at matching time, not the snapshot.
  Desktop.Window(Wnd).Minimised = true;
  EXPECT_EQ(Assistants.GetMatchedAssistant(Snapshot), nullptr);
  Desktop.Window(Wnd).Minimised = false;
  Desktop.Window(Wnd).Visible = false;
  EXPECT_EQ(Assistants.GetMatchedAssistant(Snapshot), nullptr);
  Desktop.DestroyWindow(Wnd);
  EXPECT_EQ(Assistants.GetMatchedAssistant(Snapshot), nullptr);
}

TEST_F(ChatAssistantTest, SwitchedOffAdaptersAreSkipped) {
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
  const std::vector<std::pair<std::string, TAssistantName>> Expected = {
      {"TChatAssistant_QQ", TAssistantName::anQQ},
      {"TChatAssistant_QQCRM", TAssistantName::anQQCRM},
      {"TChatAssistant_AliIM", TAssistantName::anAliIM},
      {"TChatAssistant_AliWorkBench", TAssistantName::anAliWorkBench},
      {"TChatAssistant_WeChat", TAssistantName::anWeChat},
  };
  EXPECT_EQ(Got, Expected);

  TChatAssistant Root;
  EXPECT_EQ(Root.AssistantName(), TAssistantName::anQQ);
  EXPECT_FALSE(Root.CheckIsChatWindow(TForegroundWindowParams{}));
}

TEST_F(ChatAssistantTest, RightSideRectDependsOnTheMessenger) {
  ChatWindowParams.CurrentRect = {100, 50, 700, 650};
  for (const auto& A : Assistants.Items()) {
    const bool IsQQ = A->AssistantName() == TAssistantName::anQQ;
    const TRect Expected = IsQQ ? TRect{701, 58, 9999, 642} : TRect{708, 56, 9999, 644};
    EXPECT_EQ(A->GetRightSideRect(), Expected) << A->ClassName();
  }
}

TEST_F(ChatAssistantTest, SendKeysComeFromEachMessengersSection) {
  Setting.QQ->SetMessageKeyT(TMessageKey::mkEnter);
  Setting.QQCRM->SetMessageKeyT(TMessageKey::mkCtrlEnter);
  Setting.AliIM->SetMessageKeyT(TMessageKey::mkAltS);
  Setting.AliWorkBench->SetMessageKeyT(TMessageKey::mkNone);
  Setting.WeChat->SetMessageKeyT(TMessageKey::mkCtrlEnter);

  const TMessageKey ForText[] = {TMessageKey::mkEnter, TMessageKey::mkCtrlEnter, TMessageKey::mkAltS,
                                 TMessageKey::mkNone, TMessageKey::mkCtrlEnter};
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
  EXPECT_EQ(MessageKeyDisplayText(static_cast<TMessageKey>(7)), "");
}

}  // namespace

namespace {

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
  const TWnd Owner = AddWindow("Main", "", 0, 0);
  const TWnd Wnd = Desktop.AddWindow(
      {.ClassName = C.ClassName, .Text = C.Caption, .Parent = C.Owned ? Owner : TWnd{0}, .NormalRect = C.Rect});
  EXPECT_EQ(MatchOf(Wnd), C.Expected) << C.Label;
}

constexpr TRect ChatSize{100, 50, 1000, 700};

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
    ChatWindowParams.Init_By(Wnd);
    const TChatAssistant* Matched = Assistants.GetMatchedAssistant(ChatWindowParams);
    ASSERT_NE(Matched, nullptr) << C.ClassName;
    EXPECT_EQ(Matched->ResolveDefaultKey(C.Stored), C.Pressed) << C.ClassName;
  }
}

}  // namespace
