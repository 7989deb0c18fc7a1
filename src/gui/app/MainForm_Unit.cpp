/*
 * Runs the program from behind a tray icon. FormCreate hands the form to TStartUp::Run as its
 * host; CreatePanel makes the assistant panel and the detector, and FinishStartup turns on the
 * tray icon, the team link, the detection and the database care. From then on change reports,
 * dialogs and a timer lead to detector ticks, which switch the timer through
 * SetDetectTimerEnabled. The exit waits for nested dialog loops, then Shutdown stops the workers
 * before it frees the panel and the globals they use.
 */
#include "gui/app/MainForm_Unit.h"

#include <QApplication>
#include <QCursor>
#include <QDialog>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QStatusBar>
#include <QSystemTrayIcon>
#include <QThread>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <chrono>

#include "core/app/Unit_App.h"
#include "core/app/Unit_Copyright.h"
#include "core/app/Unit_Procedure.h"
#include "core/app/Unit_StartUp.h"
#include "core/app/zVarMan.h"
#include "core/db/zAnyDB_Firedac_Firebird.h"
#include "core/db/zAutoBackup.h"
#include "core/db/zDatabaseCare.h"
#include "core/detection/Unit_ChatAssistant.h"
#include "core/detection/Unit_DetectionGlobals.h"
#include "core/detection/Unit_WindowInfo.h"
#include "core/platform/zPlatform.h"
#include "core/platform/zSystemServices.h"
#include "core/platform/zUserDialogs.h"
#include "core/platform/zWindowSystem.h"
#include "core/settings/Unit_SettingField.h"
#include "core/settings/Unit_SettingPart_Team.h"
#include "core/ui/Unit_WindowPlacement.h"
#include "core/util/xDateTime.h"
#include "gui/about/DlgAbout_Unit.h"
#include "gui/about/DlgSplash_Unit.h"
#include "gui/app/zTeamLink.h"
#include "gui/common/zAppIcon.h"
#include "gui/common/zBackgroundWork.h"
#include "gui/common/zGuiFont.h"
#include "gui/common/zOffGuiThread.h"
#include "gui/common/zQtText.h"
#include "gui/common/zWidgetHandle.h"
#include "gui/lists/DlgPublicLists_Unit.h"
#include "gui/panel/FormRightAssistant_Unit.h"
#include "gui/panel/FrameQuickPhrases_Unit.h"
#include "gui/settings/FormSetting_Unit.h"
#include "gui/update/Unit_Update_UI.h"

namespace {
constexpr const char* TrayHint = "Vantorm·客服聊天助手（支持QQ、微信、旺旺、千牛）";
}

