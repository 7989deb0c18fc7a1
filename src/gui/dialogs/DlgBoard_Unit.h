/*
 * Declares the dialog for a board's name and the static calls that run it, with the name passed in
 * and out as UTF-8.
 */
#pragma once
#include <string>

#include "gui/dialogs/BaseDlgOKCancel_Unit.h"

class QLineEdit;

// Names a board.
class TDlgBoard : public TBaseDlgOKCancel {
  Q_OBJECT
 public:
  explicit TDlgBoard(QWidget* AOwner);
  std::string BoardName() const;
  void SetBoardName(const std::string& AName);

 protected:
  bool CanAccept() override;

 private:
  QLineEdit* EditBoardName;
};

class TDlgBoard_UI {
 public:
  static bool Show_Add(QWidget* AOwner, std::string& ABoardName);
  // ABoardName supplies the name to edit and changes only when the result is true.
  static bool Show_Modify(QWidget* AOwner, std::string& ABoardName);
};
