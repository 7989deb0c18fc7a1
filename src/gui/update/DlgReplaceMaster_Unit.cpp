/*
 * Runs the file replacement in a small window and reports how it ended. The constructor builds the
 * plan and starts a timer; the tick that ends the waiting calls DoUpdate, which does the whole
 * work on the GUI thread. Meanwhile FReplacer's hints come back through OnHint and DisplayHint,
 * which keep the window painted. An active TimerReplace means that the work has not begun, and
 * reject() relies on that.
 */
#include "gui/update/DlgReplaceMaster_Unit.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include "gui/common/zGuiFont.h"
#include "gui/common/zQtText.h"
#include "core/platform/zPlatform.h"
#include "core/platform/zSystemServices.h"
#include "core/ui/Unit_WindowPlacement.h"
#include "core/update/Unit_UpdateRules.h"

TDlgReplaceMaster::TDlgReplaceMaster(const std::string& AUpdateExeFilePath, const std::string& AMasterExeName)
    : QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      lblNow(new QLabel(this)),
      btnCancel(new QPushButton(QStringLiteral("取消升级"), this)),
      TimerReplace(new QTimer(this)),
      FReplacer(AUpdateExeFilePath, AMasterExeName) {
  setObjectName(QStringLiteral("DlgReplaceMaster"));
  setWindowTitle(Q(UpdateText::ReplaceCaption));
  ApplySongTiFont(this);
  setFixedSize(423, 150);
  lblNow->setObjectName(QStringLiteral("lblNow"));
  btnCancel->setObjectName(QStringLiteral("btnCancel"));
  TimerReplace->setObjectName(QStringLiteral("TimerReplace"));
  QFont Bold = SongTiFont(true);
  lblNow->setFont(Bold);
  lblNow->setGeometry(32, 56, 360, 24);
  btnCancel->setGeometry(174, 110, 75, 25);
  btnCancel->hide();

  FReplacer.BuildPlan();
  const TPoint P = TWindowPlacement::Dialog(TPlatform::System().WorkArea(), width(), height());
  move(P.X, P.Y);
  lblNow->setText(Q(UpdateText::ReplaceStarting));

  FReplacer.OnHint = [this](const std::string& AHint) {
    // The end is recognised by the hint's text, so the replacer has to send exactly
    // ReplaceDoneHint for the caption to change.
    if (AHint == UpdateText::ReplaceDoneHint) setWindowTitle(Q(UpdateText::ReplaceDoneCaption));
    DisplayHint(AHint, 200);
  };
  TimerReplace->setInterval(200);
  connect(TimerReplace, &QTimer::timeout, this, &TDlgReplaceMaster::TimerReplaceTimer);
  TimerReplace->start();
}

void TDlgReplaceMaster::DisplayHint(const std::string& AHint, int AWaitTickCount) {
  lblNow->setText(Q(AHint));
  lblNow->repaint();
  // The work blocks the normal event loop, so pending events are handled here to keep the window
  // drawn. Mouse and key input is left out, so that no click gets in between two steps.
  QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  TPlatform::System().Sleep(AWaitTickCount);
}

bool TDlgReplaceMaster::DoUpdate() { return FReplacer.Run(); }

void TDlgReplaceMaster::TimerReplaceTimer() {
  if (!isVisible()) return;
  // The work starts at the fifth tick, when the old process has had about a
  // second to end.
  if (++FTicks < 5) return;
  // Must come before DoUpdate: the hints process events, and a timer still active could fire
  // inside the work and start it a second time. Stopping it also makes reject() refuse from here
  // on.
  TimerReplace->stop();
  const bool Succeeded = DoUpdate();
  if (OnFinished) OnFinished(Succeeded);
}

void TDlgReplaceMaster::reject() {
  if (!TimerReplace->isActive()) return;
  TimerReplace->stop();
  // Closing first and reporting after; OnFinished gets false, as after a failed replacement.
  QDialog::reject();
  if (OnFinished) OnFinished(false);
}

int TxFlashUpdateForMain_UI::Show_DlgReplaceMaste(const std::string& AUpdateExeFilePath,
                                                  const std::string& AMasterExeName) {
  TDlgReplaceMaster Dialog(AUpdateExeFilePath, AMasterExeName);
  // Starts as failure, so a loop that ends without OnFinished does not return 0.
  int ExitCode = 1;
  Dialog.OnFinished = [&ExitCode](bool ASucceeded) {
    ExitCode = ASucceeded ? 0 : 1;
    // Not quit(): that asks the windows first, and this one stays.
    QApplication::exit(ExitCode);
  };
  Dialog.show();
  QApplication::exec();
  return ExitCode;
}
