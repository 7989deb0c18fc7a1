/*
 * Works the settings page for other chat windows by mouse and keyboard, then checks the list, the
 * stored entries and the database text. SetUp() starts the program; OnPage() arms an answer for
 * the next dialog and opens the settings window, so a test's steps run inside that window's modal
 * loop, before Show() returns. StoreRows() has to come before OnPage() when the page should open
 * with rows. For picking, AddConsole() supplies a foreign window and PickDuringCountdown() brings
 * it to the front while the page counts down.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTreeWidget>

#include "GuiFixture.h"
#include "core/app/zVarMan.h"
#include "core/detection/Unit_ChatAssistant.h"
#include "core/detection/Unit_DetectionGlobals.h"
#include "core/settings/Unit_SettingField.h"
#include "core/ui/Unit_ChatWindowPick.h"
#include "gui/common/zWidgetHandle.h"
#include "gui/panel/FormRightAssistant_Unit.h"
#include "gui/settings/FormSetting_Unit.h"

namespace {

constexpr std::uint32_t Shown = WindowStyle::Visible | 0x06CF0000u;

// The other fields keep their defaults, and the first test relies on them: switched on, any
// caption, sent with Enter, files allowed.
TUserChatWindow TelegramRow() {
  return {.Name = "Telegram", .ProcessName = "Telegram.exe", .ClassName = "Qt*QWindowIcon"};
}

class ChatWindowsPageTest : public TGuiFixture {
 protected:
  // A fatal failure here keeps the test body from running, so the tests can use Panel() without
  // checking it.
  void SetUp() override { ASSERT_EQ(Start(), TStartUpResult::srRunning); }

  // Opens the settings window from the panel and runs AWork on the page.
  bool OnPage(const std::function<void(TFormSetting*)>& AWork) {
    // A false result from Show() could be a cancel or a window that never opened; this flag tells
    // the two apart.
    bool Opened = false;
    WhenDialogOpens([&](QWidget* ADialog) {
      auto* Form = qobject_cast<TFormSetting*>(ADialog);
      ASSERT_NE(Form, nullptr);
      Opened = true;
      auto* Pages = Find<QTabWidget>(Form, "PageControl1");
      QWidget* Sheet = Find<QWidget>(Form, "SheetChatWindows");
      const int Index = Pages->indexOf(Sheet);
      ASSERT_TRUE(Pages->isTabVisible(Index));
      EXPECT_EQ(Pages->tabText(Index), QStringLiteral("其他聊天窗口"));
      // The agent clicks the page's tab.
      QTabBar* Tabs = Pages->tabBar();
      QTest::mouseClick(Tabs, Qt::LeftButton, {}, Tabs->tabRect(Index).center());
      ASSERT_EQ(Pages->currentWidget(), Sheet);
      AWork(Form);
      // A step that failed inside leaves the window open: close it, or the
      // test would wait for ever.
      if (Form->isVisible()) Form->reject();
    });
    // Blocks until the window closes, which is why the answer above may capture locals by
    // reference. The result is true after an accepted OK and false after Cancel.
    const bool Result = TFormSetting_UI::Show(Panel());
    EXPECT_TRUE(Opened);
    return Result;
  }

  static QTreeWidget* List(TFormSetting* AForm) { return Find<QTreeWidget>(AForm, "lvChatWindows"); }
  static void ClickRow(TFormSetting* AForm, int ARow) {
    QTreeWidget* L = List(AForm);
    QTreeWidgetItem* Item = L->topLevelItem(ARow);
    ASSERT_NE(Item, nullptr);
    // The point lies 20 pixels right of the row's middle, well away from the check box, so the row
    // is selected without being switched on or off.
    QTest::mouseClick(L->viewport(), Qt::LeftButton, {}, L->visualItemRect(Item).center() + QPoint(20, 0));
  }
  static void ClickCheck(TFormSetting* AForm, int ARow) {
    QTreeWidget* L = List(AForm);
    const QRect R = L->visualItemRect(L->topLevelItem(ARow));
    // The check box sits at the row's left edge.
    QTest::mouseClick(L->viewport(), Qt::LeftButton, {}, QPoint(R.left() + 12, R.center().y()));
  }
  // The agent types into a line edit: everything selected, then the new text.
  static void TypeInto(TFormSetting* AForm, const char* AName, const QString& AText) {
    auto* Edit = Find<QLineEdit>(AForm, AName);
    Edit->setFocus();
    Edit->selectAll();
    // Deleting is a step of its own, so an empty AText leaves the field empty; the test of a row
    // without a name uses that.
    QTest::keyClick(Edit, Qt::Key_Delete);
    // One key event carrying the whole text, as an input method hands it over.
    if (!AText.isEmpty()) QTest::sendKeyEvent(QTest::Click, Edit, Qt::Key_unknown, AText, Qt::NoModifier);
  }
  static void ChooseItem(TFormSetting* AForm, const char* AName, const QString& AText) {
    auto* Box = Find<QComboBox>(AForm, AName);
    const int Index = Box->findText(AText);
    // Must stop here for an unknown text: with an index of -1 the loop below would press Up for
    // ever.
    ASSERT_GE(Index, 0) << AText.toStdString();
    // Keyboard selection, as an agent moving through the closed list does.
    Box->setFocus();
    while (Box->currentIndex() != Index) QTest::keyClick(Box, Box->currentIndex() < Index ? Qt::Key_Down : Qt::Key_Up);
  }

  // Each entry holds either a parsed row or, with nullopt, just the stored text. The entries go
  // into the active settings first and are then saved to the database.
  void StoreRows(std::vector<TStoredChatWindow> AEntries) {
    ActiveSetting().ChatWindows->SetEntries(std::move(AEntries));
    ASSERT_TRUE(ActiveSetting().SaveToDB());
  }

  // The rectangle is left, top, right, bottom, so the window measures 1200 - 200 = 1000 by 800 -
  // 100 = 700, the size the page reports after a pick. The window is only added; bringing it to
  // the front is left to the caller.
  TWnd AddConsole(const char* ACaption = "千店客服工作台 - Chromium") {
    return Desktop.AddWindow({.ClassName = "chromium",
                              .Text = ACaption,
                              .Style = Shown,
                              .NormalRect = {200, 100, 1200, 800},
                              .ProcessImageName = "/usr/lib/chromium/chromium"});
  }

  // Clicks "添加…"; AFront comes to the front during the countdown.
  void PickDuringCountdown(TFormSetting* AForm, TWnd AFront) {
    ClickOn(AForm, "btnAddChatWindow");
    // A QPointer turns null when the notice is destroyed, so the check at the end works whether
    // the notice was hidden or deleted.
    QPointer<QWidget> Notice = AForm->findChild<QWidget*>(QStringLiteral("FormChatWindowPickNotice"));
    ASSERT_NE(Notice, nullptr);
    EXPECT_TRUE(Notice->isVisible());
    EXPECT_FALSE(Notice->isModal());
    // Read straight after the click, while the countdown still stands at 5; a wait before this
    // would let it fall.
    EXPECT_EQ(Find<QLabel>(Notice, "lblPickText")->text(), QStringLiteral("请在 5 秒内点一下要停靠的聊天窗口"));
    EXPECT_EQ(Find<QLabel>(Notice, "lblPickSeconds")->text(), QStringLiteral("还有 5 秒"));
    EXPECT_FALSE(Find<QPushButton>(AForm, "btnAddChatWindow")->isEnabled());
    // Our own window in front counts for nothing; then the agent clicks.
    Desktop.SetForeground(WidgetHandle(AForm));
    // Gives the countdown time to notice our own window before the foreign one replaces it.
    QTest::qWait(300);
    Desktop.SetForeground(AFront);
    // The button coming back marks the end of the pick. The 7 seconds outlast the countdown, so a
    // pick that ran out ends the wait too; the caller has to check that a row was proposed.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Find<QPushButton>(AForm, "btnAddChatWindow")->isEnabled(); }, 7000));
    EXPECT_TRUE(Notice.isNull() || !Notice->isVisible());
  }
};

}  // namespace

TEST_F(ChatWindowsPageTest, TheStoredRowsAreListedAMalformedEntryAsSuchAndKeptBySaving) {
  // The second entry has no parsed row, so its text has to come through the list, the saving and
  // the database unchanged.
  StoreRows({{TelegramRow(), ""}, {std::nullopt, "name=坏的;key=F5"}});
  EXPECT_TRUE(OnPage([&](TFormSetting* AForm) {
    QTreeWidget* L = List(AForm);
    ASSERT_EQ(L->topLevelItemCount(), 2);
    EXPECT_EQ(L->topLevelItem(0)->text(0), QStringLiteral("Telegram"));
    EXPECT_EQ(L->topLevelItem(0)->text(2), QStringLiteral("Qt*QWindowIcon，任意标题"));
    EXPECT_EQ(L->topLevelItem(0)->text(3), QStringLiteral("Enter"));
    EXPECT_EQ(L->topLevelItem(0)->checkState(0), Qt::Checked);
    EXPECT_EQ(L->topLevelItem(1)->text(0), QStringLiteral("（无法读取，保存时原样保留）"));
    EXPECT_EQ(L->topLevelItem(1)->text(2), QStringLiteral("name=坏的;key=F5"));
    // No row has been clicked yet: the first one is already in the editor when the page opens.
    EXPECT_EQ(Find<QLineEdit>(AForm, "edtChatName")->text(), QStringLiteral("Telegram"));
    // The malformed entry cannot be edited, only deleted.
    ClickRow(AForm, 1);
    EXPECT_FALSE(Find<QWidget>(AForm, "pnlChatWindowEditor")->isEnabled());
    EXPECT_TRUE(Find<QPushButton>(AForm, "btnDeleteChatWindow")->isEnabled());
    // Telegram switched off, its key and name changed.
    ClickCheck(AForm, 0);
    // The editor has to be on this row before anything is typed, since the malformed row was the
    // one clicked last.
    ClickRow(AForm, 0);
    EXPECT_TRUE(Find<QWidget>(AForm, "pnlChatWindowEditor")->isEnabled());
    TypeInto(AForm, "edtChatName", QStringLiteral("电报"));
    // Each change shows in the list at once.
    ChooseItem(AForm, "cboChatSendKey", QStringLiteral("Ctrl + Enter"));
    EXPECT_EQ(L->topLevelItem(0)->text(3), QStringLiteral("Ctrl + Enter"));
    // The box starts checked for this row, so one click forbids files and adds the suffix to the
    // list.
    QTest::mouseClick(Find<QCheckBox>(AForm, "cbxCanSendFiles"), Qt::LeftButton);
    EXPECT_EQ(L->topLevelItem(0)->text(3), QStringLiteral("Ctrl + Enter，不发文件"));
    ChooseItem(AForm, "cboCaptionMatch", QStringLiteral("标题包含"));
    // The quotes are empty because the caption text is typed only in the next step.
    EXPECT_EQ(L->topLevelItem(0)->text(2), QStringLiteral("Qt*QWindowIcon，标题包含“”"));
    TypeInto(AForm, "edtChatCaption", QStringLiteral("客户"));
    EXPECT_EQ(L->topLevelItem(0)->text(2), QStringLiteral("Qt*QWindowIcon，标题包含“客户”"));
    auto* Width = Find<QSpinBox>(AForm, "spnMinWidth");
    Width->setFocus();
    // Selects the old number so that the digits replace it instead of being added to it.
    QTest::keyClick(Width, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(Width, "640");
    EXPECT_EQ(L->topLevelItem(0)->text(0), QStringLiteral("电报"));
    EXPECT_EQ(L->topLevelItem(0)->text(3), QStringLiteral("Ctrl + Enter，不发文件"));
    ClickOn(AForm, "btnOK");
  }));
  const auto& Entries = ActiveSetting().ChatWindows->Entries();
  ASSERT_EQ(Entries.size(), 2u);
  // Row is empty for a malformed entry, so this must hold before the fields are read through it.
  ASSERT_TRUE(Entries[0].Row);
  EXPECT_EQ(Entries[0].Row->Name, "电报");
  EXPECT_FALSE(Entries[0].Row->IsUsed);
  EXPECT_FALSE(Entries[0].Row->CanSendFiles);
  EXPECT_EQ(Entries[0].Row->SendKey, TMessageKey::mkCtrlEnter);
  EXPECT_EQ(Entries[0].Row->MinWidth, 640);
  EXPECT_EQ(Entries[0].Row->CaptionMatch, TCaptionMatch::cmContains);
  EXPECT_EQ(Entries[0].Row->CaptionText, "客户");
  EXPECT_EQ(Entries[1].StoredText, "name=坏的;key=F5");
  // The program has to let go of the database file before RowsAfterExit() opens its own
  // connection.
  Exit();
  const auto Rows = RowsAfterExit("select SettingText from t_Sys");
  ASSERT_EQ(Rows.size(), 1u);
  // Stored names count from 1, so the entry at index 1 appears as Window2, still in second place.
  EXPECT_NE(Rows[0].find("\r\nWindow2=name=坏的;key=F5"), std::string::npos) << Rows[0];
  // on=0 comes from the single click on the check box, which was checked at first.
  EXPECT_NE(Rows[0].find("name=电报;on=0;"), std::string::npos);
}

TEST_F(ChatWindowsPageTest, DeletingAndCancelAndAWrongRowKeepTheStoredRows) {
  StoreRows({{TelegramRow(), ""}, {std::nullopt, "garbage"}});
  // Cancel after deleting: nothing moves.
  EXPECT_FALSE(OnPage([&](TFormSetting* AForm) {
    // The lower row goes first, so that Telegram is still at index 0 for the second deletion.
    ClickRow(AForm, 1);
    ClickOn(AForm, "btnDeleteChatWindow");
    ClickRow(AForm, 0);
    ClickOn(AForm, "btnDeleteChatWindow");
    EXPECT_EQ(List(AForm)->topLevelItemCount(), 0);
    ClickOn(AForm, "btnCancel");
  }));
  // Both rows were gone from the page's list, yet the stored entries are still two: deleting works
  // on the page's own copy until OK.
  EXPECT_EQ(ActiveSetting().ChatWindows->Entries().size(), 2u);

  // A row without a name is told and keeps the window open.
  EXPECT_TRUE(OnPage([&](TFormSetting* AForm) {
    TypeInto(AForm, "edtChatName", QString());
    ClickOn(AForm, "btnOK");
    EXPECT_TRUE(AForm->isVisible());
    // Must stop here if no message came, because back() on an empty vector is undefined.
    ASSERT_FALSE(MessageTexts().empty());
    // The message counts rows from 1, so index 0 is the first window; the brackets are empty
    // because the name is what is missing.
    EXPECT_EQ(MessageTexts().back(), "第 1 个聊天窗口（）：请填写名称。");
    // The refused OK has stored nothing, and the same window can go on to correct the name and
    // save.
    EXPECT_EQ(ActiveSetting().ChatWindows->Entries()[0].Row->Name, "Telegram");
    TypeInto(AForm, "edtChatName", QStringLiteral("电报"));
    ClickRow(AForm, 1);
    ClickOn(AForm, "btnDeleteChatWindow");
    ClickOn(AForm, "btnOK");
  }));
  const auto& Entries = ActiveSetting().ChatWindows->Entries();
  ASSERT_EQ(Entries.size(), 1u);
  EXPECT_EQ(Entries[0].Row->Name, "电报");
}

TEST_F(ChatWindowsPageTest, PickingProposesARowTryingDocksAndTheSavedRowIsRecognised) {
  const TWnd Console = AddConsole();
  EXPECT_TRUE(OnPage([&](TFormSetting* AForm) {
    // Trying needs a picked window, and none has been picked since the page opened.
    EXPECT_FALSE(Find<QPushButton>(AForm, "btnTryChatWindow")->isEnabled());
    PickDuringCountdown(AForm, Console);
    QTreeWidget* L = List(AForm);
    ASSERT_EQ(L->topLevelItemCount(), 1);
    EXPECT_EQ(L->currentItem(), L->topLevelItem(0));
    // The proposed name and caption text are the part of the title before " - Chromium", so the
    // row does not depend on the browser's suffix.
    EXPECT_EQ(Find<QLineEdit>(AForm, "edtChatName")->text(), QStringLiteral("千店客服工作台"));
    EXPECT_EQ(Find<QLineEdit>(AForm, "edtChatProgram")->text(), QStringLiteral("chromium"));
    EXPECT_EQ(Find<QLineEdit>(AForm, "edtChatClass")->text(), QStringLiteral("chromium"));
    EXPECT_EQ(Find<QComboBox>(AForm, "cboCaptionMatch")->currentText(), QStringLiteral("标题包含"));
    EXPECT_EQ(Find<QLineEdit>(AForm, "edtChatCaption")->text(), QStringLiteral("千店客服工作台"));
    EXPECT_FALSE(Find<QCheckBox>(AForm, "cbxCanSendFiles")->isChecked());
    EXPECT_TRUE(Find<QCheckBox>(AForm, "cbxPressSendKey")->isChecked());
    EXPECT_EQ(
        Find<QLabel>(AForm, "lblPickedWindow")->text(),
        QStringLiteral("程序：chromium    窗口类：chromium\n标题：千店客服工作台 - Chromium    大小：1000 × 700"));

    // A caption that does not fit is told on trying.
    TypeInto(AForm, "edtChatCaption", QStringLiteral("别的网页"));
    ASSERT_TRUE(Find<QPushButton>(AForm, "btnTryChatWindow")->isEnabled());
    ClickOn(AForm, "btnTryChatWindow");
    ASSERT_FALSE(MessageTexts().empty());
    EXPECT_EQ(MessageTexts().back(), "按现在的设置，这个窗口不会被认出来。请检查程序、窗口类和标题。");
    // The message took the place of docking, so no assistant has become current.
    EXPECT_EQ(CurrentChatAssistant, nullptr);

    // This text is a part of the console's title, so "contains" fits again and the next try docks,
    // with the settings window still open.
    TypeInto(AForm, "edtChatCaption", QStringLiteral("客服工作台"));
    TypeInto(AForm, "edtChatName", QStringLiteral("千店"));
    ClickOn(AForm, "btnTryChatWindow");
    ASSERT_NE(CurrentChatAssistant, nullptr);
    EXPECT_EQ(ChatWindowParams.CurrentWnd, Console);
    EXPECT_TRUE(Panel()->isVisible());
    // The panel's corner is 8 to the right of the console's right edge (1200 + 8) and 6 below its
    // top (100 + 6).
    EXPECT_EQ(Panel()->frameGeometry().topLeft(), QPoint(1208, 106));
    ClickOn(AForm, "btnOK");
  }));
  const auto& Entries = ActiveSetting().ChatWindows->Entries();
  ASSERT_EQ(Entries.size(), 1u);
  ASSERT_TRUE(Entries[0].Row);
  EXPECT_EQ(Entries[0].Row->Name, "千店");
  EXPECT_EQ(Entries[0].Row->CaptionText, "客服工作台");

  // The saved row takes the console when it comes to the front, another tab not.
  TForegroundWindowParams Snapshot;
  // The snapshot is taken from the window handle, so the console need not be in front for this
  // check.
  Snapshot.Init_By(Console);
  const TChatAssistant* Matched = ChatAssistantList->GetMatchedAssistant(Snapshot);
  ASSERT_NE(Matched, nullptr);
  EXPECT_EQ(Matched->ClassName(), "TChatAssistant_UserRow（千店）");
  // Program and class are the same as the console's; only the title, which lacks "客服工作台", keeps
  // the row from matching.
  Snapshot.Init_By(AddConsole("新闻 - Chromium"));
  EXPECT_EQ(ChatAssistantList->GetMatchedAssistant(Snapshot), nullptr);
}

TEST_F(ChatWindowsPageTest, APickWithoutAClickProposesNothing) {
  EXPECT_FALSE(OnPage([&](TFormSetting* AForm) {
    ClickOn(AForm, "btnAddChatWindow");
    // Our own window stays in front for the whole countdown and does not count as a pick, so the
    // time runs out.
    Desktop.SetForeground(WidgetHandle(AForm));
    // 8 seconds leave room for the full 5 second countdown to end by itself.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Find<QPushButton>(AForm, "btnAddChatWindow")->isEnabled(); }, 8000));
    EXPECT_EQ(List(AForm)->topLevelItemCount(), 0);
    EXPECT_EQ(Find<QLabel>(AForm, "lblPickedWindow")->text(),
              QStringLiteral("没有点到别的程序的窗口。请再点一次“添加…”。"));
    ClickOn(AForm, "btnCancel");
  }));
}
