// The idle detection tick: a docked chat window stays in front and nothing
// changes, so the tick only takes a snapshot and compares it.
#include <benchmark/benchmark.h>

#include "core/detection/Unit_ChatAssistant.h"
#include "core/detection/Unit_ChatWindowDetector.h"
#include "core/detection/Unit_DetectionGlobals.h"
#include "core/platform/zPlatform.h"
#include "core/settings/Unit_SettingField.h"
#include "support/DesktopFixture.h"
#include "support/ScriptedPanel.h"

namespace {

void BM_IdleDetectionTick(benchmark::State& AState) {
  TScriptedDesktop Desktop;
  TSettingField Setting;
  TPlatform::SetWindowSystem(&Desktop);
  SetActiveSetting(&Setting);

  const TWnd Chat = Desktop.AddWindow({.ClassName = "TXGuiFoundation",
                                       .Text = "客户甲",
                                       .Style = MessengerStyle::QQ,
                                       .StyleEx = MessengerStyle::QQEx,
                                       .NormalRect = {100, 100, 700, 700}});
  Desktop.SetForeground(Chat);
  TChatAssistantList Assistants;
  Assistants.InitAssistantList();
  TScriptedPanel Panel(Desktop);
  TScriptedDetectionHost Host(Desktop);
  TChatWindowDetector Detector(Assistants, Host);
  Detector.SetPanel(&Panel);
  Detector.Tick();  // docks
  if (CurrentChatAssistant == nullptr) AState.SkipWithError("the chat window did not dock");

  const std::uint64_t QueriesBefore = Desktop.QueryCount();
  for (auto _ : AState) Detector.Tick();
  AState.counters["queries/tick"] = benchmark::Counter(static_cast<double>(Desktop.QueryCount() - QueriesBefore) /
                                                       static_cast<double>(AState.iterations()));

  TPlatform::SetWindowSystem(nullptr);
  SetActiveSetting(nullptr);
  CurrentChatAssistant = nullptr;
}
BENCHMARK(BM_IdleDetectionTick);

}  // namespace

namespace {

// A window that comes to the front and that no row takes: the five
// messengers' rows, then ARows rows the agent added (browser consoles and
// other programs), each asked of the snapshot.
void BM_NonMatchingWindow(benchmark::State& AState) {
  TScriptedDesktop Desktop;
  TSettingField Setting;
  TPlatform::SetWindowSystem(&Desktop);
  SetActiveSetting(&Setting);
  std::vector<TStoredChatWindow> Rows;
  for (int I = 0; I < AState.range(0); ++I) {
    const bool Browser = I % 2 == 0;
    Rows.push_back({TUserChatWindow{.Name = "窗口" + std::to_string(I),
                                    .ProcessName = Browser ? "chrome.exe" : "Program" + std::to_string(I) + ".exe",
                                    .ClassName = Browser ? "Chrome_WidgetWin_1" : "Qt5*QWindowIcon",
                                    .CaptionMatch = Browser ? TCaptionMatch::cmContains : TCaptionMatch::cmAny,
                                    .CaptionText = Browser ? "客服工作台" + std::to_string(I) : ""},
                    ""});
  }
  Setting.ChatWindows->SetEntries(Rows);
  TChatAssistantList Assistants;
  Assistants.InitAssistantList();
  // A browser on another tab: its class passes the browser rows, its caption not.
  const TWnd Other = Desktop.AddWindow({.ClassName = "Chrome_WidgetWin_1",
                                        .Text = "新闻 - Google Chrome",
                                        .Style = WindowStyle::Visible,
                                        .NormalRect = {100, 100, 1100, 800},
                                        .ProcessImageName = "C:\\Chrome\\chrome.exe"});
  TForegroundWindowParams Snapshot;
  Snapshot.Init_By(Other);
  if (Assistants.GetMatchedAssistant(Snapshot) != nullptr) AState.SkipWithError("a row took the window");

  // The whole tick: with such a window in front every tick asks the rows.
  Desktop.SetForeground(Other);
  TScriptedPanel Panel(Desktop);
  TScriptedDetectionHost Host(Desktop);
  TChatWindowDetector Detector(Assistants, Host);
  Detector.SetPanel(&Panel);
  const std::uint64_t QueriesBefore = Desktop.QueryCount();
  for (auto _ : AState) Detector.Tick();
  AState.counters["queries/tick"] = benchmark::Counter(static_cast<double>(Desktop.QueryCount() - QueriesBefore) /
                                                       static_cast<double>(AState.iterations()));
  TPlatform::SetWindowSystem(nullptr);
  SetActiveSetting(nullptr);
}
BENCHMARK(BM_NonMatchingWindow)->Arg(0)->Arg(20);

}  // namespace
