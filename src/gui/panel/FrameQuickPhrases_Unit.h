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

class TKnowledgeCommands;

// The quick-phrase bar along the bottom of the panel: one label per phrase
// in at most two rows, "[更多]" with a menu of all of them.
class TFrameQuickPhrases : public QWidget {
  Q_OBJECT
 public:
  // ACommands store the list from its dialog; it outlives the bar.
  TFrameQuickPhrases(QWidget* AParent, TKnowledgeCommands& ACommands);

  void BuildLabels();
  void ClearLabels();
  // Sends a line of the list into the docked chat window; false when
  // nothing was sent.
  bool Sub_SendLine(const std::string& ALine);
  // The phrase menu filled and popped up below "[更多]".
  void lblPhraseMoreClick();
  void popPublicPhrasesSettingClick();
  // Fills the phrase menu as lblPhraseMoreClick does, without showing it.
  void FillPhraseMenu();

  std::vector<TPhraseLabel*> PhraseLabels() const;

 private:
  TPhraseLabel* MakeLabel();

  QLabel* lblPhraseMode;
  TPhraseLabel* lblPhraseMore;
  QMenu* PopupMenu1;
  QAction* popSendMod;
  QAction* popPublicPhrasesSetting;

  TKnowledgeCommands& FCommands;
};
