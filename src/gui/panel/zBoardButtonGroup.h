#pragma once
#include <QString>
#include <QWidget>
#include <cstdint>
#include <vector>

// The row of board buttons: two rows of five 60 x 24 buttons, one of them
// highlighted (the active board), reordered by dragging.
class TBoardButtonGroup : public QWidget {
  Q_OBJECT
 public:
  static constexpr int ButtonWidth = 60;
  static constexpr int ButtonHeight = 24;
  static constexpr int ButtonsPerRow = 5;
  static constexpr int BorderWidth = 2;

  explicit TBoardButtonGroup(QWidget* AParent);

  struct TButton {
    QString Caption;
    std::int32_t BoardID = 0;
    // A team board: another face, a mark and its own tool tip.
    bool Team = false;
  };
  static QString TeamToolTip() { return QStringLiteral("团队版块"); }
  const std::vector<TButton>& Buttons() const { return FButtons; }
  int Count() const { return static_cast<int>(FButtons.size()); }
  void AddButton(const QString& ACaption, std::int32_t ABoardID, bool ATeam = false);
  void RemoveButton(int AIndex);
  void ClearButtons();
  void SetCaption(int AIndex, const QString& ACaption);

  int ItemIndex() const { return FItemIndex; }
  // A new index repaints the row and fires ButtonClicked for it; the index
  // it already has does nothing.
  void SetItemIndex(int AIndex);
  // Sets the index without firing anything (after a reorder).
  void SetItemIndexQuietly(int AIndex);

  QRect ButtonRect(int AIndex) const;
  int IndexAt(const QPoint& APos) const;
  // Lets the agent drop the button at AIndex at a new place with the next click.
  void ArmDrag(int AIndex);
  bool DragArmed() const { return FDragIndex >= 0 && FDragArmed; }

 signals:
  void ButtonClicked(int AIndex);
  void RightReleased(int AIndex, const QPoint& AGlobalPos);
  void Reordered();

 protected:
  bool event(QEvent* AEvent) override;
  void paintEvent(QPaintEvent* AEvent) override;
  void mousePressEvent(QMouseEvent* AEvent) override;
  void mouseMoveEvent(QMouseEvent* AEvent) override;
  void mouseReleaseEvent(QMouseEvent* AEvent) override;
  void leaveEvent(QEvent* AEvent) override;

 private:
  void MoveButton(int AFrom, int ATo);

  std::vector<TButton> FButtons;
  int FItemIndex = -1;
  int FHotIndex = -1;
  int FPressIndex = -1;
  QPoint FPressPos;
  int FDragIndex = -1;
  bool FDragArmed = false;
};
