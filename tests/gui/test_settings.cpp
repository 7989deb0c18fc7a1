/*
 * Drives the settings window through its real widgets and checks what reaches the active settings,
 * the desktop's autostart entry and the database. Each test hands WithWindow some work, which runs
 * while the window is open and before the call that opened it returns. The work therefore ends by
 * clicking OK or Cancel, and checks on the stored state follow after the window has gone. The
 * fixture has the program running before a test body begins, so the bodies use the settings and
 * the panel at once.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <algorithm>

#include "GuiFixture.h"
#include "core/app/Unit_App.h"
#include "core/data/Unit_DataGlobals.h"
#include "core/data/Unit_Sys.h"
#include "core/db/zAnyDB_Firedac_Firebird.h"
#include "core/settings/Unit_SettingField.h"
#include "gui/settings/FormSetting_Unit.h"
#include "gui/settings/FrameGeneralSetting_Unit.h"

namespace {

class SettingsWindowTest : public TGuiFixture {
 protected:
  // A fatal failure in SetUp keeps the test body from running, so no body has to check for itself
  // that the program started.
  void SetUp() override { ASSERT_EQ(Start(), TStartUpResult::srRunning); }

  // Asks the desktop for the entry itself, not a setting in memory, so a setting that changed
  // without the entry following is noticed.
  bool AutostartEntryExists() const { return Desktop.AutostartEntries.count(TApp::AutoRunValueName) > 0; }

  // Opens the window the way AOpen does and runs AWork on it.
  bool WithWindow(const std::function<void()>& AOpen, const std::function<void(TFormSetting*)>& AWork) {
    // Stays false when no dialog opens or when it is of another type: the assertion below leaves
    // only the lambda, and the result then tells the caller.
    bool Opened = false;
    WhenDialogOpens([&](QWidget* ADialog) {
      auto* Form = qobject_cast<TFormSetting*>(ADialog);
      ASSERT_NE(Form, nullptr);
      Opened = true;
      AWork(Form);
    });
    // The handler has to be registered before this call, because the dialog runs inside it. The
    // handler holds references to locals of this function, so it must not run after the return.
    AOpen();
    return Opened;
  }
  // Returns what Show gave, which the tests read as true after OK and false after Cancel. Whether
  // the window opened at all is checked separately, so a missing window is not mistaken for a
  // Cancel.
  bool WithWindow(const std::function<void(TFormSetting*)>& AWork) {
    bool Result = false;
    const bool Opened = WithWindow([&] { Result = TFormSetting_UI::Show(Panel()); }, AWork);
    EXPECT_TRUE(Opened);
    return Result;
  }

  static QCheckBox* Box(TFormSetting* AForm, const char* AName) { return Find<QCheckBox>(AForm, AName); }
  static QComboBox* Keys(TFormSetting* AForm, const char* AName) { return Find<QComboBox>(AForm, AName); }
};

}  // namespace

TEST_F(SettingsWindowTest, OpensOnTheGeneralPageWithTheStoredSettingsAndTheRealAutostartEntry) {
  App->SetAutoRun(true);
  // The list has three entries, 0 to 2, so 3 fits none of them: the window falls back to entry 0,
  // and OK then stores that 0. AliIM's 2 is in range and comes through unchanged.
  ActiveSetting().WeChat->MessageKey = 3;
  ActiveSetting().AliIM->MessageKey = 2;
  ActiveSetting().QQCRM->IsUsed = false;
  ASSERT_TRUE(ActiveSetting().SaveToDB());
  const bool Saved = WithWindow([](TFormSetting* AForm) {
    EXPECT_EQ(AForm->windowTitle(), QStringLiteral("参数设置/选项"));
    EXPECT_EQ(AForm->size(), QSize(616 - 141, 412));
    auto* Tree = Find<QTreeWidget>(AForm, "tvLeft");
    auto* Pages = Find<QTabWidget>(AForm, "PageControl1");
    EXPECT_FALSE(Tree->isVisible());
    EXPECT_FALSE(Find<QWidget>(AForm, "pnlSpliter")->isVisible());
    EXPECT_EQ(Pages->currentWidget(), Find<QWidget>(AForm, "SheetGeneral"));
    EXPECT_EQ(Pages->count(), 8);
    // The general page, the team's and the added chat windows keep their
    // tabs.
    const int Team = Pages->indexOf(Find<QWidget>(AForm, "SheetTeam"));
    const int ChatWindows = Pages->indexOf(Find<QWidget>(AForm, "SheetChatWindows"));
    EXPECT_EQ(Team, 1);
    // Compares two truth values for each tab, so it fails both when a wanted tab is hidden and
    // when another one shows.
    for (int I = 0; I < Pages->count(); ++I) EXPECT_EQ(Pages->isTabVisible(I), I == 0 || I == Team || I == ChatWindows);
    // The hidden tree: "选项" with "常规", "团队" and "其他聊天窗口", "软件"
    // with the five messengers.
    ASSERT_EQ(Tree->topLevelItemCount(), 2);
    EXPECT_EQ(Tree->topLevelItem(0)->text(0), QStringLiteral("选项"));
    ASSERT_EQ(Tree->topLevelItem(0)->childCount(), 3);
    EXPECT_EQ(Tree->topLevelItem(0)->child(2)->text(0), QStringLiteral("其他聊天窗口"));
    EXPECT_EQ(Tree->topLevelItem(1)->childCount(), 5);
    // The entry exists, so the box is ticked, whatever memory held.
    EXPECT_TRUE(Box(AForm, "cbxIsAutoStartup")->isChecked());
    EXPECT_FALSE(Box(AForm, "cbxIsUsed_QQCRM")->isChecked());
    EXPECT_TRUE(Box(AForm, "cbxIsUsed_WeChat")->isChecked());
    QComboBox* WeChat = Keys(AForm, "cboSendKey_WeChat");
    ASSERT_EQ(WeChat->count(), 3);
    EXPECT_EQ(WeChat->itemText(1), QStringLiteral("发送消息按键：Enter"));
    EXPECT_EQ(WeChat->currentIndex(), 0);
    EXPECT_EQ(Keys(AForm, "cboSendKey_AliIM")->currentIndex(), 2);
    ClickOn(AForm, "btnOK");
  });
  EXPECT_TRUE(Saved);
  // OK untouched keeps the autostart entry; the unknown key became mkDefault.
  EXPECT_TRUE(AutostartEntryExists());
  EXPECT_EQ(ActiveSetting().WeChat->MessageKey, 0);
  EXPECT_EQ(ActiveSetting().AliIM->MessageKey, 2);
  EXPECT_FALSE(ActiveSetting().QQCRM->IsUsed);
}

// Three rounds, each built on the state the one before left: OK switches things, Cancel must leave
// them, and a last OK switches them back. The rounds cannot be reordered.
TEST_F(SettingsWindowTest, OkStoresBothWaysAndCancelChangesNothing) {
  ASSERT_FALSE(AutostartEntryExists());
  EXPECT_TRUE(WithWindow([](TFormSetting* AForm) {
    EXPECT_FALSE(Box(AForm, "cbxIsAutoStartup")->isChecked());
    // A click toggles the box, so what it means depends on the state before it. The check above
    // makes sure that this one ticks it.
    QTest::mouseClick(Box(AForm, "cbxIsAutoStartup"), Qt::LeftButton);
    QTest::mouseClick(Box(AForm, "cbxIsUsed_QQ"), Qt::LeftButton);
    Keys(AForm, "cboSendKey_WeChat")->setCurrentIndex(2);
    ClickOn(AForm, "btnOK");
  }));
  EXPECT_TRUE(AutostartEntryExists());
  EXPECT_FALSE(ActiveSetting().QQ->IsUsed);
  EXPECT_EQ(ActiveSetting().WeChat->MessageKeyT(), TMessageKey::mkCtrlEnter);

  // Cancel after changing everything: nothing moves.
  Desktop.ClearActions();
  EXPECT_FALSE(WithWindow([](TFormSetting* AForm) {
    EXPECT_TRUE(Box(AForm, "cbxIsAutoStartup")->isChecked());
    EXPECT_FALSE(Box(AForm, "cbxIsUsed_QQ")->isChecked());
    EXPECT_EQ(Keys(AForm, "cboSendKey_WeChat")->currentIndex(), 2);
    QTest::mouseClick(Box(AForm, "cbxIsAutoStartup"), Qt::LeftButton);
    QTest::mouseClick(Box(AForm, "cbxIsUsed_QQ"), Qt::LeftButton);
    Keys(AForm, "cboSendKey_WeChat")->setCurrentIndex(0);
    ClickOn(AForm, "btnCancel");
  }));
  EXPECT_TRUE(AutostartEntryExists());
  EXPECT_FALSE(ActiveSetting().QQ->IsUsed);
  EXPECT_EQ(ActiveSetting().WeChat->MessageKeyT(), TMessageKey::mkCtrlEnter);
  // The record was emptied just before the cancelled round, so an entry here would come from that
  // round.
  EXPECT_TRUE(Desktop.Actions().empty());

  // And back: the entry goes, the messenger comes on again.
  EXPECT_TRUE(WithWindow([](TFormSetting* AForm) {
    QTest::mouseClick(Box(AForm, "cbxIsAutoStartup"), Qt::LeftButton);
    QTest::mouseClick(Box(AForm, "cbxIsUsed_QQ"), Qt::LeftButton);
    ClickOn(AForm, "btnOK");
  }));
  EXPECT_FALSE(AutostartEntryExists());
  EXPECT_TRUE(ActiveSetting().QQ->IsUsed);

  // The program has to end before the database is read from outside. The last round did not touch
  // the send key, so the 2 chosen in the first round must still be in the stored text.
  Exit();
  const auto Rows = RowsAfterExit("select SettingText from t_Sys");
  ASSERT_EQ(Rows.size(), 1u);
  EXPECT_NE(Rows[0].find("[WeChat]"), std::string::npos);
  EXPECT_NE(Rows[0].find("MessageKey=2"), std::string::npos);
}

TEST_F(SettingsWindowTest, AFailedSaveIsToldKeepsTheWindowOpenAndLeavesTheAutostartEntry) {
  // With the connection closed the save behind OK fails, while the window can still open on the
  // settings in memory.
  AnyDB->CloseConnection();
  const std::string Before = ActiveSetting().BlobText();
  EXPECT_FALSE(WithWindow([this](TFormSetting* AForm) {
    QTest::mouseClick(Box(AForm, "cbxIsAutoStartup"), Qt::LeftButton);
    QTest::mouseClick(Box(AForm, "cbxIsUsed_AliWorkBench"), Qt::LeftButton);
    ClickOn(AForm, "btnOK");
    EXPECT_TRUE(AForm->isVisible());
    ASSERT_FALSE(MessageTexts().empty());
    // With a start position of 0, rfind can match only at the very beginning, so this tests how
    // the message starts and leaves its remaining text open.
    EXPECT_EQ(MessageTexts().back().rfind("设置没有保存到数据库。", 0), 0u);
    // The agent's choices are still there.
    EXPECT_TRUE(Box(AForm, "cbxIsAutoStartup")->isChecked());
    // The failed OK left the window open, so it still has to be closed for the call that opened it
    // to return.
    ClickOn(AForm, "btnCancel");
  }));
  // The box was ticked and OK clicked, so an entry here would mean that the desktop was changed
  // although the save failed.
  EXPECT_FALSE(AutostartEntryExists());
  EXPECT_EQ(ActiveSetting().BlobText(), Before);
  EXPECT_TRUE(ActiveSetting().AliWorkBench->IsUsed);
}

TEST_F(SettingsWindowTest, ClosingASendKeyListGivesTheFocusToOk) {
  WithWindow([](TFormSetting* AForm) {
    QComboBox* List = Keys(AForm, "cboSendKey_QQ");
    List->setFocus();
    List->showPopup();
    List->hidePopup();
    // focusWidget gives the child that holds the focus within this window, even when the window
    // itself is not the active one. No entry was picked; closing the list is enough.
    EXPECT_EQ(AForm->focusWidget(), Find<QPushButton>(AForm, "btnOK"));
    ClickOn(AForm, "btnCancel");
  });
}

TEST_F(SettingsWindowTest, TheTrayThePanelMenuAndTheSmallPanelOpenIt) {
  auto* Tray = Find<QAction>(TrayMenu(), "N2");
  ASSERT_NE(Tray, nullptr);
  EXPECT_EQ(Tray->text(), QStringLiteral("参数设置/选项"));
  EXPECT_EQ(TrayMenu()->actions().front(), Tray);
  auto* Menu = Find<QAction>(Find<QMenu>(Panel(), "MenuSetting"), "MenuSettings");
  ASSERT_NE(Menu, nullptr);
  EXPECT_EQ(Menu->text(), QStringLiteral("参数设置/选项"));
  // Each window opened below is closed without storing anything, so the checks are only about
  // whether that way in opens it.
  const auto Cancel = [](TFormSetting* AForm) { ClickOn(AForm, "btnCancel"); };
  EXPECT_TRUE(WithWindow([&] { Tray->trigger(); }, Cancel));
  EXPECT_TRUE(WithWindow([&] { Menu->trigger(); }, Cancel));
  Panel()->SetAssistantWindowState(TRightAssistantWindowState::rsMin);
  auto* Small = Find<QPushButton>(Panel(), "SpeedButton2");
  EXPECT_TRUE(Small->isVisible());
  EXPECT_EQ(Small->text(), QStringLiteral("设置选项"));
  EXPECT_TRUE(WithWindow([&] { ClickOn(Panel(), "SpeedButton2"); }, Cancel));
}
