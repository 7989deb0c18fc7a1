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

// The 100 ms detection tick: docks the panel beside a recognised chat
// window, keeps it there while nothing changes, hides it when the chat
// window is gone from the front.
class TChatWindowDetector {
 public:
  TChatWindowDetector(TChatAssistantList& AAssistants, TDetectionHost& AHost)
      : FAssistants(AAssistants), FHost(AHost) {}

  // nullptr while the panel does not exist.
  void SetPanel(TAssistantPanel* APanel) { FPanel = APanel; }

  void Tick();

 private:
  void Undock();
  void HandlePanelInFront();
  void MatchAndDock(const TForegroundWindowParams& ASnapshot);

  TChatAssistantList& FAssistants;
  TDetectionHost& FHost;
  TAssistantPanel* FPanel = nullptr;
};
