#pragma once
#include <QDialog>
#include <functional>
#include <memory>
#include <string>

#include "core/update/Unit_UpFiles.h"

class QLabel;
class QPushButton;
class QTimer;

// The replacer's window: waits about a second for the old process to end,
// then checks the package, replaces the installed files (rolling back on any
// failure), reports and starts the new installed program.
class TDlgReplaceMaster : public QDialog {
  Q_OBJECT
 public:
  TDlgReplaceMaster(const std::string& AUpdateExeFilePath, const std::string& AMasterExeName);

  void DisplayHint(const std::string& AHint, int AWaitTickCount);
  // The fifth tick's work; true on success. Tests call it directly.
  bool DoUpdate();
  TReplaceMaster& Replacer() { return FReplacer; }

  // Runs when the work has ended (success or failure); the program ends the
  // replacer process there.
  std::function<void(bool ASucceeded)> OnFinished;

 public slots:
  // Closed before the work began: nothing was touched, the replacer ends.
  // Once it runs, the work is not interrupted.
  void reject() override;

 private:
  void TimerReplaceTimer();

  QLabel* lblNow;
  QPushButton* btnCancel;
  QTimer* TimerReplace;
  TReplaceMaster FReplacer;
  int FTicks = 0;
};

class TxFlashUpdateForMain_UI {
 public:
  // The replacer as the application's only window, with the message loop;
  // returns the process's exit code.
  static int Show_DlgReplaceMaste(const std::string& AUpdateExeFilePath, const std::string& AMasterExeName);
};
