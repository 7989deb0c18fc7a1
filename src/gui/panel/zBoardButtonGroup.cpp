/*
 * Paints a grid of board buttons inside one widget and derives hover, clicks and drags from mouse
 * positions. ButtonRect supplies the geometry for painting, hit testing and tool tips alike, so
 * they can't drift apart. A button is moved either by dragging it or by ArmDrag and a later click,
 * and both end in MoveButton. FItemIndex is a position, not a board ID, so removing or moving
 * buttons has to correct it.
 */
#include "gui/panel/zBoardButtonGroup.h"

#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

namespace {
const QColor Highlight(0, 128, 255);
const QColor Face(166, 202, 240);
const QColor TeamFace(200, 230, 200);
const QColor TeamMark(0, 140, 70);
constexpr int DragStartDistance = 5;
}  // namespace

TBoardButtonGroup::TBoardButtonGroup(QWidget* AParent) : QWidget(AParent) {
  setObjectName(QStringLiteral("ButtonGroup1"));
  setMouseTracking(true);
  // Room for two rows, 2 * 24 + 6 = 54 pixels, whatever the number of buttons.
  setFixedHeight(2 * ButtonHeight + 6);
}

void TBoardButtonGroup::AddButton(const QString& ACaption, std::int32_t ABoardID, bool ATeam) {
  FButtons.push_back({ACaption, ABoardID, ATeam});
  update();
}

void TBoardButtonGroup::RemoveButton(int AIndex) {
  if (AIndex < 0 || AIndex >= Count()) return;
  FButtons.erase(FButtons.begin() + AIndex);
  // Keeps the highlight on the same board: with index 3 active, removing button 1 makes it 2.
  // Removing the active button leaves none highlighted, and no signal is sent.
  if (FItemIndex == AIndex)
    FItemIndex = -1;
  else if (FItemIndex > AIndex)
    --FItemIndex;
  FHotIndex = -1;
  update();
}

void TBoardButtonGroup::ClearButtons() {
  FButtons.clear();
  FItemIndex = -1;
  FHotIndex = -1;
  update();
}

void TBoardButtonGroup::SetCaption(int AIndex, const QString& ACaption) {
  if (AIndex < 0 || AIndex >= Count()) return;
  FButtons[AIndex].Caption = ACaption;
  update();
}

void TBoardButtonGroup::SetItemIndex(int AIndex) {
  if (AIndex == FItemIndex) return;
  // The index is stored unchecked; one outside the row, such as -1, highlights nothing and emits
  // nothing.
  FItemIndex = AIndex;
  // Paints at once, so the new highlight is visible before the ButtonClicked handlers run.
  repaint();
  if (AIndex >= 0 && AIndex < Count()) emit ButtonClicked(AIndex);
}

void TBoardButtonGroup::SetItemIndexQuietly(int AIndex) {
  FItemIndex = AIndex;
  update();
}

// Index 7 is row 1, column 2, so its corner lies at x = 2 + 2 * 60 = 122 and y = 2 + 24 = 26.
QRect TBoardButtonGroup::ButtonRect(int AIndex) const {
  const int Row = AIndex / ButtonsPerRow;
  const int Column = AIndex % ButtonsPerRow;
  return {BorderWidth + Column * ButtonWidth, BorderWidth + Row * ButtonHeight, ButtonWidth, ButtonHeight};
}

int TBoardButtonGroup::IndexAt(const QPoint& APos) const {
  for (int I = 0; I < Count(); ++I)
    if (ButtonRect(I).contains(APos)) return I;
  return -1;
}

void TBoardButtonGroup::ArmDrag(int AIndex) {
  if (AIndex < 0 || AIndex >= Count()) return;
  FDragIndex = AIndex;
  FDragArmed = true;
  setCursor(Qt::DragMoveCursor);
}

void TBoardButtonGroup::paintEvent(QPaintEvent*) {
  QPainter Painter(this);
  for (int I = 0; I < Count(); ++I) {
    const QRect R = ButtonRect(I).adjusted(1, 1, -1, -1);
    QColor Back = FButtons[I].Team ? TeamFace : Face;
    QColor Text = Qt::black;
    QColor Frame = QColor(128, 128, 128);
    if (I == FItemIndex) {
      Back = Highlight;
      Frame = Highlight;
      Text = Qt::white;
    } else if (I == FHotIndex) {
      Text = Qt::red;
    }
    Painter.fillRect(R, Back);
    Painter.setPen(Frame);
    // An outline drawn with a one-pixel pen reaches one pixel beyond the rectangle's width and
    // height, hence the smaller rectangle.
    Painter.drawRect(R.adjusted(0, 0, -1, -1));
    Painter.setPen(Text);
    Painter.drawText(R, Qt::AlignCenter, FButtons[I].Caption);
    if (FButtons[I].Team) {
      // A corner mark that stays when the button is highlighted.
      const QPoint Corner = R.topRight();
      const QPoint Mark[] = {Corner + QPoint(-7, 1), Corner + QPoint(-1, 1), Corner + QPoint(-1, 7)};
      Painter.setPen(Qt::NoPen);
      Painter.setBrush(TeamMark);
      Painter.drawPolygon(Mark, 3);
      Painter.setBrush(Qt::NoBrush);
    }
  }
}

