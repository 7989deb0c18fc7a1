#pragma once
#include <QFrame>
#include <functional>

class QLabel;
class QTreeWidgetItem;

enum class TButtonStyle { bsPhrase, bsAttachment };

// The small send button that floats over the tree row under the mouse:
// green for phrases, yellow for files, one pixel down and right while held.
class TQuickSendButton : public QFrame {
  Q_OBJECT
 public:
  explicit TQuickSendButton(QWidget* AParent);

  TButtonStyle ButtonStyle() const { return FButtonStyle; }
  void SetButtonStyle(TButtonStyle AValue);
  bool IsDown() const { return FIsDown; }
  void SetIsDown(bool AValue);
  // Places the button on the row of ANode in the tree (hidden when the row
  // is out of sight); false for no node.
  bool PinToTreeNode(QTreeWidgetItem* ANode);

  std::function<void()> OnClick;
  // The left button went down on it.
  std::function<void()> OnPress;
  // A right click on the button, at this screen point.
  std::function<void(const QPoint& AGlobalPos)> OnRightClick;
  QLabel* Picture() const { return FPicture; }

 protected:
  bool eventFilter(QObject* AWatched, QEvent* AEvent) override;
  void resizeEvent(QResizeEvent* AEvent) override;

 private:
  QLabel* FPicture;
  TButtonStyle FButtonStyle = TButtonStyle::bsAttachment;
  bool FIsDown = false;
};

// The button's pictures by resource name, drawn here: a white arrow
// pointing left on green or orange, 24 x 24.
QPixmap QuickSendPicture(const char* AResourceName);
