#pragma once
#include <string>
#include <vector>

#include "core/detection/Unit_AssistantPanel.h"
#include "core/detection/Unit_ChatWindowDetector.h"
#include "support/ScriptedDesktop.h"

// A side panel living as a window of the scripted desktop. Hiding and
// docking are recorded in the desktop's action list.
class TScriptedPanel : public TAssistantPanel {
 public:
  explicit TScriptedPanel(TScriptedDesktop& ADesktop);

  TWnd Handle() const override { return FHandle; }
  bool Visible() const override;
  void Hide() override;
  void ShowToChatWindowSide() override;
  std::vector<TOwnedComponent> OwnedComponents() const override { return Components; }

  // Stands free on the screen, as start-up or the tray command shows it.
  void ShowFree();
  // Stays visible, but as neither docked nor shown by hand.
  void ForgetShownByHand() { FIsManualShown = false; }

  std::vector<TOwnedComponent> Components;

 private:
  TScriptedDesktop& FDesktop;
  TWnd FHandle;
};

// The main window's side of the detection tick, recorded in the desktop's list.
class TScriptedDetectionHost : public TDetectionHost {
 public:
  explicit TScriptedDetectionHost(TScriptedDesktop& ADesktop) : FDesktop(ADesktop) {}
  void SetDetectTimerEnabled(bool AEnabled) override {
    TimerEnabled = AEnabled;
    FDesktop.Record(AEnabled ? "timer on" : "timer off");
  }
  void SetCurrentHelperLabel(const std::string& AText) override {
    Label = AText;
    FDesktop.Record("label " + AText);
  }

  bool TimerEnabled = true;
  std::string Label;

 private:
  TScriptedDesktop& FDesktop;
};