// Builds the widgets and wires the signals, but starts neither timer: detection begins in
// FinishStartup and the status timer in showEvent. The panel does not exist yet, so the handlers
// set here look it up when they run.
TMainForm::TMainForm(TVarMan& AVarMan, TStartUpOptions AOptions)
    : QWidget(nullptr,
              Qt::Window | Qt::WindowStaysOnTopHint | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      tmrDetectChatWindow(new QTimer(this)),
      tmrStatus(new QTimer(this)),
      TrayIcon1(new QSystemTrayIcon(this)),
      PopupMenuTray(new QMenu(this)),
      lvMain(new QTreeWidget(this)),
      lblCurrentHelper(new QLabel(this)),
      StatusBar1(new QStatusBar(this)),
      FVarMan(AVarMan),
      FOptions(std::move(AOptions)),
      FUpdate(new TUpdate_UI(this)) {
  setObjectName(QStringLiteral("MainForm"));
  ApplySongTiFont(this);
  setWindowIcon(AppIcon());
  resize(420, 360);
  tmrDetectChatWindow->setObjectName(QStringLiteral("tmrDetectChatWindow"));
  tmrStatus->setObjectName(QStringLiteral("tmrStatus"));
  lvMain->setObjectName(QStringLiteral("lvMain"));
  lblCurrentHelper->setObjectName(QStringLiteral("lblCurrentHelper"));
  StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
  PopupMenuTray->setObjectName(QStringLiteral("PopupMenuTray"));
  TrayIcon1->setObjectName(QStringLiteral("TrayIcon1"));

  auto* Layout = new QVBoxLayout(this);
  Layout->setContentsMargins(0, 0, 0, 0);
  auto* HelperRow = new QHBoxLayout;
  HelperRow->addWidget(new QLabel(QStringLiteral("当前助手："), this));
  HelperRow->addWidget(lblCurrentHelper, 1);
  Layout->addLayout(HelperRow);
  lvMain->setColumnCount(2);
  lvMain->setHeaderLabels({QStringLiteral("名称"), QStringLiteral("内容")});
  lvMain->setRootIsDecorated(false);
  Layout->addWidget(lvMain, 1);
  auto* Close = new QPushButton(QStringLiteral("关闭"), this);
  Close->setObjectName(QStringLiteral("BitBtn1"));
  // Closing hides the form; the program goes on in the tray.
  connect(Close, &QPushButton::clicked, this, &QWidget::hide);
  Layout->addWidget(Close, 0, Qt::AlignRight);
  Layout->addWidget(StatusBar1);

  tmrDetectChatWindow->setInterval(100);
  connect(tmrDetectChatWindow, &QTimer::timeout, this, &TMainForm::tmrDetectChatWindowTimer);
  // The diagnostics only matter while someone looks at them: a hidden form
  // spends no window-system questions on them.
  tmrStatus->setInterval(100);
  connect(tmrStatus, &QTimer::timeout, this, &TMainForm::tmrStatusTimer);

  FUpdate->setObjectName(QStringLiteral("Update"));
  FUpdate->OnReplacerStarted = [this] { EndForUpdate(); };

  TrayIcon1->setIcon(AppIcon());
  TrayIcon1->setToolTip(QString::fromUtf8(TrayHint));
  TrayIcon1->setContextMenu(PopupMenuTray);
  connect(TrayIcon1, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason AReason) {
    if (AReason == QSystemTrayIcon::Trigger) ActionSystem_ShowRightForm();
  });
  CreateTrayMenu();
}

// Covers a start that ended before the event loop ran; after a normal exit FShutDown is already
// set and the call does nothing.
TMainForm::~TMainForm() { Shutdown(); }

// The menu is built before the panel exists, so the phrase, image and file entries test
// FormRightAssistant at the click rather than keep a pointer to it.
void TMainForm::CreateTrayMenu() {
  PopupMenuTray->addAction(QStringLiteral("参数设置/选项"), this, &TMainForm::ActionSystem_SettingExecute)
      ->setObjectName(QStringLiteral("N2"));
  PopupMenuTray->addSeparator();
  PopupMenuTray
      ->addAction(QStringLiteral("常用短语"), this,
                  [] {
                    if (FormRightAssistant != nullptr) FormRightAssistant->Sub_PublicPhrases();
                  })
      ->setObjectName(QStringLiteral("popPublicPhrases"));
  PopupMenuTray
      ->addAction(QStringLiteral("常用图片"), this,
                  [] {
                    if (FormRightAssistant != nullptr) FormRightAssistant->Sub_PublicImages();
                  })
      ->setObjectName(QStringLiteral("popPublicImages"));
  PopupMenuTray
      ->addAction(QStringLiteral("常用文件"), this,
                  [] {
                    if (FormRightAssistant != nullptr) FormRightAssistant->Sub_PublicAttachments();
                  })
      ->setObjectName(QStringLiteral("popPublicAttachments"));
  PopupMenuTray
      ->addAction(QStringLiteral("快捷短语"), this,
                  [] {
                    if (FormRightAssistant != nullptr) FormRightAssistant->Sub_QuickPhrases();
                  })
      ->setObjectName(QStringLiteral("popQuickPhrases"));
  PopupMenuTray->addSeparator();
  PopupMenuTray
      ->addAction(QStringLiteral("Vantorm官网 ") + Q(TCopyright().CompanyWebsiteNoSlash()), this,
                  [] { TProcedure::OpenWebBrowser_CompanyWebsite(); })
      ->setObjectName(QStringLiteral("popOpenWebsite"));
  PopupMenuTray
      ->addAction(QStringLiteral("百度搜索“Vantorm客服聊天助手”"), this,
                  [] { TProcedure::OpenWebBrowser_BaiduSearch(); })
      ->setObjectName(QStringLiteral("popSearchBaidu"));
  PopupMenuTray->addSeparator();
  PopupMenuTray->addAction(QStringLiteral("升级软件"), this, &TMainForm::Sub_UpdateSoftware)
      ->setObjectName(QStringLiteral("popUpdateSoftware"));
  QAction* Splash = PopupMenuTray->addAction(QStringLiteral("启动界面"), this, [] { TDlgSplash_UI::Show2(5000); });
  Splash->setObjectName(QStringLiteral("popSplash"));
  Splash->setVisible(false);
  PopupMenuTray->addAction(QStringLiteral("关于"), this, [this] { TDlgAbout_UI::Show(FormRightAssistant); })
      ->setObjectName(QStringLiteral("popAbout"));
  PopupMenuTray->addSeparator();
  PopupMenuTray->addAction(QStringLiteral("退出"), this, &TMainForm::ActionSystem_ExitExecute)
      ->setObjectName(QStringLiteral("N1"));
}

