/*
 * Shows a prepared import plan and asks whether to carry it out. The constructor fills the widgets
 * from the plan once: the source and count lines, a tree of boards with their folders, and a flat
 * list of skipped rows. The plan is only read and no reference to it is kept, so Show has nothing
 * to return but the answer.
 */
#include "gui/dialogs/DlgImportReplies_Unit.h"

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>

#include "core/transfer/Unit_ReplyImport.h"
#include "gui/common/zQtText.h"

namespace {
// An ID of 0 marks an entry that does not exist yet and will be made by the import.
QString State(std::int32_t AExistingID) { return AExistingID != 0 ? QStringLiteral("已有") : QStringLiteral("新建"); }
}  // namespace

TDlgImportReplies::TDlgImportReplies(QWidget* AOwner, const TImportPlan& APlan)
    : TBaseDlgOKCancel(AOwner, 560, 470),
      lblSource(new QLabel(this)),
      lblCounts(new QLabel(this)),
      tvPlan(new QTreeWidget(this)),
      lvSkipped(new QTreeWidget(this)) {
  setObjectName(QStringLiteral("DlgImportReplies"));
  setWindowTitle(QStringLiteral("导入回复"));
  lblSource->setObjectName(QStringLiteral("lblSource"));
  lblSource->setGeometry(12, 10, 536, 18);
  lblSource->setText(Q(APlan.SourceLine()));
  lblCounts->setObjectName(QStringLiteral("lblCounts"));
  lblCounts->setGeometry(12, 30, 536, 36);
  lblCounts->setWordWrap(true);
  lblCounts->setText(Q(APlan.CountsLine()));

  tvPlan->setObjectName(QStringLiteral("tvPlan"));
  tvPlan->setGeometry(12, 70, 536, 200);
  tvPlan->setHeaderLabels({QStringLiteral("版块 / 文件夹"), QStringLiteral(""), QStringLiteral("添加回复")});
  tvPlan->header()->resizeSection(0, 360);
  tvPlan->header()->resizeSection(1, 60);
  for (const TImportBoard& Board : APlan.Boards) {
    // The board's row shows the sum over its folders, so folders with 3 and 4 replies give 7. It
    // is added up first because the row gets its texts on creation.
    int Replies = 0;
    for (const TImportFolder& Folder : Board.Folders) Replies += static_cast<int>(Folder.Replies.size());
    // An item created with a parent is appended to it and owned by it, so none of these items is
    // deleted here.
    auto* BoardItem = new QTreeWidgetItem(tvPlan, {Q(Board.Name), State(Board.ExistingID), QString::number(Replies)});
    for (const TImportFolder& Folder : Board.Folders)
      new QTreeWidgetItem(BoardItem,
                          {Q(Folder.Name), State(Folder.ExistingID), QString::number(Folder.Replies.size())});
    BoardItem->setExpanded(true);
  }

  auto* SkippedCaption = new QLabel(QStringLiteral("跳过的行："), this);
  SkippedCaption->setGeometry(12, 276, 536, 18);
  lvSkipped->setObjectName(QStringLiteral("lvSkipped"));
  lvSkipped->setGeometry(12, 296, 536, 122);
  lvSkipped->setRootIsDecorated(false);
  lvSkipped->setHeaderLabels({QStringLiteral("行"), QStringLiteral("原因")});
  lvSkipped->header()->resizeSection(0, 60);
  for (const TImportSkip& Skip : APlan.Skipped)
    new QTreeWidgetItem(lvSkipped, {QString::number(Skip.Line), Q(Skip.Reason)});

  btnOK->setText(QStringLiteral("导入"));
  // With an empty plan only Cancel or closing is left, and Show returns false.
  btnOK->setEnabled(!APlan.Empty());
}

bool TDlgImportReplies_UI::Show(QWidget* AOwner, const TImportPlan& APlan) {
  TDlgImportReplies Dialog(AOwner, APlan);
  return Dialog.exec() == QDialog::Accepted;
}
