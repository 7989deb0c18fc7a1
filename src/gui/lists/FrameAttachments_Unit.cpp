/*
 * Lets the user edit the list of public files, adding or inserting several at a time. Both
 * commands get their paths from ChooseFiles and differ just in the base class call that receives
 * them. The base class works on the rows, and this class supplies the texts, the row faces and the
 * file choice.
 */
#include "gui/lists/FrameAttachments_Unit.h"

#include <QFileDialog>
#include <algorithm>

#include "core/app/Unit_Procedure.h"
#include "gui/common/zQtText.h"
#include "gui/common/zWidgetHandle.h"
#include "gui/lists/zFaceForListItem.h"
#include "core/platform/zUserDialogs.h"
#include "core/util/xFile.h"

TFrameAttachments::TFrameAttachments(QWidget* AParent) : TFrameFileListBase(AParent) {
  setObjectName(QStringLiteral("frmAttachments"));
  MakeButtons({QStringLiteral("文件名称"), QStringLiteral("添加文件"), QStringLiteral("插入文件"),
               QStringLiteral("删除文件"), QStringLiteral("定位文件"), QStringLiteral("删除全部文件")});
}

std::unique_ptr<TFaceForListItem> TFrameAttachments::MakeFace(const TListRow& ARow) const {
  return std::make_unique<TFace_Attachment>(ARow.Text);
}

std::vector<std::string> TFrameAttachments::ChooseFiles() {
  std::vector<std::string> Files;
  // A callback that is set replaces the file dialog entirely, but its answer goes through the same
  // existence check.
  if (AskFiles) {
    Files = AskFiles();
  } else {
    for (const QString& File :
         QFileDialog::getOpenFileNames(window(), QStringLiteral("打开文件"), QString(),
                                      QStringLiteral("All Files(*.*) (*)")))
      Files.push_back(U(File));
  }
  // A cancelled dialog ends here without a message.
  if (Files.empty()) return Files;
  // All or nothing: if one of three chosen files is missing, the message appears and none of the
  // three is returned.
  if (!std::all_of(Files.begin(), Files.end(), [](const std::string& F) { return TxFile::FileExists(F); })) {
    TProcedure::MsgBox(WidgetHandle(window()), "文件不存在！", "", MsgBoxFlag::IconStop);
    return {};
  }
  return Files;
}

void TFrameAttachments::Sub_Add() { AddFiles(ChooseFiles()); }

void TFrameAttachments::Sub_Insert() { InsertFiles(ChooseFiles()); }
