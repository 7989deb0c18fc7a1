#pragma once
#include <QElapsedTimer>
#include <QWidget>
#include <memory>
#include <vector>

#include "core/platform/zGeometry.h"
#include "core/ui/Unit_ChatWindowPick.h"
#include "core/ui/Unit_ChatWindowsPage.h"
#include "gui/settings/FrameGeneralSetting_Unit.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;
class TAssistantPanel;

// The small notice that counts down while the agent clicks the chat window.
// Not modal: the agent's click must reach the other program.
class TFormChatWindowPickNotice : public QWidget {
  Q_OBJECT
 public:
  explicit TFormChatWindowPickNotice(QWidget* AOwner);
  void ShowSeconds(const std::string& AText);

 private:
  QLabel* lblPickText;
  QLabel* lblPickSeconds;
};

// "其他聊天窗口": the chat windows the agent added, their editor, and the
// pick of a new one.
class TFrameChatWindowsSetting : public TFrameBaseSetting {
  Q_OBJECT
 public:
  // APanel: where "试一下" docks; nullptr leaves the button off.
  TFrameChatWindowsSetting(QWidget* AParent, TAssistantPanel* APanel);

  void Display(const std::vector<TStoredChatWindow>& AEntries);
  const TChatWindowsPage& Page() const { return *FPage; }

 private:
  void FillList();
  // The texts of one row anew, the list left as it is.
  void RefreshRow(int AIndex);
  void ShowRow(int AIndex);
  TUserChatWindow RowFromEditor() const;
  void EditorChanged();
  void ListItemChanged(QTreeWidgetItem* AItem);
  int SelectedIndex() const;

  void Sub_ChatWindow_Add();
  void Sub_ChatWindow_Delete();
  void Sub_ChatWindow_Try();
  void PickTick();
  void EndPick();

  QTreeWidget* lvChatWindows;
  QPushButton* btnAddChatWindow;
  QPushButton* btnDeleteChatWindow;
  QPushButton* btnTryChatWindow;
  QLabel* lblPickedWindow;
  QWidget* pnlChatWindowEditor;
  QLineEdit* edtChatName;
  QLineEdit* edtChatProgram;
  QLineEdit* edtChatClass;
  QComboBox* cboCaptionMatch;
  QLineEdit* edtChatCaption;
  QSpinBox* spnMinWidth;
  QSpinBox* spnMinHeight;
  QCheckBox* cbxNotOwned;
  QCheckBox* cbxMustBeVisible;
  QComboBox* cboChatSendKey;
  QCheckBox* cbxPressSendKey;
  QCheckBox* cbxCanSendFiles;

  TAssistantPanel* FPanel;
  std::unique_ptr<TChatWindowsPage> FPage;
  bool FFilling = false;
  // The pick under way and the window it took.
  std::unique_ptr<TChatWindowPick> FPick;
  TFormChatWindowPickNotice* FNotice = nullptr;
  QTimer* FPickTimer;
  QElapsedTimer FPickClock;
  TWnd FPickedWnd = 0;
};