// The start-up steps come back to this form through the TStartUpHost overrides. On a result other
// than srRunning the caller must not enter the event loop.
TStartUpResult TMainForm::FormCreate() {
  FIsCreateFinished = false;
  const TStartUpResult Result = TStartUp::Run(FVarMan, FOptions, *this);
  if (Result == TStartUpResult::srRunning) FIsCreateFinished = true;
  return Result;
}

// The local pointer is not kept: later code reaches the panel through FormRightAssistant, which
// Shutdown deletes. The callbacks capture this form, so the panel must not outlive it.
void TMainForm::CreatePanel() {
  auto* Panel = new TFormRightAssistant();
  Panel->BackupFolder = FOptions.BackupFolder;
  Panel->OnExit = [this] { ActionSystem_ExitExecute(); };
  Panel->OnUpdateSoftware = [this] { Sub_UpdateSoftware(); };
  Panel->OnPageRequestsUpdate = [this](bool AForce) {
    if (AForce)
      FUpdate->Update_ByWebBrowser_Force();
    else
      FUpdate->Update_ByWebBrowser_Ask();
  };
  // The detector works on the shared assistant list, which has to exist by now, and reports back
  // to this form as its TDetectionHost.
  FDetector = std::make_unique<TChatWindowDetector>(*ChatAssistantList, *this);
  FDetector->SetPanel(Panel);
}

void TMainForm::PlaceMainForm() {
  const TPoint P = TWindowPlacement::MainForm(TPlatform::System().WorkArea(), width(), height());
  move(P.X, P.Y);
}

// Blocks until the splash has closed itself; zero or a negative time skips it.
void TMainForm::ShowSplash() {
  if (SplashMilliSeconds > 0) TDlgSplash_UI::Show2(SplashMilliSeconds);
}

void TMainForm::SetMainFormCaption(const std::string& ATitle) { setWindowTitle(Q(ATitle)); }

void TMainForm::StartUpdateCheck() { FUpdate->Update_ByWebBrowser_Ask(); }

void TMainForm::Sub_UpdateSoftware() { FUpdate->Update_ByManualClick(); }

// The backup needs an open database and a backup folder; without either the exit is queued
// straight away.
void TMainForm::EndForUpdate() {
  // The new version may change the database at its first start: the file
  // as this version leaves it is kept first.
  if (App != nullptr && AnyDB != nullptr && AnyDB->IsConnected() && !FOptions.BackupFolder.empty()) {
    std::string Problem;
    TAutoBackup::Make(*AnyDB, App->fdbFilePath, FOptions.BackupFolder, TBackupKind::bkUpgrade, TxDateTime::LocalNow(),
                      Problem);
  }
  // Not from inside the menu or the panel that asked: they go with the exit.
  QTimer::singleShot(0, this, [this] { ActionSystem_ExitExecute(); });
}

// The panel is shown before the team link starts, because the link feeds it, and the change
// handler is set before the first tick, so that a change in between is not lost.
void TMainForm::FinishStartup() {
  FIsCreateFinished = true;
  TrayIcon1->setVisible(true);
  if (FormRightAssistant != nullptr) FormRightAssistant->ShowAfterStartup();
  StartTeamLink();
  TFormSetting_UI::OnTeamChanged = [this] { StartTeamLink(); };
  // The window system's reports and our dialogs run the detection; the
  // timer polls only where no reports come.
  TPlatform::Windows().SetChangeHandler([this] { DetectSoon(); });
  // Tells Shutdown that there is a handler to take back.
  FHearsChanges = true;
  // Installed on the application, the filter sees the events of dialogs this form did not create,
  // too.
  qApp->installEventFilter(this);
  // The first look at once: a chat window already in front sends no news.
  tmrDetectChatWindow->start(0);
  if (DatabaseCareEnabled) StartDatabaseCare();
}

