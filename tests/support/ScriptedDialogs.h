#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "core/platform/zUserDialogs.h"

// One message box as the core asked for it.
struct TShownMessageBox {
  TWnd Owner = 0;
  std::string Text;
  std::string Caption;
  std::uint32_t Flags = 0;
};

// User dialogs for tests: every message box is recorded, and answered from a
// script of button ids (Ok when the script is empty). Installs itself as the
// platform's dialogs for its lifetime.
class TScriptedDialogs : public TUserDialogs {
 public:
  TScriptedDialogs();
  ~TScriptedDialogs() override;
  TScriptedDialogs(const TScriptedDialogs&) = delete;
  TScriptedDialogs& operator=(const TScriptedDialogs&) = delete;

  void ScriptAnswer(int AButton) { FAnswers.push_back(AButton); }
  // Runs while a box is open, as the event loop of a modal box would run
  // other things meanwhile.
  std::function<void()> WhileShown;

  const std::vector<TShownMessageBox>& MessageBoxes() const { return FBoxes; }
  int RegionalSettingsOpened() const { return FRegionalSettingsOpened; }
  void Clear() {
    FBoxes.clear();
    FRegionalSettingsOpened = 0;
  }

  int MessageBox(TWnd AOwner, const std::string& AText, const std::string& ACaption, std::uint32_t AFlags) override;
  void OpenRegionalSettings() override { ++FRegionalSettingsOpened; }

 private:
  std::vector<TShownMessageBox> FBoxes;
  std::deque<int> FAnswers;
  int FRegionalSettingsOpened = 0;
};
