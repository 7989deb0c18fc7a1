#pragma once
#include <string>

#include "gui/dialogs/BaseDlgOKCancel_Unit.h"
#include "core/ui/Unit_DialogRules.h"

class QLabel;
class QLineEdit;

// A new name for a picture file, its extension kept.
class TDlgRenameImageFile : public TBaseDlgOKCancel {
  Q_OBJECT
 public:
  explicit TDlgRenameImageFile(QWidget* AOwner);
  void Init_(const std::string& AOldFileFullPath);
  std::string NewFileName() const;

 protected:
  bool CanAccept() override;

 private:
  QLineEdit* Edit1;
  QLabel* lblExtName;
  std::string FOldFileFullPath;
  std::string FOldFilePath;
  std::string FOldFileName;
  TRenameParts FParts;
};

class TDlgRenameImageFile_UI {
 public:
  // The new name (with extension, without folder), or "" when cancelled.
  static std::string Show(QWidget* AOwner, const std::string& AOldFileName);
};