// The old link is destroyed first, which joins its threads, so two links do not work on the same
// copy file. If the settings name no server, or the panel or App is missing, no link is left.
void TMainForm::StartTeamLink() {
  FTeamLink.reset();
  const TSettingField* Setting = FindActiveSetting();
  if (Setting == nullptr || !Setting->Team->Configured() || App == nullptr || FormRightAssistant == nullptr) return;
  FTeamLink = std::make_unique<TTeamLink>(*Setting->Team, App->DataPath, *FormRightAssistant);
}

void TMainForm::StartDatabaseCare() {
  if (App == nullptr) return;
  FDatabaseCareDone = false;
  if (!FCare) FCare = std::make_unique<TBackgroundWork>(this);
  // Paths are copied on this thread, so the worker reads neither App nor FOptions, which may
  // change or go while it runs.
  const std::string FdbPath = App->fdbFilePath;
  const std::string Folder = FOptions.BackupFolder;
  const std::string CheckProgram = TDatabaseCare::CheckProgramPath(App->ExeFilePath);
  TBackgroundWork* Work = FCare.get();
  // The worker gets the stop flag, so that Shutdown can end a long check early, and its result is
  // posted back instead of being handled in the worker.
  Work->Start([this, Work, FdbPath, Folder, CheckProgram] {
    const TDatabaseCareResult Result = TDatabaseCare::Run(FdbPath, Folder, TxDateTime::LocalNow(), CheckProgram,
                                                          TPlatform::System(), &Work->StopFlag());
    Work->Post([this, Result] { DatabaseCareFinished(Result); });
  });
}

// Damage comes before a backup problem: with both, just the damage is told. A restore is offered
// when a backup exists; otherwise the box merely informs. The panel is tested after the answer,
// since events run while the box is open. A result that arrives after shutdown is dropped, leaving
// FDatabaseCareDone false.
void TMainForm::DatabaseCareFinished(const TDatabaseCareResult& AResult) {
  if (FShutDown) return;
  if (AResult.Validation.Damaged) {
    const std::string Newest = TStartUp::NewestBackup(FOptions.BackupFolder);
    const std::string Text = TDatabaseCare::DamagedText(App->fdbFilePath, AResult.Validation, Newest);
    if (Newest.empty()) {
      TProcedure::MsgBox(0, Text, "数据库文件损坏", MsgBoxFlag::IconStop);
    } else if (TProcedure::MsgBox(0, Text, "数据库文件损坏", MsgBoxFlag::YesNo | MsgBoxFlag::IconQuestion) ==
                   MsgBoxResult::Yes &&
               FormRightAssistant != nullptr) {
      FormRightAssistant->Sub_RestoreFrom(Newest, true);
    }
  } else if (!AResult.BackupProblem.empty()) {
    // Told once per start; the log in the backup folder keeps the details.
    TProcedure::MsgBox(0, AResult.BackupProblem + "#13#10#13#10备份文件夹：" + FOptions.BackupFolder, "自动备份",
                       MsgBoxFlag::IconWarning);
  }
  FDatabaseCareDone = true;
}

// The detector's way to pause and resume the timer. A report that came during the pause left
// FDetectPending set, so resuming uses the short delay instead of the steady interval. After
// shutdown the call is ignored, which keeps a late one from starting the timer again.
void TMainForm::SetDetectTimerEnabled(bool AEnabled) {
  if (FShutDown) return;
  if (AEnabled)
    tmrDetectChatWindow->start(FDetectPending ? DetectDelayMs() : TChatWindowDetector::TickIntervalMs());
  else
    tmrDetectChatWindow->stop();
}

// Restarting a running timer begins its countdown anew, so a burst of reports ends in one tick
// after the last of them. With the timer stopped only the flag is kept, for SetDetectTimerEnabled
// to read.
void TMainForm::DetectSoon() {
  FDetectPending = true;
  // A stopped timer is a tick under way (it restarts) or the end.
  if (tmrDetectChatWindow->isActive()) tmrDetectChatWindow->start(DetectDelayMs());
}

