/*
 * Shows a modal list of backups and gives back the path of the one picked, or an empty string on
 * cancel. Each row keeps its full path as hidden data, which ChosenPath reads from the current
 * row, both for the check in CanAccept and for the result of Show. Nothing here replaces the
 * database; only the path goes back to the caller.
 */
#include "gui/dialogs/DlgRestoreBackup_Unit.h"

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>

#include "core/app/Unit_Procedure.h"
#include "core/db/zAutoBackup.h"
#include "core/platform/zUserDialogs.h"
#include "core/util/xFile.h"
#include "gui/common/zQtText.h"
#include "gui/common/zWidgetHandle.h"

TDlgRestoreBackup::TDlgRestoreBackup(QWidget* AOwner, const std::vector<TBackupEntry>& ABackups)
    : TBaseDlgOKCancel(AOwner, 520, 340), lvBackups(new QTreeWidget(this)) {
  setObjectName(QStringLiteral("DlgRestoreBackup"));
  setWindowTitle(QStringLiteral("恢复数据文件"));
  auto* Caption = new QLabel(
      QStringLiteral("选择一个备份，用它替换现在的数据库。现在的数据库会先自动备份，可以再恢复回来。"), this);
  Caption->setGeometry(12, 10, 496, 36);
  Caption->setWordWrap(true);
  lvBackups->setObjectName(QStringLiteral("lvBackups"));
  lvBackups->setGeometry(12, 50, 496, 236);
  lvBackups->setRootIsDecorated(false);
  lvBackups->setHeaderLabels({QStringLiteral("备份时间"), QStringLiteral("种类"), QStringLiteral("文件")});
  lvBackups->header()->resizeSection(0, 150);
  lvBackups->header()->resizeSection(1, 130);
  for (const TBackupEntry& Entry : ABackups) {
    auto* Row =
        new QTreeWidgetItem(lvBackups, {Q(TAutoBackup::TimeText(Entry.Time)), Q(TAutoBackup::KindText(Entry.Kind)),
                                        Q(TxFile::PathToUtf8(TxFile::PathFromUtf8(Entry.Path).filename()))});
    // The third column shows only the file name, so the full path is kept under UserRole in column
    // 0, where ChosenPath looks for it.
    Row->setData(0, Qt::UserRole, Q(Entry.Path));
  }
  if (lvBackups->topLevelItemCount() > 0) lvBackups->setCurrentItem(lvBackups->topLevelItem(0));
  // A double-click presses the OK button, so it takes the same way as a click and does nothing
  // while the button is disabled.
  connect(lvBackups, &QTreeWidget::itemDoubleClicked, btnOK, &QPushButton::click);
  btnOK->setText(QStringLiteral("恢复"));
  btnOK->setEnabled(!ABackups.empty());
}

std::string TDlgRestoreBackup::ChosenPath() const {
  const QTreeWidgetItem* Row = lvBackups->currentItem();
  return Row != nullptr ? U(Row->data(0, Qt::UserRole).toString()) : std::string();
}

bool TDlgRestoreBackup::CanAccept() {
  if (!ChosenPath().empty()) return true;
  TProcedure::MsgBox(WidgetHandle(this), "请先选择一个备份！", "", MsgBoxFlag::IconStop);
  return false;
}

std::string TDlgRestoreBackup_UI::Show(QWidget* AOwner, const std::vector<TBackupEntry>& ABackups) {
  TDlgRestoreBackup Dialog(AOwner, ABackups);
  return Dialog.exec() == QDialog::Accepted ? Dialog.ChosenPath() : std::string();
}
