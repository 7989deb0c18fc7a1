#pragma once
#include <QDialog>

class TKorLinkLabel;

// The product, its version and the maker's contact details.
class TDlgAbout : public QDialog {
  Q_OBJECT
 public:
  explicit TDlgAbout(QWidget* AOwner);
  TKorLinkLabel* lblWebsite;
  TKorLinkLabel* lblWorkDir;

 protected:
  // Enter closes the window as Escape does.
  void keyPressEvent(QKeyEvent* AEvent) override;
};

class TDlgAbout_UI {
 public:
  static void Show(QWidget* AOwner);
};
