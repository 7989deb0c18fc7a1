/*
 * Edits a folder name in a modal dialog, both for a new folder and for an existing one. The two
 * entry points share ShowFolderDialog, which loads the name, runs the dialog and hands the result
 * back only after OK. CanAccept keeps the dialog open as long as the name counts as empty.
 */
#include "gui/dialogs/DlgFolder_Unit.h"

#include <QLabel>
#include <QLineEdit>

#include "core/app/Unit_Procedure.h"
#include "gui/common/zQtText.h"
#include "gui/common/zWidgetHandle.h"
#include "core/platform/zUserDialogs.h"
#include "core/ui/Unit_DialogRules.h"

TDlgFolder::TDlgFolder(QWidget* AOwner) : TBaseDlgOKCancel(AOwner, 334, 177), EditFolderName(new QLineEdit(this)) {
  auto* Caption = new QLabel(QStringLiteral("文件夹名称："), this);
  Caption->move(28, 56);
  EditFolderName->setObjectName(QStringLiteral("EditFolderName"));
  EditFolderName->setGeometry(104, 52, 181, 20);
  // The stored column holds 100 characters; a longer name would be cut
  // without a word.
  EditFolderName->setMaxLength(100);
  // Called before the dialog is shown, this takes effect once its window becomes active.
  EditFolderName->setFocus();
}

std::string TDlgFolder::FolderName() const { return U(EditFolderName->text()); }

void TDlgFolder::SetFolderName(const std::string& AName) { EditFolderName->setText(Q(AName)); }

bool TDlgFolder::CanAccept() {
  // Only the empty result blocks OK; any other result of the check is accepted without a message.
  if (CheckFolderName(U(EditFolderName->text())) != TNameCheck::ncEmpty) return true;
  TProcedure::MsgBox(WidgetHandle(this), "内容不能为空！", "", MsgBoxFlag::IconStop);
  EditFolderName->setFocus();
  return false;
}

namespace {
bool ShowFolderDialog(QWidget* AOwner, const QString& ACaption, std::string& AFolderName) {
  TDlgFolder Dialog(AOwner);
  Dialog.setWindowTitle(ACaption);
  Dialog.SetFolderName(AFolderName);
  if (Dialog.exec() != QDialog::Accepted) return false;
  AFolderName = Dialog.FolderName();
  return true;
}
}  // namespace

bool TDlgFolder_UI::Show_Add(QWidget* AOwner, std::string& AFolderName) {
  // Clears a name left in the caller's string, which therefore stays empty after Cancel.
  AFolderName.clear();
  return ShowFolderDialog(AOwner, QStringLiteral("新建文件夹"), AFolderName);
}

bool TDlgFolder_UI::Show_Modify(QWidget* AOwner, std::string& AFolderName) {
  return ShowFolderDialog(AOwner, QStringLiteral("修改文件夹"), AFolderName);
}
