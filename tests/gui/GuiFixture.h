#pragma once
#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "gui/app/MainForm_Unit.h"
#include "core/app/zVarMan.h"
#include "core/detection/Unit_ChatAssistant.h"
#include "gui/panel/FormRightAssistant_Unit.h"
#include "support/ScriptedDesktop.h"
#include "support/ScriptedDialogs.h"
#include "support/TempDir.h"

// The program on the scripted desktop: a fresh program folder (the
// database made at the first start), scripted message boxes, and the main
// form with its panel once Start() has run.
class TGuiFixture : public ::testing::Test {
 protected:
  TGuiFixture();
  ~TGuiFixture() override;

  TStartUpOptions Options() const;
  TStartUpResult Start();
  // Exit as the tray menu does.
  void Exit();

  TFormRightAssistant* Panel() const { return FormRightAssistant; }
  // The main form's tray icon and the timer of the detection tick.
  QSystemTrayIcon* TrayIcon() const;
  QTimer* DetectTimer() const;
  QMenu* TrayMenu() const;
  std::string FdbPath() const;
  // Rows of a query on the database file, read with a connection of its
  // own after the program has let go of the file.
  std::vector<std::string> RowsAfterExit(const std::string& ASQL);

  // Runs AAnswer on the next modal dialog as soon as it is open.
  void WhenDialogOpens(std::function<void(QWidget*)> AAnswer);
  // The texts of the message boxes shown so far.
  std::vector<std::string> MessageTexts() const;

  // A WeChat chat window as the scripted desktop shows it.
  static TScriptedWindow WeChatChatWindow();
  // AWindow in front as the docked chat window, recognised by AAssistants;
  // the actions recorded so far are dropped.
  void DockTo(const TScriptedWindow& AWindow, const TChatAssistantList& AAssistants);
  // What the chat assistant itself records for ASend; the clipboard is put
  // back and the record emptied afterwards.
  std::vector<std::string> ExpectedActions(const std::function<void()>& ASend);

  // The check of the database and the day's backup after the start: off
  // unless a test looks at them.
  bool DatabaseCare = false;

  TScriptedDesktop Desktop;
  TScriptedDialogs Dialogs;
  TTempDir ProgramFolder;
  TVarMan VarMan;
  std::unique_ptr<TMainForm> MainForm;

 private:
  std::string FWebsiteBefore;
};

// What the agent presses, found by the object names the controls carry.
// A click with AButton in the middle of the named control.
void ClickOn(const QObject* AParent, const char* AName, Qt::MouseButton AButton = Qt::LeftButton);
// The named menu item chosen as a click on it does: it must be visible and
// enabled, and sit in a menu.
void Choose(const QObject* AParent, const char* AActionName);
// The item with that text or name in the pop-up menu open now (its
// sub-menus looked into; "SubMenuName/Item" for one of them); the menu
// closes as a click on the item closes it.
void ChooseInOpenMenu(const QString& ATextOrName);
// Whether a pop-up menu is open now.
bool MenuIsOpen();

// The widget of that type and name inside AParent, failing the test if missing.
template <class T>
T* Find(const QObject* AParent, const char* AName) {
  T* Found = AParent->findChild<T*>(QString::fromUtf8(AName));
  EXPECT_NE(Found, nullptr) << AName;
  return Found;
}
