#pragma once
#include <string>
#include <vector>

#include "gui/dialogs/BaseDlgOKCancel_Unit.h"

class QTreeWidget;
struct TBackupEntry;

// The backups of the backup folder, newest first, with their dates and
// what made them; the one chosen replaces the database.
class TDlgRestoreBackup : public TBaseDlgOKCancel {
  Q_OBJECT
 public:
  TDlgRestoreBackup(QWidget* AOwner, const std::vector<TBackupEntry>& ABackups);
  std::string ChosenPath() const;

 protected:
  bool CanAccept() override;

 private:
  QTreeWidget* lvBackups;
};

class TDlgRestoreBackup_UI {
 public:
  // The chosen backup's path, "" when cancelled.
  static std::string Show(QWidget* AOwner, const std::vector<TBackupEntry>& ABackups);
};
