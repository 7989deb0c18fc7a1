/*
 * Declares the dialog for a folder's name and the static calls that run it, with the name passed
 * in and out as UTF-8.
 */
#pragma once
#include <string>

#include "gui/dialogs/BaseDlgOKCancel_Unit.h"

class QLineEdit;

// Names a folder.
class TDlgFolder : public TBaseDlgOKCancel {
  Q_OBJECT
 public:
  explicit TDlgFolder(QWidget* AOwner);
  std::string FolderName() const;
  void SetFolderName(const std::string& AName);

 protected:
  bool CanAccept() override;

 private:
  QLineEdit* EditFolderName;
};

class TDlgFolder_UI {
 public:
  static bool Show_Add(QWidget* AOwner, std::string& AFolderName);
  // AFolderName supplies the name to edit and changes only when the result is true.
  static bool Show_Modify(QWidget* AOwner, std::string& AFolderName);
};
