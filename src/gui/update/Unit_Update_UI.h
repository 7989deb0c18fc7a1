#pragma once
#include <QObject>
#include <functional>
#include <string>

#include "core/update/Unit_UpdateRules.h"
#include "core/update/xFlashUpdateForMaster.h"
#include "gui/common/zBackgroundWork.h"

// The program's three ways into an update run. The version file is fetched
// on a thread of its own, so the window and the detection go on meanwhile;
// what is told, the question, the package's dialog and the replacer's start
// follow on the GUI thread once the server has answered. One run at a time.
class TUpdate_UI : public QObject {
  Q_OBJECT
 public:
  explicit TUpdate_UI(QObject* AOwner = nullptr);
  ~TUpdate_UI() override;

  // The menu items "升级软件": every outcome is told.
  void Update_ByManualClick() { Request(TUpdateAskMode::amManualClick); }
  // Start-up and the panel's bottom page: silent unless there is news.
  void Update_ByWebBrowser_Ask() { Request(TUpdateAskMode::amWebAsk); }
  // The panel's bottom page: informs, then updates without asking.
  void Update_ByWebBrowser_Force() { Request(TUpdateAskMode::amWebForce); }

  // From the request until the run has ended (question and package included).
  bool IsRunning() const { return FRunning; }
  // Ends a check that waits on the server and drops its answer. The
  // transfer notices within about a second; its timeouts bound the wait.
  void Stop();

  // The replacer has been started: this process must end.
  std::function<void()> OnReplacerStarted;

 private:
  void Request(TUpdateAskMode AMode);
  void VersionChecked(const TVersionCheck& ACheck);

  bool FRunning = false;
  TUpdateAskMode FAskMode = TUpdateAskMode::amWebAsk;
  TUpdateEnv FEnv;
  std::string FRemoteZipUrl;
  std::string FZipPassword;
  // Last: the check has ended before anything it reports to goes.
  TBackgroundWork FWork{this};
};
