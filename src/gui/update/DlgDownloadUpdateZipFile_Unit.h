#pragma once
#include <QDialog>
#include <cstdint>
#include <string>

#include "core/update/xFlashUpdateForMaster.h"
#include "gui/common/zBackgroundWork.h"

class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

// The package download: the transfer runs on a thread of its own and
// reports to the dialog through queued calls, so the window stays alive
// without pumping messages from inside the transfer. Closing the dialog stops
// the transfer.
class TDlgDownloadUpdateZipFile : public QDialog {
  Q_OBJECT
 public:
  explicit TDlgDownloadUpdateZipFile(QWidget* AOwner = nullptr);
  ~TDlgDownloadUpdateZipFile() override;

  // Stores both values trimmed; with both set, makes the local folder and
  // removes an old local file. True when no local file is left.
  bool Init(const std::string& ARemoteZipUrl, const std::string& ALocalZipPath);
  TPackageDownloadResult Result() const { return FResult; }
  // The transfer's size cap and time limits.
  void SetLimits(const TDownload::TTimeouts& ALimits) { FLimits = ALimits; }
  // The percentage text for a progress report ("" while the total is unknown).
  static QString PercentText(std::uint64_t AProgress, std::uint64_t AProgressMax);

 public slots:
  void reject() override;

 private:
  void Timer1Timer();
  void OnDownloading(std::uint64_t AProgress, std::uint64_t AProgressMax);
  void OnFinished(bool ASucceeded);

  QLabel* lblText;
  QProgressBar* ProgressBar1;
  QLabel* lblPercent;
  QPushButton* btnOK;
  QPushButton* btnCancel;
  QTimer* Timer1;

  std::string FRemoteZipUrl;
  std::string FLocalZipPath;
  bool FRunning = false;
  TDownload::TTimeouts FLimits;
  TPackageDownloadResult FResult = TPackageDownloadResult::pdFailed;
  // Last: the transfer has ended before anything it reports to goes.
  TBackgroundWork FWork{this};
};

class TDlgDownloadUpdateZipFile_UI {
 public:
  // Shows the dialog modally and downloads; how it ended.
  static TPackageDownloadResult Show(const std::string& ARemoteZipUrl, const std::string& ALocalZipPath,
                                     const TDownload::TTimeouts& ALimits = {});
};
