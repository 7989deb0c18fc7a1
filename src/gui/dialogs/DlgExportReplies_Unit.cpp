/*
 * Asks for the scope, format and target path of a reply export; the caller does the export itself.
 * Show runs the dialog and copies the three answers into the caller's TChoice only after OK. The
 * path field ties the parts together: a change of format rewrites its extension, Browse replaces
 * it, and CanAccept insists that it is not blank.
 */
#include "gui/dialogs/DlgExportReplies_Unit.h"

#include <QButtonGroup>
#include <QDate>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "core/app/Unit_Procedure.h"
#include "core/platform/zUserDialogs.h"
#include "core/transfer/Unit_ReplyExport.h"
#include "gui/common/zQtText.h"
#include "gui/common/zWidgetHandle.h"

TDlgExportReplies::TDlgExportReplies(QWidget* AOwner, const std::string& ACurrentBoardName, const std::string& AFolder)
    : TBaseDlgOKCancel(AOwner, 460, 240), FFolder(AFolder) {
  setObjectName(QStringLiteral("DlgExportReplies"));
  setWindowTitle(QStringLiteral("导出回复"));
  auto* Scope = new QGroupBox(QStringLiteral("导出范围"), this);
  Scope->setGeometry(12, 8, 436, 62);
  rbCurrentBoard = new QRadioButton(QStringLiteral("当前版块（%1）").arg(Q(ACurrentBoardName)), Scope);
  rbCurrentBoard->setObjectName(QStringLiteral("rbCurrentBoard"));
  rbCurrentBoard->move(12, 20);
  rbCurrentBoard->adjustSize();
  rbAllBoards = new QRadioButton(QStringLiteral("全部版块"), Scope);
  rbAllBoards->setObjectName(QStringLiteral("rbAllBoards"));
  rbAllBoards->move(12, 40);
  rbAllBoards->adjustSize();
  // Without a current board its button is disabled and the other one checked, so one usable scope
  // is selected from the start.
  rbCurrentBoard->setEnabled(!ACurrentBoardName.empty());
  (ACurrentBoardName.empty() ? rbAllBoards : rbCurrentBoard)->setChecked(true);

  auto* Format = new QGroupBox(QStringLiteral("文件格式"), this);
  Format->setGeometry(12, 76, 436, 62);
  rbXlsx = new QRadioButton(QStringLiteral("Excel工作簿（.xlsx）：在本机查看和修改"), Format);
  rbXlsx->setObjectName(QStringLiteral("rbXlsx"));
  rbXlsx->move(12, 20);
  rbXlsx->adjustSize();
  rbZip = new QRadioButton(QStringLiteral("压缩包（.zip）：带上图片和文件，可以导入到另一台电脑"), Format);
  rbZip->setObjectName(QStringLiteral("rbZip"));
  rbZip->move(12, 40);
  rbZip->adjustSize();
  // edtFile is not created yet at this point. The toggled signal is connected further down, so
  // this first check does not reach FormatChanged.
  rbXlsx->setChecked(true);

  auto* Caption = new QLabel(QStringLiteral("保存到："), this);
  Caption->setGeometry(12, 152, 60, 20);
  edtFile = new QLineEdit(this);
  edtFile->setObjectName(QStringLiteral("edtFile"));
  edtFile->setGeometry(72, 150, 290, 22);
  auto* BrowseButton = new QPushButton(QStringLiteral("浏览…"), this);
  BrowseButton->setObjectName(QStringLiteral("btnBrowse"));
  BrowseButton->setGeometry(368, 148, 80, 26);
  const QString Stamp = QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));
  // AFolder is joined to the file name as it is and must end with a separator: "D:/Out" would put
  // a file whose name starts with "Out" into "D:/".
  edtFile->setText(Q(AFolder) + QStringLiteral("回复导出_") + Stamp + QStringLiteral(".xlsx"));

  // The two format buttons exclude each other within their group box, so this one signal reports a
  // change in either direction.
  connect(rbXlsx, &QRadioButton::toggled, this, [this] { FormatChanged(); });
  connect(BrowseButton, &QPushButton::clicked, this, [this] { Browse(); });
  btnOK->setText(QStringLiteral("导出"));
}

bool TDlgExportReplies::AllBoards() const { return rbAllBoards->isChecked(); }

TExportFormat TDlgExportReplies::Format() const {
  return rbZip->isChecked() ? TExportFormat::efZip : TExportFormat::efXlsx;
}

// Trimmed as in CanAccept, so a path that passed the check is not empty here.
std::string TDlgExportReplies::FilePath() const { return U(edtFile->text().trimmed()); }

void TDlgExportReplies::FormatChanged() {
  QString Path = edtFile->text();
  const QString Wanted = rbZip->isChecked() ? QStringLiteral(".zip") : QStringLiteral(".xlsx");
  const qsizetype Dot = Path.lastIndexOf('.');
  // A dot counts as the start of an extension only behind the last separator. "D:/list.xlsx"
  // becomes "D:/list.zip", while "D:/a.b/list" keeps its folder and becomes "D:/a.b/list.zip".
  // With neither dot nor separator all the indexes are -1 and nothing is cut.
  if (Dot > Path.lastIndexOf('/') && Dot > Path.lastIndexOf('\\')) Path = Path.left(Dot);
  edtFile->setText(Path + Wanted);
}

void TDlgExportReplies::Browse() {
  const QString Filter = rbZip->isChecked() ? QStringLiteral("压缩包 (*.zip)") : QStringLiteral("Excel工作簿 (*.xlsx)");
  const QString Chosen = QFileDialog::getSaveFileName(this, QStringLiteral("导出到"), edtFile->text(), Filter);
  // An empty result means the file dialog was cancelled, and the path typed so far stays.
  if (!Chosen.isEmpty()) edtFile->setText(Chosen);
}

bool TDlgExportReplies::CanAccept() {
  if (!edtFile->text().trimmed().isEmpty()) return true;
  TProcedure::MsgBox(WidgetHandle(this), "请选择要保存的文件！", "", MsgBoxFlag::IconStop);
  edtFile->setFocus();
  return false;
}

bool TDlgExportReplies_UI::Show(QWidget* AOwner, const std::string& ACurrentBoardName, const std::string& AFolder,
                                TChoice& AChoice) {
  TDlgExportReplies Dialog(AOwner, ACurrentBoardName, AFolder);
  // Cancel leaves AChoice untouched.
  if (Dialog.exec() != QDialog::Accepted) return false;
  AChoice.AllBoards = Dialog.AllBoards();
  AChoice.Format = Dialog.Format();
  AChoice.FilePath = Dialog.FilePath();
  return true;
}