int TMainForm::DetectDelayMs() const {
  // A panel shown again right after it was hidden lands where openbox, still
  // letting go of it, puts it: a poll's time between them, as polling had.
  const auto SinceHidden =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - FPanelHiddenAt).count();
  // The wait is what remains of PollMs since the panel was hidden: hidden 30 ms ago gives PollMs -
  // 30, raised to SettleMs if that is less. Once PollMs has passed the difference is zero or
  // negative and SettleMs applies.
  return static_cast<int>(std::clamp<long long>(TChatWindowDetector::PollMs - SinceHidden,
                                                TChatWindowDetector::SettleMs, TChatWindowDetector::PollMs));
}

// Watches without consuming: the result is the base class's, so the dialog still gets its event.
// The cast lets QDialog and its subclasses through and ignores other widgets.
bool TMainForm::eventFilter(QObject* AObject, QEvent* AEvent) {
  if ((AEvent->type() == QEvent::Show || AEvent->type() == QEvent::Hide) && qobject_cast<QDialog*>(AObject) != nullptr)
    DetectSoon();
  return QWidget::eventFilter(AObject, AEvent);
}

void TMainForm::SetCurrentHelperLabel(const std::string& AText) { lblCurrentHelper->setText(Q(AText)); }

void TMainForm::tmrDetectChatWindowTimer() {
  // Cleared before the tick, so that a report arriving during it sets the flag again and the short
  // delay it asked for is not overwritten at the end.
  FDetectPending = false;
  // Visibility is compared before and after the tick to learn whether this tick hid the panel;
  // that moment feeds DetectDelayMs.
  const bool WasShown = FormRightAssistant != nullptr && FormRightAssistant->isVisible();
  if (FDetector != nullptr && FormRightAssistant != nullptr) FDetector->Tick();
  if (WasShown && FormRightAssistant != nullptr && !FormRightAssistant->isVisible())
    FPanelHiddenAt = std::chrono::steady_clock::now();
  // Back to the steady pace after a tick a report asked for.
  if (tmrDetectChatWindow->isActive() && !FDetectPending)
    tmrDetectChatWindow->setInterval(TChatWindowDetector::TickIntervalMs());
}

// Toggles the panel by hand, but only while no chat assistant is current; with one, the detection
// decides where the panel stands and the click does nothing.
void TMainForm::ActionSystem_ShowRightForm() {
  TFormRightAssistant* Panel = FormRightAssistant;
  if (Panel == nullptr || CurrentChatAssistant != nullptr) return;
  if (Panel->isVisible()) {
    Panel->HideManual();
    return;
  }
  Panel->ShowToCenterManual();
  Panel->raise();
  Panel->activateWindow();
}

void TMainForm::ActionSystem_SettingExecute() { TFormSetting_UI::Show(FormRightAssistant, ""); }

void TMainForm::ActionSystem_ExitExecute() {
  // Stopped before the wait below, so that no tick shows the panel again while dialogs are
  // closing.
  tmrDetectChatWindow->stop();
  // A dialog's own loop may be on the stack below this call (a signal, the
  // tray or the panel reached us from inside it), with the dialog living in
  // that frame: freeing the panel under it would free it twice. Open
  // dialogs close as Cancel and the end comes once every such loop has
  // returned; a dialog that keeps reopening does not hold the end up for
  // long, and a command waiting on the team server stops waiting.
  constexpr int MaxWaitsForDialogs = 300;
  // Level 1 is the main loop alone. With one dialog open the level is 2: the dialog is told to
  // close, this call returns so that its loop can unwind, and the retry 10 ms later finds level 1
  // and shuts down. After 300 retries, some 3 seconds, the exit goes ahead regardless.
  if (QThread::currentThread()->loopLevel() > 1 && FWaitsForDialogs < MaxWaitsForDialogs) {
    ++FWaitsForDialogs;
    CloseOpenDialogs();
    GiveUpOffGuiWaits();
    QTimer::singleShot(10, this, [this] { ActionSystem_ExitExecute(); });
    return;
  }
  Shutdown();
  QApplication::quit();
}

