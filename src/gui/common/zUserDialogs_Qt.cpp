/*
 * Turns the core's flag-based message request into a modal Qt box and translates the pressed
 * button back into a core result code. The low four bits of the flags choose the buttons, the next
 * four choose the icon.
 */
#include "gui/common/zUserDialogs_Qt.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <utility>

#include "gui/common/zGuiFont.h"
#include "gui/common/zQtText.h"
#include "gui/common/zWidgetHandle.h"

int TUserDialogs_Qt::MessageBox(TWnd AOwner, const std::string& AText, const std::string& ACaption,
                                std::uint32_t AFlags) {
  QWidget* Owner = FindWidgetByHandle(AOwner);
  if (Owner == nullptr) Owner = QApplication::activeWindow();

  QMessageBox::Icon Icon = QMessageBox::NoIcon;
  switch (AFlags & 0xF0u) {
    case MsgBoxFlag::IconStop: Icon = QMessageBox::Critical; break;
    case MsgBoxFlag::IconQuestion: Icon = QMessageBox::Question; break;
    case MsgBoxFlag::IconWarning: Icon = QMessageBox::Warning; break;
    case MsgBoxFlag::IconInformation: Icon = QMessageBox::Information; break;
    default: break;
  }
  // Flags that name neither YesNo nor OkCancel get a single OK button.
  QMessageBox::StandardButtons Buttons = QMessageBox::Ok;
  if ((AFlags & 0x0Fu) == MsgBoxFlag::YesNo) Buttons = QMessageBox::Yes | QMessageBox::No;
  if ((AFlags & 0x0Fu) == MsgBoxFlag::OkCancel) Buttons = QMessageBox::Ok | QMessageBox::Cancel;

  // The owner may be destroyed while exec runs its own event loop, and it takes the box with it.
  // The QPointer is then null and the delete below does nothing, where a plain pointer would be
  // deleted twice.
  QPointer<QMessageBox> Box = new QMessageBox(Icon, Q(ACaption), Q(AText), Buttons, Owner);
  Box->setFont(SongTiFont());
  Box->setAttribute(Qt::WA_DeleteOnClose, false);
  // The buttons in the agents' language, as the texts that name them.
  for (const auto& [Button, Text] : {std::pair{QMessageBox::Yes, "是(&Y)"}, std::pair{QMessageBox::No, "否(&N)"},
                                     std::pair{QMessageBox::Ok, "确定"}, std::pair{QMessageBox::Cancel, "取消"}})
    if (QAbstractButton* Shown = Box->button(Button)) Shown->setText(QString::fromUtf8(Text));
  const int Pressed = Box->exec();
  delete Box;
  switch (Pressed) {
    case QMessageBox::Yes: return MsgBoxResult::Yes;
    case QMessageBox::No: return MsgBoxResult::No;
    case QMessageBox::Cancel: return MsgBoxResult::Cancel;
    // With both OK and Cancel on the box, a result that is none of its buttons counts as Cancel,
    // so it never confirms by accident.
    default:
      return (Buttons & QMessageBox::Ok) && (Buttons & QMessageBox::Cancel) && Pressed != QMessageBox::Ok
                 ? MsgBoxResult::Cancel
                 : MsgBoxResult::Ok;
  }
}
