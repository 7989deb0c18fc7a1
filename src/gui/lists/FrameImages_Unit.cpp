#include "lists/FrameImages_Unit.h"

#include <QPushButton>

#include "common/Unit_Procedure_UI.h"
#include "common/zWidgetHandle.h"
#include "dialogs/DlgRenameImageFile_Unit.h"
#include "knowledge/FrameKnowledge_Unit.h"
#include "lists/zFaceForListItem.h"
#include "panel/FormRightAssistant_Unit.h"
#include "ui/Unit_KnowledgeCommands.h"
#include "ui/Unit_KnowledgeSearch.h"

TFrameImages::TFrameImages(QWidget* AParent) : TFrameFileListBase(AParent) {
  setObjectName(QStringLiteral("frmImages"));
  MakeButtons({QStringLiteral("图片文件名称"), QStringLiteral("添加图片"), QStringLiteral("插入图片"),
               QStringLiteral("删除图片"), QStringLiteral("定位图片文件"), QStringLiteral("删除全部图片")},
              [this] { btnRename = AddButton("btnRename", QStringLiteral("重命名"), [this] { Sub_Rename(); }); });
}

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
  if (!Path.empty()) AddOneImage(Path);
}

void TFrameImages::Sub_Insert() {
  const std::string Path = TProcedure_UI::OpenDialog_SelectImageFile(window(), "");
  if (!Path.empty()) InsertOneImage(Path);
}

void TFrameImages::Sub_Rename() {
  if (!FEdit.SelectedIsEntry()) {
    ShowHint("请选择一个图片文件！");
    return;
  }
  const std::string OldPath = FEdit.SelectedRow()->Text;
  const std::string NewName = TDlgRenameImageFile_UI::Show(window(), OldPath);
  if (NewName.empty()) return;
  // Replies and the stored picture list follow the new name, or nothing
  // changes; the open trees show the new name at once.
  const std::string Target = TKnowledgeCommands::RenamePicture(WidgetHandle(this), OldPath, NewName);
  if (Target.empty()) return;
  if (FormRightAssistant != nullptr) {
    for (TFrameKnowledge* Frame : FormRightAssistant->frmList.Items()) Frame->RefreshKnowledgeRows();
    FormRightAssistant->Search().PutItemsWithPicture(Target);
  }
  FEdit.ModifySelected(Target);
  IsRenamed = true;
  Render();
}
