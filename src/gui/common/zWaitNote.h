#pragma once
#include <QProgressDialog>

class QCloseEvent;

// A window-modal note while work the owner waits for runs on a thread of
// its own: the owner takes no input, the rest of the program goes on. It
// has no button, and neither Escape nor the close box takes it away early
// (the program's exit still closes it).
class TWaitNote : public QProgressDialog {
 public:
  TWaitNote(QWidget* AOwner, const QString& AText);

 public slots:
  void reject() override {}

 protected:
  void closeEvent(QCloseEvent* AEvent) override;
};
