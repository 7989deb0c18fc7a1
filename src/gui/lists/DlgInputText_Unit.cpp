/*
 * Asks the user for one phrase in a modal dialog, either new or prefilled for editing. The memo
 * works with LF line breaks while callers see CR LF, and the conversion happens on the way in and
 * out. The length limit hangs on the memo's change signal, so it covers typing, pasting and loaded
 * text alike.
 */
#include "gui/lists/DlgInputText_Unit.h"

#include <QLabel>
#include <QPlainTextEdit>

#include "gui/common/zQtText.h"

TDlgInputText::TDlgInputText(QWidget* AOwner) : TBaseDlgOKCancel(AOwner, 522, 264), Memo1(new QPlainTextEdit(this)) {
  auto* Caption = new QLabel(QStringLiteral("回复文字："), this);
  Caption->setObjectName(QStringLiteral("Label1"));
  Caption->setGeometry(12, 8, 200, 16);
  Memo1->setObjectName(QStringLiteral("Memo1"));
  Memo1->setGeometry(12, 28, 522 - 24, 264 - 48 - 28 - 4);
  Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  // At most 500 characters, as the memo of the design holds.
  connect(Memo1, &QPlainTextEdit::textChanged, this, [this] {
    const QString Text = Memo1->toPlainText();
    if (Text.size() <= MaxLength) return;
    QTextCursor Cursor = Memo1->textCursor();
    // Setting the text fires textChanged again; the nested call finds exactly 500 characters and
    // returns. The cursor then goes to the end of the shortened text.
    Memo1->setPlainText(Text.left(MaxLength));
    Cursor.setPosition(MaxLength);
    Memo1->setTextCursor(Cursor);
  });
  Memo1->setFocus();
}

std::string TDlgInputText::Text() const {
  QString Text = Memo1->toPlainText();
  // The limit counts a line break as one character, so a full memo with 3 breaks returns 503
  // characters before encoding.
  Text.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
  return U(Text);
}

void TDlgInputText::SetText(const std::string& AText) {
  QString Text = Q(AText);
  Text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  Memo1->setPlainText(Text);
}

// AText is output only: its old content is not displayed, and it stays untouched on Cancel.
bool TDlgInputText_UI::Show_Add(QWidget* AOwner, std::string& AText) {
  TDlgInputText Dialog(AOwner);
  Dialog.setWindowTitle(QStringLiteral("添加常用回复"));
  if (Dialog.exec() != QDialog::Accepted) return false;
  AText = Dialog.Text();
  return true;
}

bool TDlgInputText_UI::Show_Modify(QWidget* AOwner, std::string& AText) {
  TDlgInputText Dialog(AOwner);
  Dialog.setWindowTitle(QStringLiteral("修改常用回复"));
  Dialog.SetText(AText);
  if (Dialog.exec() != QDialog::Accepted) return false;
  AText = Dialog.Text();
  return true;
}
