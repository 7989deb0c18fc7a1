#pragma once
#include <QDialog>

class QPushButton;
class QWidget;

// The base of the program's modal dialogs: fixed size, "确定" and "取消" in
// a 48-pixel strip at the bottom, placed on the work area at creation.
class TBaseDlgOKCancel : public QDialog {
  Q_OBJECT
 public:
  // AClientWidth and AClientHeight include the bottom strip.
  TBaseDlgOKCancel(QWidget* AOwner, int AClientWidth, int AClientHeight);

  QWidget* FCallerForm() const { return parentWidget(); }
  bool TryBringToTop();

 protected:
  bool IsFirstActive = true;
  QWidget* pnlOKCancel;
  QPushButton* btnOK;
  QPushButton* btnCancel;

  // Runs when OK is pressed; the dialog closes with OK only when it returns true.
  virtual bool CanAccept() { return true; }
  bool event(QEvent* AEvent) override;

 private:
  void PlaceOnWorkArea();
};

// A green note as the dialogs show them.
void MakeGreenNote(QWidget* ALabel);
