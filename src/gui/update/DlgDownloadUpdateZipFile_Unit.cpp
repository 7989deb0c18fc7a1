/*
 * Downloads one package behind a modal dialog and tells success, failure and cancelling apart.
 * Show() prepares the dialog and runs it; the first timer tick that finds it visible starts the
 * transfer on FWork's thread. From there progress and the end are posted back to the GUI thread,
 * where OnFinished settles FResult and closes the dialog. FRunning tells reject() whether a
 * transfer has to be stopped first.
 */
#include "gui/update/DlgDownloadUpdateZipFile_Unit.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <filesystem>
#include <system_error>

#include "core/platform/zPlatform.h"
#include "core/platform/zSystemServices.h"
#include "core/ui/Unit_WindowPlacement.h"
#include "core/update/zDownload.h"
#include "core/util/xFile.h"
#include "core/util/xStr.h"
#include "core/util/xUrl.h"
#include "gui/common/zGuiFont.h"
#include "gui/common/zQtText.h"

namespace fs = std::filesystem;

TDlgDownloadUpdateZipFile::TDlgDownloadUpdateZipFile(QWidget* AOwner)
    : QDialog(AOwner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      lblText(new QLabel(QStringLiteral("正在下载更新，请稍侯..."), this)),
      ProgressBar1(new QProgressBar(this)),
      lblPercent(new QLabel(QStringLiteral("0%"), this)),
      btnOK(new QPushButton(QStringLiteral("确定"), this)),
      btnCancel(new QPushButton(QStringLiteral("取消"), this)),
      Timer1(new QTimer(this)) {
  setObjectName(QStringLiteral("DlgDownloadUpdateZipFile"));
  setWindowTitle(QStringLiteral("下载升级包"));
  ApplySongTiFont(this);
  setFixedSize(430, 142);
  lblText->setObjectName(QStringLiteral("lblText"));
  ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
  lblPercent->setObjectName(QStringLiteral("lblPercent"));
  btnOK->setObjectName(QStringLiteral("btnOK"));
  btnCancel->setObjectName(QStringLiteral("btnCancel"));
  Timer1->setObjectName(QStringLiteral("Timer1"));

  lblText->setGeometry(24, 24, 382, 20);
  ProgressBar1->setGeometry(24, 56, 382, 22);
  ProgressBar1->setTextVisible(false);
  ProgressBar1->setRange(0, 100);
  ProgressBar1->setValue(0);
  // The paused look: a yellow bar.
  ProgressBar1->setStyleSheet(
      QStringLiteral("QProgressBar { border: 1px solid #a0a0a0; background: #f0f0f0; }"
                     "QProgressBar::chunk { background-color: #e6c700; }"));
  lblPercent->setGeometry(306, 86, 100, 20);
  lblPercent->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  lblPercent->hide();
  btnOK->setGeometry(250, 106, 75, 25);
  btnCancel->setGeometry(331, 106, 75, 25);
  btnOK->hide();
  btnCancel->hide();

  // Needs the fixed size set above, since width() and height() go into the placement.
  const TPoint P = TWindowPlacement::Dialog(TPlatform::System().WorkArea(), width(), height());
  move(P.X, P.Y);

  Timer1->setInterval(200);
  connect(Timer1, &QTimer::timeout, this, &TDlgDownloadUpdateZipFile::Timer1Timer);
  // The timer already runs here, but ticks do nothing until the dialog is shown, which leaves the
  // caller time for Init and SetLimits.
  Timer1->start();
}

TDlgDownloadUpdateZipFile::~TDlgDownloadUpdateZipFile() { FWork.Stop(); }

bool TDlgDownloadUpdateZipFile::Init(const std::string& ARemoteZipUrl, const std::string& ALocalZipPath) {
  FRemoteZipUrl = TxStr::Trim(ARemoteZipUrl);
  FLocalZipPath = TxStr::Trim(ALocalZipPath);
  if (FRemoteZipUrl.empty() || FLocalZipPath.empty()) return false;
  const fs::path Local = TxFile::PathFromUtf8(FLocalZipPath);
  std::error_code Error;
  // The error_code overloads keep these calls from throwing, and their errors are not looked at.
  // The exists test alone decides: an old file that could not be removed gives false.
  fs::create_directories(Local.parent_path(), Error);
  fs::remove(Local, Error);
  return !fs::exists(Local, Error);
}

QString TDlgDownloadUpdateZipFile::PercentText(std::uint64_t AProgress, std::uint64_t AProgressMax) {
  // Guards the division as well. The result is rounded down, so 199 of 200 bytes reads 99%, not
  // 100%.
  if (AProgressMax == 0) return {};
  return QStringLiteral("%1%").arg(AProgress * 100 / AProgressMax);
}

void TDlgDownloadUpdateZipFile::Timer1Timer() {
  // The timer keeps running in this case, so the next tick tries again 200 ms later. Once visible,
  // it is stopped and the transfer starts only once.
  if (!isVisible()) return;
  Timer1->stop();
  if (FRemoteZipUrl.empty() || FLocalZipPath.empty()) {
    OnFinished(false);
    return;
  }
  // Set before the thread starts, so that a close from now on asks for a stop instead of closing
  // the dialog under the transfer.
  FRunning = true;
  const std::string Url = TxUrl::AppendRandom(FRemoteZipUrl);
  // Address, path and limits are captured as copies. The thread uses the dialog itself only for
  // FWork; whatever touches widgets goes through Post.
  FWork.Start([this, Url, Local = FLocalZipPath, Limits = FLimits] {
    TDownload Download;
    Download.Timeouts = Limits;
    Download.OnDownloading = [this](std::uint64_t AProgress, std::uint64_t AMax) {
      // A stop request reaches the transfer through this false answer, so it takes effect at a
      // progress report and not at once.
      if (FWork.StopRequested()) return false;
      FWork.Post([this, AProgress, AMax] { OnDownloading(AProgress, AMax); });
      return true;
    };
    const bool Succeeded = Download.Download(Url, Local);
    // Posted after a stop as well: the dialog waits for this call before it closes.
    FWork.Post([this, Succeeded] { OnFinished(Succeeded); });
  });
}

void TDlgDownloadUpdateZipFile::OnDownloading(std::uint64_t AProgress, std::uint64_t AProgressMax) {
  if (AProgressMax == 0) return;
  // The bar counts in thousandths: byte counts outgrow an int.
  ProgressBar1->setRange(0, 1000);
  // Half of a 6,000,000,000 byte package gives 500 of 1000, while the byte count itself would not
  // fit the bar's int.
  ProgressBar1->setValue(static_cast<int>(AProgress * 1000 / AProgressMax));
  lblPercent->setText(PercentText(AProgress, AProgressMax));
  lblPercent->show();
}

void TDlgDownloadUpdateZipFile::OnFinished(bool ASucceeded) {
  FWork.Join();
  FRunning = false;
  // Asked before ASucceeded: a transfer that completed although a stop was requested still counts
  // as cancelled.
  if (FWork.StopRequested()) {
    FResult = TPackageDownloadResult::pdCancelled;
    QDialog::reject();
    return;
  }
  if (!ASucceeded) {
    FResult = TPackageDownloadResult::pdFailed;
    // The base method, because the override would replace pdFailed with pdCancelled.
    QDialog::reject();
    return;
  }
  // Set before the pause below, during which reject() sees pdOk and ignores a close; the dialog
  // then ends through accept().
  FResult = TPackageDownloadResult::pdOk;
  ProgressBar1->setValue(ProgressBar1->maximum());
  lblPercent->setText(QStringLiteral("100%"));
  lblPercent->show();
  repaint();
  // A moment to see the full bar.
  QTimer::singleShot(500, this, [this] { accept(); });
}

void TDlgDownloadUpdateZipFile::reject() {
  // Closed by the agent: the transfer stops and the dialog closes when it
  // has.
  if (FRunning) {
    FWork.RequestStop();
    return;
  }
  if (FResult == TPackageDownloadResult::pdOk) return;
  // Reached when no transfer is running, for instance before the first tick. The dialog is hidden
  // afterwards, so later ticks start nothing.
  FResult = TPackageDownloadResult::pdCancelled;
  QDialog::reject();
}

TPackageDownloadResult TDlgDownloadUpdateZipFile_UI::Show(const std::string& ARemoteZipUrl,
                                                          const std::string& ALocalZipPath,
                                                          const TDownload::TTimeouts& ALimits) {
  TDlgDownloadUpdateZipFile Dialog;
  if (!Dialog.Init(ARemoteZipUrl, ALocalZipPath)) return TPackageDownloadResult::pdFailed;
  // Has to precede exec(), because the limits are copied when the transfer starts.
  Dialog.SetLimits(ALimits);
  Dialog.exec();
  // The return value of exec() would not do: failure and cancelling both end in a rejected dialog.
  return Dialog.Result();
}
