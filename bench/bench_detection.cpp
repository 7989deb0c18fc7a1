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
