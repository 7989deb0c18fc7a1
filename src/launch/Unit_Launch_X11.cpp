#include <fcntl.h>
#include <unistd.h>
#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QSocketNotifier>
#include <QTimer>
#include <csignal>

#include "gui/app/MainForm_Unit.h"
#include "gui/app/Unit_EntryPoint.h"
#include "core/app/Unit_Procedure.h"
#include "gui/common/zQtText.h"
#include "gui/common/zUserDialogs_Qt.h"
#include "core/db/zFbClient.h"
#include "launch/Unit_Launch.h"
#include "core/platform/zPlatform.h"
#include "platform/x11/zX11Platform.h"

namespace {

// Where the database, the pictures and the backups live on Linux.
QString DataFolder() {
  QString Base = qEnvironmentVariable("XDG_DATA_HOME");
  if (Base.isEmpty()) Base = QDir::homePath() + QStringLiteral("/.local/share");
  return Base + QStringLiteral("/quillet/");
}

int GSignalPipe[2] = {-1, -1};
// Depth of the message passes a send makes while it waits for the
// messenger; the program must not end under a send in progress.
int GSendPumpDepth = 0;

// During the start a signal ends the process as it would without handlers.
// Installed before the database client loads: left to the client, a signal
// only closed the connection under the start, which then stopped on a
// database error instead of ending.
void OnSignalDuringStart(int ASignal) {
  std::signal(ASignal, SIG_DFL);
  std::raise(ASignal);
}

void OnEndSignal(int) {
  const char Byte = 1;
  [[maybe_unused]] const ssize_t Written = write(GSignalPipe[1], &Byte, 1);
}

// A signal that arrives during a send (its waits pass the messages on) would
// free the adapter and the panel under it: the end waits for the send.
void EndWhenNoSend(const std::function<void()>& AEnd) {
  if (GSendPumpDepth == 0) {
    AEnd();
    return;
  }
  QTimer::singleShot(50, [AEnd] { EndWhenNoSend(AEnd); });
}

// A logout or `kill` ends the program as its exit command does, so the
// panel's orders are saved and the database is closed.
void EndOnSignals(const std::function<void()>& AEnd, std::unique_ptr<QSocketNotifier>& ANotifier) {
  if (pipe2(GSignalPipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
  ANotifier = std::make_unique<QSocketNotifier>(GSignalPipe[0], QSocketNotifier::Read);
  QObject::connect(ANotifier.get(), &QSocketNotifier::activated, [AEnd] {
    char Byte = 0;
    while (read(GSignalPipe[0], &Byte, 1) == 1) {
    }
    EndWhenNoSend(AEnd);
  });
  struct sigaction Action {};
  Action.sa_handler = OnEndSignal;
  sigemptyset(&Action.sa_mask);
  Action.sa_flags = SA_RESTART;
  for (const int Signal : {SIGTERM, SIGINT, SIGHUP}) sigaction(Signal, &Action, nullptr);
}

}  // namespace

int LaunchQuillet(int argc, char** argv, const std::function<void(TEntryOptions&)>& ATune) {
  QApplication Application(argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);

  TUserDialogs_Qt Dialogs;
  TPlatform::SetUserDialogs(&Dialogs);
  const std::unique_ptr<TX11Platform> Desktop = TX11Platform::Open();
  if (Desktop == nullptr) {
    QMessageBox::critical(nullptr, QStringLiteral("Vantorm客服聊天助手"),
                          QStringLiteral("无法连接到X11显示，软件不能运行。"));
    return 1;
  }
  // Our own connection serves the clipboard we own while Qt's loop waits.
  QSocketNotifier Notifier(Desktop->EventFd(), QSocketNotifier::Read);
  QObject::connect(&Notifier, &QSocketNotifier::activated, [&Desktop] { Desktop->DispatchEvents(); });
  QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock,
                   [&Desktop] { Desktop->DispatchEvents(); });
  // The agent's clicks wait until a send is over; paints and replies go on.
  Desktop->SetExtraMessageProcessing([] {
    ++GSendPumpDepth;
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    --GSendPumpDepth;
  });

  TEntryOptions Options;
  Options.StartUp.Location.ExeFilePath = U(QApplication::applicationFilePath());
  Options.StartUp.Location.DataFolder = U(DataFolder());
  Options.StartUp.HomeFolder = U(QDir::homePath());
  for (const QString& Argument : QApplication::arguments().mid(1)) Options.Arguments.push_back(U(Argument));
  Options.StartUp.BackupFolder = U(DataFolder() + QStringLiteral("backup/"));
  Options.OnRunning = [](TMainForm&) {
    if (TX11Platform::IsWaylandSession())
      TProcedure::MsgBox(0,
                         "当前是Wayland桌面，软件不能识别聊天窗口。#13#10#13#10请在X11桌面下使用，"
                         "或者让聊天软件在XWayland下运行。",
                         "Vantorm客服聊天助手", MsgBoxFlag::IconInformation);
  };
  if (ATune) ATune(Options);

  // Taken over once the program is up; during the start a signal ends the
  // process at once (a new database is built beside and moved into place,
  // so nothing half-written stays).
  struct sigaction AtStart {};
  AtStart.sa_handler = OnSignalDuringStart;
  sigemptyset(&AtStart.sa_mask);
  for (const int Signal : {SIGTERM, SIGINT, SIGHUP}) sigaction(Signal, &AtStart, nullptr);
  std::unique_ptr<QSocketNotifier> SignalNotifier;
  Options.OnRunning = [&SignalNotifier, Tuned = Options.OnRunning](TMainForm& AMainForm) {
    EndOnSignals([&AMainForm] { AMainForm.ActionSystem_ExitExecute(); }, SignalNotifier);
    if (Tuned) Tuned(AMainForm);
  };
  const int ExitCode = RunQuillet(Options);
  // From here on a signal ends the process again.
  for (const int Signal : {SIGTERM, SIGINT, SIGHUP}) std::signal(Signal, SIG_DFL);
  SignalNotifier.reset();
  FbShutdownEngine();
  TPlatform::SetUserDialogs(nullptr);
  return ExitCode;
}
