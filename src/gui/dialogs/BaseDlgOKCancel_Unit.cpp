/*
 * Builds the common frame that the other dialogs fill with their own fields. The constructor
 * sizes, wires and places the dialog; a click on OK then asks the virtual CanAccept before it
 * closes, while Cancel rejects at once. On activation the dialog lifts itself above an owner that
 * stays on top.
 */
#include "gui/dialogs/BaseDlgOKCancel_Unit.h"

#include <QEvent>
#include <QPushButton>

#include "gui/common/zGuiFont.h"
#include "core/platform/zPlatform.h"
#include "core/platform/zSystemServices.h"
#include "core/ui/Unit_WindowPlacement.h"

TBaseDlgOKCancel::TBaseDlgOKCancel(QWidget* AOwner, int AClientWidth, int AClientHeight)
    : QDialog(AOwner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      pnlOKCancel(new QWidget(this)),
      btnOK(new QPushButton(QStringLiteral("确定"), pnlOKCancel)),
      btnCancel(new QPushButton(QStringLiteral("取消"), pnlOKCancel)) {
  ApplySongTiFont(this);
  setFixedSize(AClientWidth, AClientHeight);
  pnlOKCancel->setObjectName(QStringLiteral("pnlOKCancel"));
  btnOK->setObjectName(QStringLiteral("btnOK"));
  btnCancel->setObjectName(QStringLiteral("btnCancel"));
  pnlOKCancel->setGeometry(0, AClientHeight - 48, AClientWidth, 48);
  // Laid out on a 397-pixel design and anchored to the right edge.
  btnOK->setGeometry(AClientWidth - 185, 8, 82, 27);
  // At a width of 397, OK spans 212 to 294 and Cancel 308 to 389, which leaves 8 pixels on the
  // right.
  btnCancel->setGeometry(AClientWidth - 89, 8, 81, 27);
  btnOK->setDefault(true);
  connect(btnOK, &QPushButton::clicked, this, [this] {
    if (CanAccept()) accept();
  });
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
  PlaceOnWorkArea();
}

void TBaseDlgOKCancel::PlaceOnWorkArea() {
  const TPoint P = TWindowPlacement::Dialog(TPlatform::System().WorkArea(), width(), height());
  move(P.X, P.Y);
}

bool TBaseDlgOKCancel::TryBringToTop() {
  // Changing a window flag hides a visible window, so show has to follow.
  setWindowFlag(Qt::WindowStaysOnTopHint, true);
  show();
  raise();
  activateWindow();
  return true;
}

bool TBaseDlgOKCancel::event(QEvent* AEvent) {
  // The last test ends the cycle: once the dialog itself stays on top, the activation caused by
  // TryBringToTop does not call it again.
  if (AEvent->type() == QEvent::WindowActivate && IsFirstActive && parentWidget() != nullptr &&
      parentWidget()->window()->windowFlags().testFlag(Qt::WindowStaysOnTopHint) &&
      !windowFlags().testFlag(Qt::WindowStaysOnTopHint)) {
    TryBringToTop();
  }
  return QDialog::event(AEvent);
}

void MakeGreenNote(QWidget* ALabel) { ALabel->setStyleSheet(QStringLiteral("color: #008000;")); }
