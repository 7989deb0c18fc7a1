#pragma once
#include <QFrame>
#include <cstdint>

class QLabel;
class QTimer;

// The short self-closing notice laid over a control: a sky-blue box with an
// icon and a bold line or two of text.
class THintPanel : public QFrame {
  Q_OBJECT
 public:
  explicit THintPanel(QWidget* AParent);

  QString Text() const;
  void SetText(const QString& AText);
  void SetIconIndex(int AIconFlag);
  int IconIndex() const { return FIconFlag; }
  std::uint32_t TimerInterval() const { return FInterval; }
  // Counts from now; 0 keeps the panel until it is closed.
  void SetTimerInterval(std::uint32_t AMilliSeconds);

 private:
  QLabel* FImage;
  QLabel* FLabel;
  QTimer* FTimer;
  int FIconFlag = 0;
  std::uint32_t FInterval = 0;
};

// Shows, finds and closes the notice of a control.
class THintPanel_UI {
 public:
  static THintPanel* ShowHintPanel_Center(QWidget* ABaseControl, int WW, int HH, const QString& AText, int AIconFlag,
                                          std::uint32_t AMillSeconds);
  static THintPanel* ShowHintPanel_Full(QWidget* ABaseControl, const QString& AText, int AIconFlag,
                                        std::uint32_t AMillSeconds);
  static THintPanel* ShowWaitingPanel_Center(QWidget* ABaseControl, int WW, int HH, const QString& AText,
                                             int AIconFlag);
  static THintPanel* ShowWaitingPanel_Full(QWidget* ABaseControl, const QString& AText, int AIconFlag);
  static THintPanel* FindHintPanel(QWidget* ABaseControl);
  static bool CloseHintPanel(QWidget* ABaseControl);
};
