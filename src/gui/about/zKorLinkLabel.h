#pragma once
#include <QLabel>

// A blue label that behaves as a link: underlined under the mouse, a click
// runs its handler and, with UrlAutoOpen, opens its address.
class TKorLinkLabel : public QLabel {
  Q_OBJECT
 public:
  explicit TKorLinkLabel(QWidget* AParent);
  bool UrlAutoOpen = false;
  QString Url;

 signals:
  void clicked();

 protected:
  void enterEvent(QEnterEvent* AEvent) override;
  void leaveEvent(QEvent* AEvent) override;
  void mouseReleaseEvent(QMouseEvent* AEvent) override;
};
