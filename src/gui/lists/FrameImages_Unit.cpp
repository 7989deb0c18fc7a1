/*
 * Lets the user edit the list of public pictures, one file at a time, and rename a picture file in
 * place. Adding and inserting change just the rows, while a rename goes through the commands
 * object first and then into the rows. The rename is remembered so that the dialog around it can
 * report it even after Cancel.
 */
#include "gui/lists/FrameImages_Unit.h"

#include <QPushButton>

#include "gui/common/Unit_Procedure_UI.h"
#include "gui/common/zWidgetHandle.h"
#include "gui/dialogs/DlgRenameImageFile_Unit.h"
#include "gui/lists/zFaceForListItem.h"
#include "core/ui/Unit_KnowledgeCommands.h"

TFrameImages::TFrameImages(QWidget* AParent, TKnowledgeCommands& ACommands)
    : TFrameFileListBase(AParent), FCommands(ACommands) {
  setObjectName(QStringLiteral("frmImages"));
  MakeButtons({QStringLiteral("图片文件名称"), QStringLiteral("添加图片"), QStringLiteral("插入图片"),
               QStringLiteral("删除图片"), QStringLiteral("定位图片文件"), QStringLiteral("删除全部图片")},
              [this] { btnRename = AddButton("btnRename", QStringLiteral("重命名"), [this] { Sub_Rename(); }); });
}

// Drops the separator rows and keeps the order and any duplicates: picture, separator, picture
// gives two paths.
std::vector<std::string> TFrameImages::PathsOf(const std::string& AListText) {
  std::vector<std::string> Paths;
  for (const TListRow& Row : TListTexts::FileRowsFromText(AListText))
    if (!Row.IsSeparator) Paths.push_back(Row.Text);
  return Paths;
}

std::unique_ptr<TFaceForListItem> TFrameImages::MakeFace(const TListRow& ARow) const {
  return std::make_unique<TFace_ImageFile>(ARow.Text);
}

void TFrameImages::Sub_Add() {
  const std::string Path = TProcedure_UI::OpenDialog_SelectImageFile(window(), "");
  // An empty path means no picture was chosen, and the list stays as it is.
  if (!Path.empty()) AddOneImage(Path);
}

void TFrameImages::Sub_Insert() {
  const std::string Path = TProcedure_UI::OpenDialog_SelectImageFile(window(), "");
  if (!Path.empty()) InsertOneImage(Path);
}

void TFrameImages::Sub_Rename() {
  // This check comes before SelectedRow is used, so the row read below is a real entry and not a
  // separator or a missing selection.
  if (!FEdit.SelectedIsEntry()) {
    ShowHint("请选择一个图片文件！");
    return;
  }
  // Held as a copy, because RenameEntries needs the old path while it rewrites the rows that
  // contain it.
  const std::string OldPath = FEdit.SelectedRow()->Text;
  const std::string NewName = TDlgRenameImageFile_UI::Show(window(), OldPath);
  if (NewName.empty()) return;
  // Replies and the stored picture list follow the new name, or nothing
  // changes; so does every row of this editor that names the file.
  const std::string Target = FCommands.RenamePicture(WidgetHandle(this), OldPath, NewName);
  if (Target.empty()) return;
  FEdit.RenameEntries(OldPath, Target);
  FIsRenamed = true;
  Render();
}
