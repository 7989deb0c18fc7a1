#pragma once
#include <QDialog>

class TKorLinkLabel;

// The product, its version and the maker's contact details.
class TDlgAbout : public QDialog {
  Q_OBJECT
 public:
  explicit TDlgAbout(QWidget* AOwner);

 protected:
  // Enter closes the window as Escape does.
  void keyPressEvent(QKeyEvent* AEvent) override;

 private:
  TKorLinkLabel* lblWebsite;
  TKorLinkLabel* lblWorkDir;
};

class TDlgAbout_UI {
 public:
  static void Show(QWidget* AOwner);
};