bool TBoardButtonGroup::event(QEvent* AEvent) {
  if (AEvent->type() == QEvent::ToolTip) {
    auto* Help = static_cast<QHelpEvent*>(AEvent);
    const int Index = IndexAt(Help->pos());
    if (Index >= 0 && FButtons[Index].Team)
      QToolTip::showText(Help->globalPos(), TeamToolTip(), this, ButtonRect(Index));
    else
      QToolTip::hideText();
    return true;
  }
  return QWidget::event(AEvent);
}

void TBoardButtonGroup::mousePressEvent(QMouseEvent* AEvent) {
  const QPoint Pos = AEvent->position().toPoint();
  if (AEvent->button() == Qt::LeftButton && FDragArmed) {
    // The armed button is dropped where the agent clicks.
    const int Target = IndexAt(Pos);
    // A click on empty space or on the armed button itself just ends the armed state. No press is
    // recorded here, so the matching release doesn't count as a click.
    if (Target >= 0 && Target != FDragIndex) MoveButton(FDragIndex, Target);
    FDragIndex = -1;
    FDragArmed = false;
    unsetCursor();
    return;
  }
  if (AEvent->button() == Qt::LeftButton) {
    FPressIndex = IndexAt(Pos);
    FPressPos = Pos;
    FDragIndex = -1;
  }
}

void TBoardButtonGroup::mouseMoveEvent(QMouseEvent* AEvent) {
  const QPoint Pos = AEvent->position().toPoint();
  const int Hot = IndexAt(Pos);
  if (Hot != FHotIndex) {
    FHotIndex = Hot;
    update();
  }
  // A held press becomes a drag once the horizontal and vertical distances add up to 5, say 3
  // right and 2 down. Smaller movements still count as a click.
  if (FDragIndex < 0 && FPressIndex >= 0 && (AEvent->buttons() & Qt::LeftButton) &&
      (Pos - FPressPos).manhattanLength() >= DragStartDistance)
    FDragIndex = FPressIndex;
  if (FDragIndex >= 0 || FDragArmed)
    setCursor(Qt::DragMoveCursor);
  else if (Hot >= 0)
    setCursor(Qt::PointingHandCursor);
  else
    unsetCursor();
}

void TBoardButtonGroup::mouseReleaseEvent(QMouseEvent* AEvent) {
  const QPoint Pos = AEvent->position().toPoint();
  const int Index = IndexAt(Pos);
  if (AEvent->button() == Qt::RightButton) {
    emit RightReleased(Index, AEvent->globalPosition().toPoint());
    return;
  }
  if (AEvent->button() != Qt::LeftButton) return;
  // Both are copied and reset before any signal goes out, so handlers find no press or drag
  // pending.
  const int Pressed = FPressIndex;
  const int Dragged = FDragIndex;
  FPressIndex = -1;
  FDragIndex = -1;
  unsetCursor();
  if (Dragged >= 0) {
    if (Index >= 0 && Index != Dragged) MoveButton(Dragged, Index);
    return;
  }
  if (Pressed >= 0 && Pressed == Index) {
    // Set directly, not through SetItemIndex, so clicking the button that is already active emits
    // ButtonClicked again.
    FItemIndex = Index;
    repaint();
    emit ButtonClicked(Index);
  }
}

void TBoardButtonGroup::leaveEvent(QEvent*) {
  FHotIndex = -1;
  update();
}

void TBoardButtonGroup::MoveButton(int AFrom, int ATo) {
  const std::int32_t ActiveBoard = FItemIndex >= 0 && FItemIndex < Count() ? FButtons[FItemIndex].BoardID : 0;
  const TButton Moved = FButtons[AFrom];
  FButtons.erase(FButtons.begin() + AFrom);
  // The button ends up at the target's old index: moving 0 to 2 in A B C D gives B C A D, moving 3
  // to 1 gives A D B C.
  FButtons.insert(FButtons.begin() + ATo, Moved);
  // The highlight follows the active board, wherever its button went.
  FItemIndex = -1;
  for (int I = 0; I < Count(); ++I)
    if (FButtons[I].BoardID == ActiveBoard && ActiveBoard != 0) FItemIndex = I;
  update();
  emit Reordered();
}
