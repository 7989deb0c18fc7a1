#pragma once
#include <QDialog>

class QTimer;

// The start screen, shown modally while the data load.
class TDlgSplash : public QDialog {
  Q_OBJECT
 public:
  TDlgSplash(QWidget* AOwner, int ADelayMilliSeconds);
  int RemainingMilliSeconds() const { return FRemaining; }

 protected:
  void paintEvent(QPaintEvent* AEvent) override;

 private:
  void Tick();
  QTimer* tmrClose;
  int FRemaining;
};

class TDlgSplash_UI {
 public:
  static void Show();
  static void Show2(int ADelayMilliSeconds);
};
