#pragma once
#include <QWidget>
#include <chrono>
#include <memory>
#include <string>

#include "core/app/Unit_StartUp.h"
#include "core/detection/Unit_ChatWindowDetector.h"

class QLabel;
class TBackgroundWork;
struct TDatabaseCareResult;
class QMenu;
class QStatusBar;
class QSystemTrayIcon;
class QTimer;
class QTreeWidget;
class TTeamLink;
class TUpdate_UI;
class TVarMan;

// The hidden main form: runs the start-up, carries the tray icon and its
// menu, the detection timer and the diagnostic list, and shuts down.
class TMainForm : public QWidget, public TDetectionHost, public TStartUpHost {
  Q_OBJECT
 public:
  TMainForm(TVarMan& AVarMan, TStartUpOptions AOptions);
  ~TMainForm() override;

  // The start-up sequence; the program goes on running only on srRunning.
  TStartUpResult FormCreate();

  // TDetectionHost
  void SetDetectTimerEnabled(bool AEnabled) override;
  void SetCurrentHelperLabel(const std::string& AText) override;

  // TStartUpHost
  void CreatePanel() override;
  void PlaceMainForm() override;
  void ShowSplash() override;
  void SetMainFormCaption(const std::string& ATitle) override;
  void StartUpdateCheck() override;
  void FinishStartup() override;

  void ActionSystem_ShowRightForm();
  void ActionSystem_SettingExecute();
  // Follows the team server the settings name (again, after they changed);
  // none named, the team boards stay away.
  void StartTeamLink();
  // The menu items "升级软件": a manual update run; an accepted update ends
  // the program.
  void Sub_UpdateSoftware();
  // The update runs of the menus, the start and the bottom page.
  TUpdate_UI& Updates() { return *FUpdate; }
  // Detection off, the panel saved and freed, then every global.
  void ActionSystem_ExitExecute();
  void DisplayWindowInfo(const std::string& AWindowName, TWnd AWnd);
  void tmrDetectChatWindowTimer();
  void tmrStatusTimer();

  // The start-up has run to its end and the program goes on.
  bool IsCreateFinished() const { return FIsCreateFinished; }
  // How long the start screen stays; tests shorten it.
  int SplashMilliSeconds = 2000;
  // The check of the database file and the day's backup after the start,
  // on a thread of their own; tests that do not look at them switch them off.
  bool DatabaseCareEnabled = true;
  // The last check's outcome has been handled (told when it needed telling).
  bool DatabaseCareDone() const { return FDatabaseCareDone; }

 protected:
  void showEvent(QShowEvent* AEvent) override;
  void hideEvent(QHideEvent* AEvent) override;
  // Our own dialogs opening and closing run the detection.
  bool eventFilter(QObject* AObject, QEvent* AEvent) override;

 private:
  void CreateTrayMenu();
  // Something the detection reads may have changed: it runs at once, or
  // once the running tick lets it.
  void DetectSoon();
  int DetectDelayMs() const;
  bool FDetectPending = false;
  std::chrono::steady_clock::time_point FPanelHiddenAt{};
  bool FHearsChanges = false;
  void StartDatabaseCare();
  void DatabaseCareFinished(const TDatabaseCareResult& AResult);
  void EndForUpdate();
  void Shutdown();
  // Every dialog and menu on the screen closed as Cancel.
  static void CloseOpenDialogs();
  int FWaitsForDialogs = 0;

  QTimer* tmrDetectChatWindow;
  QTimer* tmrStatus;
  QSystemTrayIcon* TrayIcon1;
  QMenu* PopupMenuTray;
  QTreeWidget* lvMain;
  QLabel* lblCurrentHelper;
  QStatusBar* StatusBar1;

  TVarMan& FVarMan;
  TStartUpOptions FOptions;
  std::unique_ptr<TChatWindowDetector> FDetector;
  TUpdate_UI* FUpdate;
  // The team boards, when the settings name a team server.
  std::unique_ptr<TTeamLink> FTeamLink;
  std::unique_ptr<TBackgroundWork> FCare;
  bool FDatabaseCareDone = false;
  bool FShutDown = false;
  bool FIsCreateFinished = false;
};