void TMainForm::CloseOpenDialogs() {
  // topLevelWidgets returns a list of its own, so closing windows does not disturb the loop. Menus
  // are closed as well, since an open popup can run a nested loop just as a dialog does.
  for (QWidget* Window : QApplication::topLevelWidgets()) {
    if (!Window->isVisible()) continue;
    if (auto* Menu = qobject_cast<QMenu*>(Window)) Menu->close();
    if (auto* Dialog = qobject_cast<QDialog*>(Window)) Dialog->done(QDialog::Rejected);
  }
}

void TMainForm::Shutdown() {
  if (FShutDown) return;
  // Set before anything is stopped: the destructor's second call, a late care result and a
  // detector asking for its timer back all return on this flag.
  FShutDown = true;
  // A check waiting on the server ends first: its answer would come to
  // windows and settings that are about to go.
  FUpdate->Stop();
  // The check and the backup end before the database goes.
  if (FCare) FCare->Stop();
  // The team's thread ends before the lists and the panel it fills go.
  TFormSetting_UI::OnTeamChanged = nullptr;
  // Destroying the link joins its starter and stops its sync, so no new rows are queued for the
  // panel after this.
  FTeamLink.reset();
  tmrDetectChatWindow->stop();
  tmrStatus->stop();
  // The handler captures this form and must not stay behind in the window system.
  if (FHearsChanges) TPlatform::Windows().SetChangeHandler({});
  qApp->removeEventFilter(this);
  TrayIcon1->hide();
  // The panel goes first: it writes the board and folder orders.
  if (FDetector != nullptr) FDetector->SetPanel(nullptr);
  // The detector has just let go of the panel, so it holds no pointer to a freed one. The database
  // must still be open here, for what the panel writes.
  delete FormRightAssistant;
  // Taken before Clear, because App and AnyDB go with the globals. An empty path means no database
  // was open, and then no clean end is marked.
  const std::string FdbPath = App != nullptr && AnyDB != nullptr && AnyDB->IsConnected() ? App->fdbFilePath : "";
  FVarMan.Clear();
  // Closed as it should be: the next start opens it without a check.
  if (!FdbPath.empty()) TStartUp::MarkEndedClean(FdbPath);
}

// The status timer runs from here to hideEvent, so the cursor and window details are refreshed
// only while the form is shown.
void TMainForm::showEvent(QShowEvent* AEvent) {
  QWidget::showEvent(AEvent);
  tmrStatus->start();
}

void TMainForm::hideEvent(QHideEvent* AEvent) {
  QWidget::hideEvent(AEvent);
  tmrStatus->stop();
}

void TMainForm::tmrStatusTimer() {
  const QPoint Cursor = QCursor::pos();
  StatusBar1->showMessage(QStringLiteral("%1,%2").arg(Cursor.x()).arg(Cursor.y()));
  const TWnd W = TPlatform::Windows().GetForegroundWindow();
  // Our own form and panel are passed over, so the list keeps the details of the last other window
  // while the user reads them here.
  if (W == WidgetHandle(this) || (FormRightAssistant != nullptr && W == FormRightAssistant->Handle())) return;
  DisplayWindowInfo("Foreground", W);
}

// The list widget is the store: its rows are read back, merged with the new ones and written out
// again. Items are reused by position rather than rebuilt, which keeps the selection and scroll
// position across the 100 ms refreshes. With 3 rows before and 5 after the merge, items 0 to 2 are
// rewritten and 3 and 4 are created.
void TMainForm::DisplayWindowInfo(const std::string& AWindowName, TWnd AWnd) {
  std::vector<TWindowInfoRow> Rows;
  for (int I = 0; I < lvMain->topLevelItemCount(); ++I)
    Rows.push_back({U(lvMain->topLevelItem(I)->text(0)), U(lvMain->topLevelItem(I)->text(1))});
  const std::size_t Before = Rows.size();
  MergeWindowInfoRows(Rows, MakeWindowInfoRows(AWindowName, AWnd));
  for (std::size_t I = 0; I < Rows.size(); ++I) {
    // Giving lvMain as the parent appends the new item, so its position matches I. The merge has
    // to keep the order of the old rows for this to hold.
    QTreeWidgetItem* Row = I < Before ? lvMain->topLevelItem(static_cast<int>(I)) : new QTreeWidgetItem(lvMain);
    Row->setText(0, Q(Rows[I].Name));
    Row->setText(1, Q(Rows[I].Content));
  }
}
