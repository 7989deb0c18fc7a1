/*
 * Finds the chat window the agent clicks during a countdown, proposes a settings row for it, and
 * docks the panel beside it as a trial. Tick has to be called again and again with the time
 * elapsed since the same start, until it leaves psCounting; Picked then gives the window, if there
 * is one. ProposeUserChatWindow fills the row from that window, and DockForTrial tests the row
 * against the window before it touches the current assistant.
 */
#include "core/ui/Unit_ChatWindowPick.h"

#include <algorithm>

#include "core/detection/Unit_AssistantPanel.h"
#include "core/detection/Unit_ChatAssistant.h"
#include "core/detection/Unit_DetectionGlobals.h"
#include "core/platform/zPlatform.h"
#include "core/platform/zWindowSystem.h"
#include "core/util/xStr.h"

TChatWindowPick::TState TChatWindowPick::Tick(std::int64_t AElapsedMs, TWnd AForeground, bool AIsOwn) {
  // The first outcome is final: later calls change neither the state nor the candidate.
  if (FState != TState::psCounting) return FState;
  // One of our own windows in front, or none, leaves the candidate and its start time as they are;
  // only a different foreign window starts the time anew.
  if (AForeground != 0 && !AIsOwn) {
    if (AForeground != FCandidate) {
      FCandidate = AForeground;
      FCandidateSince = AElapsedMs;
    }
    // A window first seen at 1200 ms is taken by the first call at 2200 ms or later that still
    // finds it in front.
    if (AElapsedMs - FCandidateSince >= SteadyMs) FState = TState::psPicked;
  }
  // At the end the last window of another program that was in front counts,
  // even if the agent came back to ours meanwhile.
  if (FState == TState::psCounting && AElapsedMs >= CountdownMs)
    FState = FCandidate != 0 ? TState::psPicked : TState::psNothing;
  return FState;
}

int TChatWindowPick::SecondsLeft(std::int64_t AElapsedMs) {
  const std::int64_t Left = std::max<std::int64_t>(0, CountdownMs - AElapsedMs);
  // Rounded up: 4001 ms left shows 5, 4000 ms shows 4, and 0 appears only when no time is left.
  return static_cast<int>((Left + 999) / 1000);
}

std::string TChatWindowPick::SecondsText(std::int64_t AElapsedMs) {
  return "还有 " + std::to_string(SecondsLeft(AElapsedMs)) + " 秒";
}

bool IsKnownBrowser(const std::string& AProgramName) {
  std::string Name = TxStr::LowerCaseAscii(TxStr::Trim(AProgramName));
  // The ending goes only if something stands before it; the rest must equal a whole entry of the
  // list, not just begin like one.
  if (Name.size() > 4 && Name.compare(Name.size() - 4, 4, ".exe") == 0) Name.resize(Name.size() - 4);
  static const char* const Browsers[] = {"chrome",        "msedge",
                                         "firefox",       "firefox-esr",
                                         "chromium",      "chromium-browser",
                                         "google-chrome", "google-chrome-stable",
                                         "opera",         "brave",
                                         "brave-browser", "vivaldi",
                                         "iexplore",      "360se",
                                         "360chrome",     "qqbrowser",
                                         "sogouexplorer", "2345explorer",
                                         "liebao",        "maxthon"};
  return std::any_of(std::begin(Browsers), std::end(Browsers), [&](const char* B) { return Name == B; });
}

std::string TabTitleOf(const std::string& ACaption) {
  std::size_t Cut = std::string::npos;
  // The separator furthest to the right wins, whichever of the two it is: "A - B - Browser" gives
  // "A - B".
  for (const char* Separator : {" - ", " \xE2\x80\x94 "}) {
    const std::size_t At = ACaption.rfind(Separator);
    if (At != std::string::npos && (Cut == std::string::npos || At > Cut)) Cut = At;
  }
  if (Cut == std::string::npos) return ACaption;
  std::string Title = TxStr::Trim(std::string_view(ACaption).substr(0, Cut));
  return Title.empty() ? ACaption : Title;
}

TUserChatWindow ProposeUserChatWindow(const TForegroundWindowParams& AWindow, const std::string& AProgramName) {
  TUserChatWindow Row;
  Row.ProcessName = AProgramName;
  Row.ClassName = AWindow.CurrentClassName;
  Row.ExcludeOwned = true;
  Row.MustBeVisible = true;
  Row.SendKey = TMessageKey::mkEnter;
  Row.PressSendKey = true;
  if (IsKnownBrowser(AProgramName)) {
    // The program and class alone would fit the browser's other windows too, so the tab's title
    // narrows the row down. A window without a caption leaves CaptionText empty, which
    // TChatWindowsPage::Check turns down.
    Row.CaptionMatch = TCaptionMatch::cmContains;
    Row.CaptionText = TabTitleOf(AWindow.CurrentCaption);
    Row.Name = Row.CaptionText;
    Row.CanSendFiles = false;
  } else {
    std::string Name = AProgramName;
    const std::size_t Dot = Name.rfind('.');
    // Only the last ending is cut, "app.exe" to "app"; a name that starts with its only dot stays
    // whole.
    if (Dot != std::string::npos && Dot > 0) Name.resize(Dot);
    Row.Name = !Name.empty() ? Name : AWindow.CurrentCaption;
    Row.CanSendFiles = true;
  }
  if (TxStr::Trim(Row.Name).empty()) Row.Name = AWindow.CurrentClassName;
  return Row;
}

std::string PickedWindowText(const TForegroundWindowParams& AWindow, const std::string& AProgramName) {
  return "程序：" + (AProgramName.empty() ? std::string("（未知）") : AProgramName) + "    窗口类：" +
         AWindow.CurrentClassName + "\n标题：" + AWindow.CurrentCaption + "    大小：" +
         std::to_string(AWindow.Width()) + " × " + std::to_string(AWindow.Height());
}

bool DockForTrial(TChatAssistantList& AList, TAssistantPanel& APanel, const TUserChatWindow& ARow, TWnd AWindow,
                  std::string& AWhy) {
  AWhy.clear();
  if (AWindow == 0 || !TPlatform::Windows().IsWindow(AWindow)) {
    AWhy = "选中的窗口已经关闭了。请再点一次“添加…”。";
    return false;
  }
  TForegroundWindowParams Window;
  Window.Init_By(AWindow);
  // The trial assistant is asked with the same test that recognises chat windows, so a row that
  // would not find this window fails here.
  TChatAssistant* Trial = AList.TrialAssistant(ARow);
  if (!Trial->CheckIsChatWindow(Window)) {
    AWhy = "按现在的设置，这个窗口不会被认出来。请检查程序、窗口类和标题。";
    return false;
  }
  // Set only after both refusals, so a failed trial leaves the current assistant and window alone,
  // and before the panel is shown, as that call is given no window.
  CurrentChatAssistant = Trial;
  ChatWindowParams = Window;
  APanel.ShowToChatWindowSide();
  return true;
}
