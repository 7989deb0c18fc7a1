/*
 * Drives a chat window detector one tick at a time against a scripted desktop and compares the
 * logged actions, in order, with the expected ones. A test arranges windows, usually docks the
 * panel to a chat window, changes something and ticks again. An empty log means the tick ended
 * without matching, a "timer off", "timer on" pair brackets a matching pass, and a lone "hide"
 * comes from ticks with the panel itself in front. Results also land in CurrentChatAssistant and
 * ChatWindowParams, which the tests read alongside the log.
 */
#include <gtest/gtest.h>

#include "core/detection/Unit_ChatAssistant.h"
#include "core/detection/Unit_ChatWindowDetector.h"
#include "core/detection/Unit_DetectionGlobals.h"
#include "support/DesktopFixture.h"
#include "support/ScriptedPanel.h"

namespace {

using Actions = std::vector<std::string>;
using Kind = TAssistantPanel::TComponentKind;

class DetectorTest : public TDesktopFixture {
 protected:
  // Members are built in the order of their declaration, not of this list. Detector takes
  // Assistants and Host, so both must stay declared above it.
  DetectorTest() : Panel(Desktop), Host(Desktop), Detector(Assistants, Host) {
    Assistants.InitAssistantList();
    Detector.SetPanel(&Panel);
  }

  TWnd AddQQChat(TRect ARect = {100, 50, 700, 650}) {
    return Desktop.AddWindow({.ClassName = "TXGuiFoundation",
                              .Text = "客户甲",
                              .Style = MessengerStyle::QQ,
                              .StyleEx = MessengerStyle::QQEx,
                              .NormalRect = ARect});
  }
  TWnd AddWeChat() {
    return Desktop.AddWindow({.ClassName = "WeChatMainWndForPC", .Text = "微信", .NormalRect = {0, 0, 800, 700}});
  }
  TWnd AddOtherProgram() {
    return Desktop.AddWindow({.ClassName = "Notepad", .Text = "记事本", .NormalRect = {0, 0, 900, 900}});
  }

  // Foreground AWnd, one tick, and the actions it caused.
  Actions TickWith(TWnd AWnd) {
    Desktop.SetForeground(AWnd);
    // Cleared just before the tick, so that actions logged by an earlier DockAt or by the test's
    // own calls on the panel don't show up in the result.
    Desktop.ClearActions();
    Detector.Tick();
    return Desktop.Actions();
  }

  // Returns void because the ASSERT macros require it. A failure leaves this helper only; the
  // calling test carries on.
  void DockAt(TWnd AChat) {
    TickWith(AChat);
    ASSERT_NE(CurrentChatAssistant, nullptr);
    ASSERT_TRUE(Panel.Visible());
  }

  // Checks the handle and the rectangle but not the caption or class name, because undocking
  // leaves those texts in ChatWindowParams.
  void ExpectUndocked() {
    EXPECT_EQ(CurrentChatAssistant, nullptr);
    EXPECT_EQ(ChatWindowParams.CurrentWnd, 0u);
    EXPECT_EQ(ChatWindowParams.CurrentRect, TRect{});
    EXPECT_FALSE(Panel.Visible());
  }

