#pragma once
#include <string>

#include "core/detection/Unit_ForegroundWindowParams.h"

class TAssistantPanel;
class TChatAssistantList;

// What the detection tick needs of the window that owns its timer.
class TDetectionHost {
 public:
  virtual ~TDetectionHost() = default;
  virtual void SetDetectTimerEnabled(bool AEnabled) = 0;
  // The main window's label naming the adapter of the docked chat window.
  virtual void SetCurrentHelperLabel(const std::string& AText) = 0;
};

// The detection tick: docks the panel beside a recognised chat window,
// keeps it there while nothing changes, hides it when the chat window is gone
// from the front. It runs every 100 ms, or, when the window system reports
// changes, on each report with a slow safety tick.
class TChatWindowDetector {
 public:
  static constexpr int PollMs = 100;
  // Covers what no report names: a rule's child control appearing inside
  // the foreground window.
  static constexpr int SafetyTickMs = 2000;
  // From a report to its tick: a burst of news (a move sends several)
  // makes one tick.
  static constexpr int SettleMs = 15;

  TChatWindowDetector(TChatAssistantList& AAssistants, TDetectionHost& AHost)
      : FAssistants(AAssistants), FHost(AHost) {}

  // nullptr while the panel does not exist.
  void SetPanel(TAssistantPanel* APanel) { FPanel = APanel; }

  void Tick();
  // How long the host's timer waits for the next tick.
  static int TickIntervalMs();

 private:
  void Undock();
  void HandlePanelInFront();
  void MatchAndDock(const TForegroundWindowParams& ASnapshot);

  TChatAssistantList& FAssistants;
  TDetectionHost& FHost;
  TAssistantPanel* FPanel = nullptr;
};
