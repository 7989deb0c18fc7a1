#pragma once
#include <QLabel>
#include <QWidget>
#include <string>
#include <vector>

class QAction;
class QMenu;

// A word on the quick-phrase bar: clickable, lime while the mouse is over it.
class TPhraseLabel : public QLabel {
  Q_OBJECT
 public:
  explicit TPhraseLabel(QWidget* AParent);

 signals:
  void clicked();

 protected:
  void mouseReleaseEvent(QMouseEvent* AEvent) override;
  void enterEvent(QEnterEvent* AEvent) override;
  void leaveEvent(QEvent* AEvent) override;
};

// The quick-phrase bar along the bottom of the panel: one label per phrase
// in at most two rows, "[更多]" with a menu of all of them.
class TFrameQuickPhrases : public QWidget {
  Q_OBJECT
 public:
  explicit TFrameQuickPhrases(QWidget* AParent);

  void BuildLabels();
  void ClearLabels();
  // Sends AText into the docked chat window; false when none is docked.
  bool Sub_Simulate_SendText(const std::string& AText);
  // The phrase menu filled and popped up below "[更多]".
  void lblPhraseMoreClick();
  void popPublicPhrasesSettingClick();
  // Fills the phrase menu as lblPhraseMoreClick does, without showing it.
  void FillPhraseMenu();

  std::vector<TPhraseLabel*> PhraseLabels() const;

  QLabel* lblPhraseMode;
  TPhraseLabel* lblPhraseMore;
  QMenu* PopupMenu1;
  QAction* popSendMod;
  QAction* popPublicPhrasesSetting;

 private:
  TPhraseLabel* MakeLabel();
};
