#pragma once
#include <cstdint>
#include <string>

#include "core/detection/Unit_ForegroundWindowParams.h"
#include "core/settings/Unit_UserChatWindow.h"

// "添加…" on the page of added chat windows: a countdown during which the
// agent clicks the chat window; the window then in front that is not one of
// ours is taken.
class TChatWindowPick {
 public:
  static constexpr std::int64_t CountdownMs = 5000;
  // A window of another program that stays in front this long is taken at
  // once: the agent need not wait for the end.
  static constexpr std::int64_t SteadyMs = 1000;
  static constexpr const char* NoticeText = "请在 5 秒内点一下要停靠的聊天窗口";
  static constexpr const char* NothingPickedText = "没有点到别的程序的窗口。请再点一次“添加…”。";

  enum class TState { psCounting, psPicked, psNothing };

  // AElapsedMs since the notice appeared; AForeground the window in front
  // now, AIsOwn whether it is one of this program's windows.
  TState Tick(std::int64_t AElapsedMs, TWnd AForeground, bool AIsOwn);
  // The window taken; 0 before.
  TWnd Picked() const { return FState == TState::psPicked ? FCandidate : 0; }
  TState State() const { return FState; }
  // Whole seconds left, counted up ("5" right at the start).
  static int SecondsLeft(std::int64_t AElapsedMs);
  static std::string SecondsText(std::int64_t AElapsedMs);

 private:
  TState FState = TState::psCounting;
  TWnd FCandidate = 0;
  std::int64_t FCandidateSince = 0;
};

// Programs whose window caption is the current tab's title.
bool IsKnownBrowser(const std::string& AProgramName);
// The tab's title: the caption without the browser's name after the last
// " - " (or " — "); the caption itself when nothing would remain.
std::string TabTitleOf(const std::string& ACaption);

// The row proposed for a picked window: its program and class; caption
// "any", for a browser "contains" the tab's title; Enter sends; files only
// outside browsers.
TUserChatWindow ProposeUserChatWindow(const TForegroundWindowParams& AWindow, const std::string& AProgramName);

// What the page shows of a picked window: program, class, caption, size.
std::string PickedWindowText(const TForegroundWindowParams& AWindow, const std::string& AProgramName);

class TAssistantPanel;
class TChatAssistantList;

// "试一下": the panel docks beside the picked window at once, with the row
// as the page holds it; sends go there with the row's key. False, with the
// reason, when the window is gone or the row does not take it.
bool DockForTrial(TChatAssistantList& AList, TAssistantPanel& APanel, const TUserChatWindow& ARow, TWnd AWindow,
                  std::string& AWhy);
