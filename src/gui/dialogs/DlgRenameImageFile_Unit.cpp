/*
 * Asks for a new name for a picture file and leaves the renaming to the caller. Init_ splits the
 * old path once into FParts; CanAccept and NewFileName both work from these parts and the typed
 * text, so the name that was checked is the name returned.
 */
#include "gui/dialogs/DlgRenameImageFile_Unit.h"

#include <QLabel>
#include <QLineEdit>

#include "core/app/Unit_Procedure.h"
#include "gui/common/zQtText.h"
#include "gui/common/zWidgetHandle.h"
#include "core/platform/zUserDialogs.h"
#include "core/util/xFile.h"

TDlgRenameImageFile::TDlgRenameImageFile(QWidget* AOwner)
    : TBaseDlgOKCancel(AOwner, 390, 138), Edit1(new QLineEdit(this)), lblExtName(new QLabel(this)) {
  setWindowTitle(QStringLiteral("图片重命名"));
  auto* Caption = new QLabel(QStringLiteral("新文件名："), this);
  Caption->move(24, 36);
  Edit1->setObjectName(QStringLiteral("Edit1"));
  Edit1->setGeometry(88, 32, 189, 20);
  lblExtName->setObjectName(QStringLiteral("lblExtName"));
  lblExtName->move(280, 36);
  auto* Note = new QLabel(QStringLiteral("注：文件名不能包括 *?/\\<> 等字符"), this);
  Note->move(88, 64);
  MakeGreenNote(Note);
  Edit1->setFocus();
}

void TDlgRenameImageFile::Init_(const std::string& AOldFileFullPath) {
  FParts = SplitForRename(AOldFileFullPath);
  FOldFileFullPath = AOldFileFullPath;
  FOldFilePath = FParts.Folder;
  FOldFileName = FParts.FileName;
  // Only the stem can be edited; the extension stands beside the field as a label.
  Edit1->setText(Q(FParts.Stem));
  lblExtName->setText(Q(FParts.Extension));
  // The label was created empty and no layout manages it, so it has to be resized to its text.
  lblExtName->adjustSize();
}

std::string TDlgRenameImageFile::NewFileName() const { return RenamedFileName(FParts, U(Edit1->text())); }

bool TDlgRenameImageFile::CanAccept() {
  switch (CheckRename(FParts, U(Edit1->text()), &TxFile::FileExists)) {
    // An empty name gets no message; the dialog just stays open with the focus back in the field.
    case TRenameCheck::rcEmpty: Edit1->setFocus(); return false;
    case TRenameCheck::rcExists:
      TProcedure::MsgBox(WidgetHandle(this), "新文件已经存在，文件名不能重复！", "", MsgBoxFlag::IconStop);
      Edit1->setFocus();
      return false;
    case TRenameCheck::rcBadName:
      TProcedure::MsgBox(WidgetHandle(this), "文件名不能包含文件夹，也不能含有“/”或“\\”！", "", MsgBoxFlag::IconStop);
      Edit1->setFocus();
      return false;
    default: return true;
  }
}

std::string TDlgRenameImageFile_UI::Show(QWidget* AOwner, const std::string& AOldFileName) {
  TDlgRenameImageFile Dialog(AOwner);
  // Must come before exec, since CanAccept reads the parts it fills.
  Dialog.Init_(AOldFileName);
  // An empty string tells the caller that the user cancelled.
  if (Dialog.exec() != QDialog::Accepted) return {};
  return Dialog.NewFileName();
}
