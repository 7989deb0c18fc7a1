/*
 * Draws and runs a small send button that callers pin beside a row of a QTreeWidget. A child label
 * carries the picture and covers the frame, so the mouse events land on the label and the frame
 * handles them through an event filter. The filter turns them into the pressed look and the three
 * callbacks, each of which may be left unset. The pressed flag ties the parts together: it decides
 * the label's offset, survives a resize, and tells a release whether its press began here.
 */
#include "gui/knowledge/Unit_QuickSendButton.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTreeWidget>
#include <cstring>

QPixmap QuickSendPicture(const char* AResourceName) {
  const bool Green = std::strcmp(AResourceName, "QuickSend_Green_bmp") == 0;
  QPixmap Picture(24, 24);
  Picture.fill(Green ? QColor(0, 160, 60) : QColor(255, 150, 0));
  QPainter Painter(&Picture);
  Painter.setRenderHint(QPainter::Antialiasing);
  Painter.setPen(Qt::NoPen);
  Painter.setBrush(Qt::white);
  QPainterPath Arrow;
  Arrow.moveTo(4, 12);
  Arrow.lineTo(12, 4);
  Arrow.lineTo(12, 9);
  Arrow.lineTo(20, 9);
  Arrow.lineTo(20, 15);
  Arrow.lineTo(12, 15);
  Arrow.lineTo(12, 20);
  Arrow.closeSubpath();
  Painter.drawPath(Arrow);
  return Picture;
}

TQuickSendButton::TQuickSendButton(QWidget* AParent) : QFrame(AParent), FPicture(new QLabel(this)) {
  setObjectName(QStringLiteral("FButtonSend"));
  setFrameShape(QFrame::NoFrame);
  setCursor(Qt::PointingHandCursor);
  FPicture->setAlignment(Qt::AlignCenter);
  FPicture->installEventFilter(this);
  FPicture->setGeometry(rect());
  // The field starts as bsAttachment, so this call gets past the equality check in SetButtonStyle
  // and loads the first picture. With equal values the label would stay blank.
  SetButtonStyle(TButtonStyle::bsPhrase);
}

void TQuickSendButton::SetButtonStyle(TButtonStyle AValue) {
  if (AValue == FButtonStyle) return;
  FButtonStyle = AValue;
  FPicture->setPixmap(
      QuickSendPicture(AValue == TButtonStyle::bsPhrase ? "QuickSend_Green_bmp" : "QuickSend_Yellow_bmp"));
}

// The label keeps its full size and shifts by one pixel, so the frame clips its last row and
// column while pressed.
void TQuickSendButton::SetIsDown(bool AValue) {
  FIsDown = AValue;
  if (AValue)
    FPicture->setGeometry(1, 1, width(), height());
  else
    FPicture->setGeometry(rect());
}

// The label is in no layout, so its geometry is set again for the new size, keeping the pressed
// offset if there is one.
void TQuickSendButton::resizeEvent(QResizeEvent* AEvent) {
  QFrame::resizeEvent(AEvent);
  SetIsDown(FIsDown);
}

bool TQuickSendButton::PinToTreeNode(QTreeWidgetItem* ANode) {
  if (ANode == nullptr || ANode->treeWidget() == nullptr) return false;
  QTreeWidget* Tree = ANode->treeWidget();
  const QRect Row = Tree->visualItemRect(ANode);
  // A partly visible row still counts: with a height of 20, a top of -10 gives bottom 9 and stays,
  // while a top of -20 gives bottom -1 and hides the button.
  if (Row.isEmpty() || Row.bottom() < 0 || Row.top() >= Tree->viewport()->height()) {
    hide();
    return true;
  }
  // The row's rectangle is in viewport coordinates, and mapTo needs the button's parent to be an
  // ancestor of that viewport. The x position is kept, and a button hidden earlier is not shown
  // again here, so that is left to the caller.
  const QPoint Top = Tree->viewport()->mapTo(parentWidget(), QPoint(0, Row.top()));
  move(x(), Top.y());
  return true;
}

bool TQuickSendButton::eventFilter(QObject* AWatched, QEvent* AEvent) {
  if (AWatched == FPicture) {
    // Only the left button sends: a right click near a row's left edge is
    // the agent asking for the row's menu.
    if (AEvent->type() == QEvent::MouseButtonPress) {
      if (static_cast<QMouseEvent*>(AEvent)->button() == Qt::LeftButton) {
        SetIsDown(true);
        if (OnPress) OnPress();
      }
      return true;
    }
    if (AEvent->type() == QEvent::MouseButtonRelease) {
      const auto* Mouse = static_cast<QMouseEvent*>(AEvent);
      if (Mouse->button() == Qt::RightButton) {
        if (OnRightClick) OnRightClick(Mouse->globalPosition().toPoint());
        return true;
      }
      if (Mouse->button() != Qt::LeftButton) return true;
      // Read before SetIsDown clears it. A click needs both the press and the release on the
      // button; dragging off before letting go cancels it.
      const bool WasDown = FIsDown;
      SetIsDown(false);
      if (WasDown && rect().contains(FPicture->mapTo(this, Mouse->position().toPoint())) && OnClick) OnClick();
      return true;
    }
    // Qt sends press, release, double click, release. Swallowing the third leaves the flag false,
    // so the last release does nothing and a double click fires OnClick once.
    if (AEvent->type() == QEvent::MouseButtonDblClick) return true;
  }
  return QFrame::eventFilter(AWatched, AEvent);
}
