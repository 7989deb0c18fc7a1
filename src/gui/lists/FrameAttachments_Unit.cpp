#include "lists/FrameAttachments_Unit.h"

#include <QFileDialog>
#include <QMenu>
#include <QPushButton>
#include <QTreeWidget>
#include <algorithm>

#include "app/Unit_Procedure.h"
#include "common/zQtText.h"
#include "common/zWidgetHandle.h"
#include "lists/zFaceForListItem.h"
#include "platform/zUserDialogs.h"
#include "util/xFile.h"

TFrameAttachments::TFrameAttachments(QWidget* AParent) : TFrameFileListBase(AParent) {
  setObjectName(QStringLiteral("frmAttachments"));
  lvMain->setHeaderLabels({QStringLiteral("文件名称"), QStringLiteral("所在目录")});
  lvMain->setColumnWidth(0, 250);
  lvMain->setColumnWidth(1, 500);
  btnAdd1 = AddButton("btnAdd1", QStringLiteral("添加文件"), [this] { Sub_Add(); });
  btnAdd2 = AddButton(
      "btnAdd2", QStringLiteral("插入文件"), [this] { Sub_Insert(); }, false);
  btnDelete = AddButton("btnDelete", QStringLiteral("删除文件"), [this] { Sub_Delete(); });
  btnUp = AddButton("btnUp", QStringLiteral("上移"), [this] { Sub_MoveUp(); });
  btnDown = AddButton("btnDown", QStringLiteral("下移"), [this] { Sub_MoveDown(); });
  btnInsertSpliter = AddButton("btnInsertSpliter", QStringLiteral("插入分隔行"), [this] { Sub_InsertSpliter(); });
  btnMore = AddButton("btnMore", QStringLiteral("更多..."),
                      [this] { MenuMore->popup(btnMore->mapToGlobal(QPoint(0, btnMore->height()))); });
  btnDeleteAll = AddButton(
      "btnDeleteAll", QStringLiteral("删除全部"), [this] { Sub_DeleteAll(); }, false);
  btnLocateFile = AddButton(
      "btnLocateFile", QStringLiteral("定位文件"), [this] { Sub_LocateFile(); }, false);
  MakeMoreMenu(QStringLiteral("定位文件"), QStringLiteral("删除全部文件"));
}

std::unique_ptr<TFaceForListItem> TFrameAttachments::MakeFace(const TListRow& ARow) const {
  return std::make_unique<TFace_Attachment>(ARow.Text);
}

std::vector<std::string> TFrameAttachments::ChooseFiles() {
  std::vector<std::string> Files;
  if (AskFiles) {
    Files = AskFiles();
  } else {
    for (const QString& File :
         QFileDialog::getOpenFileNames(window(), QStringLiteral("打开文件"), QString(), QStringLiteral("*.*")))
      Files.push_back(U(File));
  }
  if (Files.empty()) return Files;
  if (!std::all_of(Files.begin(), Files.end(), [](const std::string& F) { return TxFile::FileExists(F); })) {
    TProcedure::MsgBox(WidgetHandle(window()), "文件不存在！", "", MsgBoxFlag::IconStop);
    return {};
  }
  return Files;
}

void TFrameAttachments::Sub_Add() { AddFiles(ChooseFiles()); }

void TFrameAttachments::Sub_Insert() { InsertFiles(ChooseFiles()); }