  TChatAssistantList Assistants;
  TScriptedPanel Panel;
  TScriptedDetectionHost Host;
  TChatWindowDetector Detector;
};

// The numbers follow from AddQQChat's default rectangle 100,50,700,650: 701 is the right edge plus
// 1, 58 the top plus 8, and 584 the height of 600 less 16. Changing that default means changing
// this line too.
const Actions DockQQDefault = {"timer off", "dock 701,58,584", "label TChatAssistant_QQ", "timer on"};
// A matching pass that finds no chat window while the panel is docked. MatchedNothing is the same
// pass with nothing to hide.
const Actions UndockByMatch = {"timer off", "hide", "timer on"};
const Actions MatchedNothing = {"timer off", "timer on"};

TEST_F(DetectorTest, RecognisedChatWindowDocksThePanelWithTheTimerOff) {
  const TWnd Chat = AddQQChat();
  EXPECT_EQ(TickWith(Chat), DockQQDefault);
  EXPECT_EQ(CurrentChatAssistant->ClassName(), "TChatAssistant_QQ");
  EXPECT_EQ(Host.Label, "TChatAssistant_QQ");
  EXPECT_TRUE(Host.TimerEnabled);
  TForegroundWindowParams Expected;
  Expected.Init_By(Chat);
  EXPECT_EQ(ChatWindowParams, Expected);
}

TEST_F(DetectorTest, SteadyChatWindowCostsNoMatching) {
  const TWnd Chat = AddQQChat();
  DockAt(Chat);
  // Not even "timer off" is logged: with the same window in the same place and the panel visible,
  // the tick ends before matching.
  EXPECT_EQ(TickWith(Chat), Actions{});
  EXPECT_NE(CurrentChatAssistant, nullptr);
}

TEST_F(DetectorTest, PanelDocksWhereTheChatWindowReallyStands) {
  // Taskbar at the left, and the chat window snapped to the left half: it
  // stands away from the rectangle it would be restored to.
  Desktop.WorkAreaRect = {60, 0, 1920, 1080};
  const TWnd Chat = AddQQChat({300, 200, 900, 800});
  Desktop.Window(Chat).ScreenRect = TRect{60, 0, 990, 1080};
  // Computed from the screen rectangle: 990 + 1 = 991, 0 + 8 = 8 and 1080 - 16 = 1064. Using the
  // restored rectangle would give 901,208,584, which is what the tick after the snap expects.
  EXPECT_EQ(TickWith(Chat), (Actions{"timer off", "dock 991,8,1064", "label TChatAssistant_QQ", "timer on"}));
  EXPECT_EQ(ChatWindowParams.CurrentRect, (TRect{60, 0, 990, 1080}));
  // Back from the snap: the panel follows.
  Desktop.Window(Chat).ScreenRect.reset();
  EXPECT_EQ(TickWith(Chat), (Actions{"timer off", "dock 901,208,584", "label TChatAssistant_QQ", "timer on"}));
}

TEST_F(DetectorTest, MaximisedQQChatWindowIsMatchedAgainAndLetGo) {
  const TWnd Chat = AddQQChat();
  DockAt(Chat);
  // Maximising moves the window: the rules see WS_MAXIMIZE and refuse it.
  Desktop.Window(Chat).Style |= WindowStyle::Maximize;
  // The new rectangle is what gets the window matched again; the style set above then makes that
  // match fail.
  Desktop.Window(Chat).ScreenRect = TRect{60, 0, 1920, 1080};
  EXPECT_EQ(TickWith(Chat), UndockByMatch);
  ExpectUndocked();
}

TEST_F(DetectorTest, MovedChatWindowIsFollowedAndDraggedBack) {
  const TWnd Chat = AddQQChat();
  DockAt(Chat);
  Desktop.Window(Chat).NormalRect = {200, 50, 800, 650};
  EXPECT_EQ(TickWith(Chat), (Actions{"timer off", "dock 801,58,584", "label TChatAssistant_QQ", "timer on"}));
  Desktop.Window(Chat).NormalRect = {100, 50, 700, 650};
  // Back in its first place the window yields the first dock position again, so the position
  // depends on the current rectangle and not on earlier moves.
  EXPECT_EQ(TickWith(Chat), DockQQDefault);
}

TEST_F(DetectorTest, SwitchingChatWindowsRedocksInOneTick) {
  const TWnd Qq = AddQQChat();
  const TWnd WeChat = AddWeChat();
  DockAt(Qq);
  // No "hide" between the two chat windows: the panel goes straight to the new one. WeChat has its
  // own offsets: 800 + 8 = 808, 0 + 6 = 6 and 700 - 12 = 688.
  EXPECT_EQ(TickWith(WeChat), (Actions{"timer off", "dock 808,6,688", "label TChatAssistant_WeChat", "timer on"}));
  EXPECT_EQ(CurrentChatAssistant->AssistantName(), TAssistantName::anWeChat);
  EXPECT_EQ(ChatWindowParams.CurrentWnd, WeChat);
}

TEST_F(DetectorTest, MinimisedChatWindowUndocks) {
  const TWnd Chat = AddQQChat();
  DockAt(Chat);
  Desktop.Window(Chat).Minimised = true;
  EXPECT_EQ(TickWith(Chat), UndockByMatch);
  ExpectUndocked();
}

TEST_F(DetectorTest, AnyOtherWindowInFrontUndocksAndHides) {
  const TWnd Chat = AddQQChat();
  // Same class and styles as a QQ chat window, so only the caption and the rectangle tell the two
  // apart.
  const TWnd Profile = Desktop.AddWindow({.ClassName = "TXGuiFoundation",
                                          .Text = "张三的资料",
                                          .Style = MessengerStyle::QQ,
                                          .StyleEx = MessengerStyle::QQEx,
                                          .NormalRect = {0, 0, 500, 500}});
  // The tray icon brings the program's own hidden application window forward.
  const TWnd OwnApplication = Desktop.AddWindow({.ClassName = "TApplication", .Text = "Quillet", .Visible = false});
  const TWnd Small = Desktop.AddWindow({.ClassName = "WeChatMainWndForPC", .NormalRect = {0, 0, 349, 700}});
  // The closing 0 stands for no foreground window at all. The chat window is docked anew in each
  // pass, because the pass before has undocked it.
  for (TWnd Front : {AddOtherProgram(), Profile, OwnApplication, Small, TWnd{0}}) {
    DockAt(Chat);
    EXPECT_EQ(TickWith(Front), UndockByMatch) << Front;
    ExpectUndocked();
  }
  // Undocking keeps the texts of the last chat window.
  EXPECT_EQ(ChatWindowParams.CurrentCaption, "客户甲");
  EXPECT_EQ(ChatWindowParams.CurrentClassName, "TXGuiFoundation");
}

TEST_F(DetectorTest, ContextMenuInsideTheChatWindowChangesNothing) {
  const TWnd Chat = AddQQChat();
  DockAt(Chat);
  // The chat window stays the foreground window while its menu is open.
  Desktop.AddWindow({.ClassName = "#32768", .Parent = Chat});
  EXPECT_EQ(TickWith(Chat), Actions{});
}

TEST_F(DetectorTest, WorkingInTheDockedPanelKeepsItDocked) {
  const TWnd Chat = AddQQChat();
  DockAt(Chat);
  // The panel is not a chat window, yet having it in front must not undock it, or a user could
  // never click into it.
  EXPECT_EQ(TickWith(Panel.Handle()), Actions{});
  EXPECT_NE(CurrentChatAssistant, nullptr);
  EXPECT_TRUE(Panel.Visible());
}

TEST_F(DetectorTest, PanelInFrontHidesWhenItsChatWindowIsGone) {
  using TChange = void (*)(TScriptedDesktop&, TWnd);
  // The lambdas capture nothing and so convert to plain function pointers; the desktop and the
  // window have to come in as arguments.
  const std::pair<const char*, TChange> Changes[] = {
      {"minimised", [](TScriptedDesktop& D, TWnd W) { D.Window(W).Minimised = true; }},
      {"hidden", [](TScriptedDesktop& D, TWnd W) { D.Window(W).Visible = false; }},
      {"closed", [](TScriptedDesktop& D, TWnd W) { D.DestroyWindow(W); }},
  };
  for (const auto& [Label, Change] : Changes) {
    // A fresh chat window per case, since the previous one is left minimised, hidden or destroyed.
    const TWnd Chat = AddQQChat();
    DockAt(Chat);
    Change(Desktop, Chat);
    // Only "hide", without the timer pair: with the panel in front, the docked window's state is
    // checked and no matching is run.
    EXPECT_EQ(TickWith(Panel.Handle()), Actions{"hide"}) << Label;
    ExpectUndocked();
  }
}

TEST_F(DetectorTest, PanelInFrontWithoutChatWindow) {
  // Shown by hand: left alone.
  Panel.ShowFree();
  EXPECT_EQ(TickWith(Panel.Handle()), Actions{});
  EXPECT_TRUE(Panel.Visible());

  // Visible but neither docked nor shown by hand: hidden.
  Panel.ForgetShownByHand();
  // Planted so that the last check means something: the handle would be 0 already, and the test
  // could not show that hiding clears it.
  ChatWindowParams.CurrentWnd = 0x1234;
  EXPECT_EQ(TickWith(Panel.Handle()), Actions{"hide"});
  EXPECT_EQ(ChatWindowParams.CurrentWnd, 0u);
}

TEST_F(DetectorTest, FreeStandingPanelStaysUntilAChatWindowDocksIt) {
  const TWnd Other = AddOtherProgram();
  Panel.ShowFree();
  // Matching runs and finds nothing, as in an undock, but a panel shown by hand is not hidden for
  // it.
  EXPECT_EQ(TickWith(Other), MatchedNothing);
  EXPECT_TRUE(Panel.Visible());
  EXPECT_TRUE(Panel.IsManualShown());

  const TWnd Chat = AddQQChat();
  EXPECT_EQ(TickWith(Chat), DockQQDefault);
  // Docking ends the shown-by-hand state, so from here on the panel is hidden like any docked one
  // when its chat window loses the front.
  EXPECT_FALSE(Panel.IsManualShown());
}

TEST_F(DetectorTest, NothingDockedAndAnotherProgramChangesNothing) {
  EXPECT_EQ(TickWith(AddOtherProgram()), MatchedNothing);
  EXPECT_FALSE(Panel.Visible());
  EXPECT_EQ(CurrentChatAssistant, nullptr);
  EXPECT_EQ(TickWith(0), MatchedNothing);
}

TEST_F(DetectorTest, HiddenPanelIsDockedAgainBySameWindow) {
  // With the panel hidden, "nothing changed" never holds.
  const TWnd Chat = AddQQChat();
  DockAt(Chat);
  Panel.Hide();
  EXPECT_EQ(TickWith(Chat), DockQQDefault);
}

TEST_F(DetectorTest, SwitchedOffAdapterKeepsThePanelUntilTheWindowChanges) {
  const TWnd Chat = AddQQChat();
  DockAt(Chat);
  Setting.QQ->IsUsed = false;
  // The switch is consulted during matching, and an unchanged window is not matched, so the panel
  // stays for now.
  EXPECT_EQ(TickWith(Chat), Actions{});
  EXPECT_NE(CurrentChatAssistant, nullptr);
  // A shift of 10 pixels is enough to force a new match, which now finds the adapter switched off.
  Desktop.Window(Chat).NormalRect = {110, 50, 710, 650};
  EXPECT_EQ(TickWith(Chat), UndockByMatch);
  ExpectUndocked();
}

TEST_F(DetectorTest, BusyPanelIsNeitherMovedNorHidden) {
  const TWnd Frame =
      Desktop.AddWindow({.ClassName = "TFrameKnowledge", .Style = WindowStyle::Child, .Parent = Panel.Handle()});
  // One way for the panel to be busy. Components is what the panel reports as owned, and
  // DialogOwner is the window that gets a dialog below it, or 0 when the case needs no dialog
  // window.
  struct TBusyCase {
    const char* Label;
    std::vector<TAssistantPanel::TOwnedComponent> Components;
    TWnd DialogOwner;
  };
  // The three cases are a dialog directly under the panel, a dialog under a frame listed among the
  // components, and an owned form with no dialog window at all. In the last one a component of
  // another kind comes first, so the search has to go past it.
  const TBusyCase Cases[] = {
      {"message box of the panel", {}, Panel.Handle()},
      {"file dialog of a frame", {{Kind::ckFrame, Frame}}, Frame},
      {"dialog form owned by the panel", {{Kind::ckOther, 0}, {Kind::ckForm, 0}}, 0},
  };
  for (const TBusyCase& C : Cases) {
    const TWnd Chat = AddQQChat();
    DockAt(Chat);
    Panel.Components = C.Components;
    TWnd Dialog = 0;
    if (C.DialogOwner != 0)
      Dialog = Desktop.AddWindow({.ClassName = "#32770", .Text = "提示", .Parent = C.DialogOwner});
    // With another program in front this would normally undock. A busy panel stops the tick before
    // matching, so the log stays empty.
    EXPECT_EQ(TickWith(AddOtherProgram()), Actions{}) << C.Label;
    EXPECT_NE(CurrentChatAssistant, nullptr) << C.Label;
    EXPECT_EQ(TickWith(Panel.Handle()), Actions{}) << C.Label;

    if (Dialog != 0) Desktop.DestroyWindow(Dialog);
    Panel.Components.clear();
    // The counter-check: once the dialog and the components are gone, the same foreground change
    // undocks, so it was the busy state that held the panel.
    EXPECT_EQ(TickWith(AddOtherProgram()), UndockByMatch) << C.Label;
  }
}

TEST_F(DetectorTest, AnotherProgramsDialogDoesNotMakeThePanelBusy) {
  const TWnd Chat = AddQQChat();
  DockAt(Chat);
  const TWnd Other = AddOtherProgram();
  Desktop.AddWindow({.ClassName = "#32770", .Text = "另存为", .Parent = Other});
  // A frame without a dialog below it does not count either.
  const TWnd Frame =
      Desktop.AddWindow({.ClassName = "TFrameKnowledge", .Style = WindowStyle::Child, .Parent = Panel.Handle()});
  Panel.Components = {{Kind::ckFrame, Frame}, {Kind::ckOther, 0}};
  // Neither the dialog under the other program nor the bare frame holds the panel, so the ordinary
  // undock happens.
  EXPECT_EQ(TickWith(Other), UndockByMatch);
}

TEST_F(DetectorTest, NoPanelNoTick) {
  Detector.SetPanel(nullptr);
  // Without a panel even a recognisable chat window is not matched: no timer action is logged and
  // no assistant is set.
  EXPECT_EQ(TickWith(AddQQChat()), Actions{});
  EXPECT_EQ(CurrentChatAssistant, nullptr);
}

}  // namespace
