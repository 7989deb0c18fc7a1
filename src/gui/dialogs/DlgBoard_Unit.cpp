/*
 * Edits a board name in a modal dialog, both for a new board and for an existing one. The two
 * entry points share ShowBoardDialog, which loads the name, runs the dialog and writes the name
 * back only after OK. Before that, CanAccept refuses an empty name but lets one that is too long
 * to display through with a notice.
 */
#include "gui/dialogs/DlgBoard_Unit.h"

#include <QLabel>
#include <QLineEdit>

#include "core/app/Unit_Procedure.h"
#include "gui/common/zQtText.h"
#include "gui/common/zWidgetHandle.h"
#include "core/platform/zUserDialogs.h"
#include "core/ui/Unit_BoardCommands.h"
#include "core/ui/Unit_DialogRules.h"

TDlgBoard::TDlgBoard(QWidget* AOwner) : TBaseDlgOKCancel(AOwner, 361, 191), EditBoardName(new QLineEdit(this)) {
  auto* Caption = new QLabel(QStringLiteral("版块名称："), this);
  Caption->move(44, 56);
  EditBoardName->setObjectName(QStringLiteral("EditBoardName"));
  EditBoardName->setGeometry(108, 52, 189, 20);
  // The stored column holds 20 characters.
  EditBoardName->setMaxLength(20);
  auto* Note1 = new QLabel(QStringLiteral("1、软件最多支持 %1 个版块").arg(TBoardCommands::MaxBoardCount), this);
  Note1->move(44, 88);
  // The first arg fills %1 with 4, the second %2 with 8. This is the display limit, lower than the
  // 20 characters the field accepts.
  auto* Note2 = new QLabel(QStringLiteral("2、版块名称最多%1个中文字符(%2个英文字符)").arg(4).arg(8), this);
  Note2->move(44, 108);
  MakeGreenNote(Note1);
  MakeGreenNote(Note2);
  EditBoardName->setFocus();
}

// The text is returned as typed, with outer spaces kept.
std::string TDlgBoard::BoardName() const { return U(EditBoardName->text()); }

void TDlgBoard::SetBoardName(const std::string& AName) { EditBoardName->setText(Q(AName)); }

bool TDlgBoard::CanAccept() {
  switch (CheckBoardName(U(EditBoardName->text()))) {
    case TNameCheck::ncEmpty:
      TProcedure::MsgBox(WidgetHandle(this), "内容不能为空！", "", MsgBoxFlag::IconStop);
      EditBoardName->setFocus();
      return false;
    // Only the display is too short for such a name, so the dialog still closes with OK after the
    // notice.
    case TNameCheck::ncAcceptLong:
      TProcedure::MsgBox(WidgetHandle(this), "版块名称超出8个字符或者4个汉字，软件只能显示8个字符或者4个汉字!", "",
                         MsgBoxFlag::IconInformation);
      return true;
    default: return true;
  }
}

namespace {
bool ShowBoardDialog(QWidget* AOwner, const QString& ACaption, std::string& ABoardName) {
  TDlgBoard Dialog(AOwner);
  Dialog.setWindowTitle(ACaption);
  Dialog.SetBoardName(ABoardName);
  if (Dialog.exec() != QDialog::Accepted) return false;
  ABoardName = Dialog.BoardName();
  return true;
}
}  // namespace

bool TDlgBoard_UI::Show_Add(QWidget* AOwner, std::string& ABoardName) {
  // The dialog must open empty whatever the caller passed. After Cancel the caller's string is
  // therefore empty too.
  ABoardName.clear();
  return ShowBoardDialog(AOwner, QStringLiteral("增加版块"), ABoardName);
}

bool TDlgBoard_UI::Show_Modify(QWidget* AOwner, std::string& ABoardName) {
  return ShowBoardDialog(AOwner, QStringLiteral("修改版块"), ABoardName);
}
