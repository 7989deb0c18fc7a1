/*
 * Makes a label look and act like a link: the enter and leave events switch the underline in the
 * label's own font, and a mouse release emits clicked and may open Url.
 */
#include "gui/about/zKorLinkLabel.h"

#include <QMouseEvent>

#include "gui/common/zGuiFont.h"
#include "gui/common/zQtText.h"
#include "core/platform/zPlatform.h"
#include "core/platform/zSystemServices.h"

TKorLinkLabel::TKorLinkLabel(QWidget* AParent) : QLabel(AParent) {
  setFont(SongTiFont());
  setStyleSheet(QStringLiteral("color: blue; background: transparent;"));
  setCursor(Qt::PointingHandCursor);
}

void TKorLinkLabel::enterEvent(QEnterEvent* AEvent) {
  QFont F = font();
  F.setUnderline(true);
  setFont(F);
  QLabel::enterEvent(AEvent);
}

void TKorLinkLabel::leaveEvent(QEvent* AEvent) {
  QFont F = font();
  F.setUnderline(false);
  setFont(F);
  QLabel::leaveEvent(AEvent);
}

void TKorLinkLabel::mouseReleaseEvent(QMouseEvent* AEvent) {
  QLabel::mouseReleaseEvent(AEvent);
  // A press dragged off the label and released outside it is dropped, as is another button.
  if (AEvent->button() != Qt::LeftButton || !rect().contains(AEvent->position().toPoint())) return;
  emit clicked();
  if (UrlAutoOpen && !Url.isEmpty()) TPlatform::System().OpenAddress(U(Url));
}
