/*
 * Drives the panel's search with keys, mouse events and menu commands, and checks the result list,
 * the tree it hides and what reaches the chat window. SearchTest starts the program in SetUp, so
 * its tests begin with the tree showing. Typing fills the list, which is read back as pairs of
 * kind and identifier. What is sent is compared with the desktop actions that the same call on
 * CurrentChatAssistant produces, so DockToWeChat() has to come first. The case of a shortcut
 * already taken has its own fixture, because the desktop must be prepared before the start.
 */
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <set>

#include "GuiFixture.h"
#include "core/data/Unit_DataGlobals.h"
#include "core/data/Unit_Folder.h"
#include "core/data/Unit_Knowledge.h"
#include "core/data/Unit_Sys.h"
#include "core/detection/Unit_ChatAssistant.h"
#include "core/detection/Unit_DetectionGlobals.h"
#include "core/settings/Unit_SettingField.h"
#include "core/ui/Unit_KnowledgeCommands.h"
#include "gui/common/zHintPanel.h"
#include "gui/dialogs/DlgFolder_Unit.h"
#include "gui/dialogs/DlgPhrase_Unit.h"
#include "gui/knowledge/FrameKnowledge_Unit.h"
#include "gui/knowledge/Unit_QuickSendButton.h"
#include "gui/lists/DlgPublicLists_Unit.h"
#include "gui/lists/FramePhrases_Unit.h"
#include "gui/panel/FrameSearch_Unit.h"
#include "gui/panel/zBoardButtonGroup.h"
#include "support/DesktopFixture.h"

namespace {

class SearchTest : public TGuiFixture {
 protected:
  void SetUp() override {
    ASSERT_EQ(Start(), TStartUpResult::srRunning);
    Assistants.InitAssistantList();
  }
  // The global outlives the test while Assistants goes with the fixture, so it is cleared before
  // the next test can see it.
  void TearDown() override { CurrentChatAssistant = nullptr; }

  TFrameSearch* Search() const { return Find<TFrameSearch>(Panel(), "frmSearch"); }
  QLineEdit* Field() const { return Find<QLineEdit>(Search(), "edtSearch"); }
  QTreeWidget* List() const { return Find<QTreeWidget>(Search(), "lvSearch"); }
  // Takes the frame as a parameter for tests that hold on to one frame; Tree() asks for the active
  // one at each call and so follows a change of board.
  static QTreeWidget* TreeOf(const TFrameKnowledge* AFrame) { return Find<QTreeWidget>(AFrame, "tvMain"); }
  QTreeWidget* Tree() const { return TreeOf(Panel()->ActiveFrame()); }
  TQuickSendButton* SendButton() const { return Find<TQuickSendButton>(Search(), "btnSearchSend"); }

  void Type(const QString& AText) {
    // Clearing first makes the text a new query instead of an addition to the last one.
    Field()->clear();
    Field()->setFocus();
    // Keys for what a keyboard types; Chinese comes in as an input method commits it.
    bool Ascii = true;
    // One character outside ASCII sends the whole text through insert(). The full-width ｎｈ goes
    // that way too, although it reads like Latin letters.
    for (const QChar C : AText) Ascii = Ascii && C.unicode() < 0x80;
    if (Ascii)
      QTest::keyClicks(Field(), AText);
    else
      Field()->insert(AText);
  }
  void Key(Qt::Key AKey, Qt::KeyboardModifiers AModifiers = Qt::NoModifier) {
    // Arrow keys, Enter and Esc go to the field as well, never to the list, because that is where
    // a user's keys arrive while searching.
    QTest::keyClick(Field(), AKey, AModifiers);
  }

  // The rows shown: kind and identifier, in order.
  std::vector<std::pair<int, int>> Rows() const {
    std::vector<std::pair<int, int>> Result;
    // Column 0 carries the kind under Qt::UserRole and the identifier under the role after it.
    // Identifiers of different kinds can be equal, so both are needed to name a row.
    for (int I = 0; I < List()->topLevelItemCount(); ++I)
      Result.emplace_back(List()->topLevelItem(I)->data(0, Qt::UserRole).toInt(),
                          List()->topLevelItem(I)->data(0, Qt::UserRole + 1).toInt());
    return Result;
  }
  // Leaves out phrases from the lists and drops the order, for tests that ask only whether a reply
  // was found.
  std::set<int> KnowledgeIDs() const {
    std::set<int> IDs;
    for (const auto& [Kind, ID] : Rows())
      if (Kind == static_cast<int>(TSearchKind::skKnowledge)) IDs.insert(ID);
    return IDs;
  }
  // Gives -1 when no row is selected.
  int CurrentRow() const { return List()->indexOfTopLevelItem(List()->currentItem()); }
  // Walks the selection there with the arrow keys.
  void SelectRow(int ARow) {
    while (CurrentRow() < ARow) Key(Qt::Key_Down);
    while (CurrentRow() > ARow) Key(Qt::Key_Up);
  }
  int RowOfKnowledge(int AID) const {
    const auto All = Rows();
    for (std::size_t I = 0; I < All.size(); ++I)
      if (All[I] == std::pair<int, int>(static_cast<int>(TSearchKind::skKnowledge), AID)) return static_cast<int>(I);
    // Callers assert that the result is not negative before they walk to the row.
    return -1;
  }

  void DockToWeChat() { DockTo(WeChatChatWindow(), Assistants); }

  void Mouse(QEvent::Type AType, QTreeWidgetItem* ARow, Qt::MouseButton AButton, Qt::MouseButtons AButtons) {
    QWidget* View = List()->viewport();
    // An item view receives its mouse events at the viewport, and visualItemRect() answers in the
    // viewport's coordinates. The event therefore goes there and not to the list itself.
    const QPoint At = List()->visualItemRect(ARow).center();
    QMouseEvent Event(AType, At, View->mapToGlobal(At), AButton, AButtons, Qt::NoModifier);
    QApplication::sendEvent(View, &Event);
  }

  TChatAssistantList Assistants;
};

TEST_F(SearchTest, TheFieldSitsBelowTheBoardButtonsWithItsPlaceholderAndTheTreeShows) {
  ASSERT_NE(Find<QLineEdit>(Panel(), "edtSearch"), nullptr);
  ASSERT_NE(Find<QTreeWidget>(Panel(), "lvSearch"), nullptr);
  EXPECT_EQ(Field()->placeholderText(), QStringLiteral("搜索回复（拼音首字母也可以）"));
  const QWidget* Buttons = Find<TBoardButtonGroup>(Panel(), "ButtonGroup1");
  // Both positions are mapped to the panel, as they have different parents. The top of the field
  // may touch the lower edge of the buttons but not lie above it.
  EXPECT_GE(Field()->mapTo(Panel(), QPoint(0, 0)).y(), Buttons->mapTo(Panel(), QPoint(0, Buttons->height())).y());
  EXPECT_LT(Field()->mapTo(Panel(), QPoint(0, 0)).y(), Tree()->mapTo(Panel(), QPoint(0, 0)).y());
  EXPECT_FALSE(List()->isVisible());
  EXPECT_TRUE(Tree()->isVisible());
}

TEST_F(SearchTest, TypingFiltersEveryBoardByTextAndPinyin) {
  struct TCase {
    // Includes must be among the results and Excludes must not; other replies found are of no
    // concern. That keeps a case valid when a query happens to match more.
    const char* Query;
    std::set<int> Includes;
    std::set<int> Excludes;
  };
  const TCase Cases[] = {
      {"nh", {2}, {6}},                  // initials
      {"nihao", {2}, {6}},               // whole syllables
      {"kuaidi", {10}, {2, 6}},          // 快递
      {"kd", {10}, {2}},                 //
      {"xx", {6}, {2}},                  // 谢谢
      {"玩具飞机", {26, 27, 28}, {21}},  // another board, by text and folder name
      {"XUYAO", {7}, {8}},               // letter case ignored
      {"ｎｈ", {2}, {}},                 // full-width letters
      {"zzzzqqq", {}, {2, 6, 10}},       // nothing
  };
  for (const TCase& C : Cases) {
    // Names the query in a failure, since all cases share the same lines.
    SCOPED_TRACE(C.Query);
    Type(QString::fromUtf8(C.Query));
    EXPECT_TRUE(List()->isVisible());
    EXPECT_FALSE(Tree()->isVisible());
    const std::set<int> IDs = KnowledgeIDs();
    // An empty set checks nothing, so the last query rests on its Excludes alone.
    for (int ID : C.Includes) EXPECT_TRUE(IDs.contains(ID)) << ID;
    for (int ID : C.Excludes) EXPECT_FALSE(IDs.contains(ID)) << ID;
  }
  // The best match first; rows read as the tree's, board and folder beside.
  Type(QStringLiteral("nh"));
  ASSERT_FALSE(Rows().empty());
  EXPECT_EQ(Rows().front(), std::make_pair(static_cast<int>(TSearchKind::skKnowledge), 2));
  EXPECT_EQ(List()->topLevelItem(0)->text(0), QStringLiteral("你好"));
  EXPECT_EQ(List()->topLevelItem(0)->text(1), QStringLiteral("精品男装/常用回复"));
  // The first row is selected without any arrow key, so Enter has a reply to send at once.
  EXPECT_EQ(CurrentRow(), 0);
}

TEST_F(SearchTest, UpAndDownMoveWhileTheKeysStayInTheField) {
  Type(QStringLiteral("qin"));
  // Three rows at least, or the two steps down could not reach row 2.
  ASSERT_GE(List()->topLevelItemCount(), 3);
  EXPECT_EQ(CurrentRow(), 0);
  Key(Qt::Key_Down);
  Key(Qt::Key_Down);
  EXPECT_EQ(CurrentRow(), 2);
  Key(Qt::Key_Up);
  EXPECT_EQ(CurrentRow(), 1);
  // From row 1 the first Up reaches row 0 and the second must stay there: the selection stops at
  // the top instead of wrapping to the last row.
  Key(Qt::Key_Up);
  Key(Qt::Key_Up);
  EXPECT_EQ(CurrentRow(), 0);
  EXPECT_EQ(Field()->text(), QStringLiteral("qin"));
  // Focus can be judged only in an active window, so the check also passes when the desktop did
  // not activate the panel.
  EXPECT_TRUE(Field()->hasFocus() || QApplication::focusWidget() == Field() || !Panel()->isActiveWindow());
}

TEST_F(SearchTest, EnterSendsTheSelectedReplyAndThePlaceIsKept) {
  DockToWeChat();
  Type(QStringLiteral("kd"));
  // Several replies may match, so the row is looked up by identifier and not assumed to be the
  // first.
  const int Row = RowOfKnowledge(10);
  ASSERT_GE(Row, 0);
  for (int I = 0; I < Row; ++I) Key(Qt::Key_Down);
  ASSERT_EQ(CurrentRow(), Row);
  const std::string Phrase = KnowledgeList->Find_ByKnowledgeID(10)->Phrase;
  // Worked out by making the same call directly, so the test does not have to spell out the single
  // desktop actions.
  const auto Expected = ExpectedActions([&] { CurrentChatAssistant->SendTextAndImage(Phrase, ""); });
  // Without this, a send that does nothing on either side would count as equal.
  ASSERT_FALSE(Expected.empty());
  const auto Before = Rows();
  Key(Qt::Key_Return);
  EXPECT_EQ(Desktop.Actions(), Expected);
  EXPECT_EQ(Field()->text(), QStringLiteral("kd"));
  // Sending must neither clear the query nor rebuild the list in another order, so the next reply
  // can be sent from the same place.
  EXPECT_EQ(Rows(), Before);
  EXPECT_EQ(CurrentRow(), Row);
  EXPECT_TRUE(List()->isVisible());
}

TEST_F(SearchTest, ShiftEnterPastesWithoutTheSendKeyAndUndockedNothingHappens) {
  Type(QStringLiteral("xiexie"));
  ASSERT_EQ(Rows().front(), std::make_pair(static_cast<int>(TSearchKind::skKnowledge), 6));
  // No chat window is docked yet, so both forms of Enter must leave the desktop untouched.
  Key(Qt::Key_Return);
  Key(Qt::Key_Return, Qt::ShiftModifier);
  EXPECT_TRUE(Desktop.Actions().empty());

  DockToWeChat();
  const auto Pasted = ExpectedActions([] { CurrentChatAssistant->PasteTextAndImage("谢谢", ""); });
  const auto Sent = ExpectedActions([] { CurrentChatAssistant->SendTextAndImage("谢谢", ""); });
  // The two have to differ, or the comparison below could not tell a paste from a send.
  ASSERT_NE(Pasted, Sent);
  Key(Qt::Key_Return, Qt::ShiftModifier);
  EXPECT_EQ(Desktop.Actions(), Pasted);
}

TEST_F(SearchTest, TheSendButtonAndADoubleClickWorkAsInTheTree) {
  DockToWeChat();
  Type(QStringLiteral("nh"));
  QTreeWidgetItem* First = List()->topLevelItem(0);
  // The send button shows up on the row under the mouse, so the pointer has to move there first.
  Mouse(QEvent::MouseMove, First, Qt::NoButton, Qt::NoButton);
  ASSERT_TRUE(SendButton()->isVisibleTo(Search()));
  EXPECT_EQ(SendButton()->ButtonStyle(), TButtonStyle::bsPhrase);
  const auto Sent = ExpectedActions([] { CurrentChatAssistant->SendTextAndImage("你好", ""); });
  // As in the tree, the press gives the chat window its focus back.
  const TWnd Chat = Desktop.GetForegroundWindow();
  Desktop.SetForeground(Panel()->Handle());
  QTest::mousePress(SendButton()->Picture(), Qt::LeftButton);
  EXPECT_EQ(Desktop.Actions(), std::vector<std::string>{"activate $" + std::to_string(Chat)});
  // Removes the activation, so the actions of the release are compared alone.
  Desktop.ClearActions();
  // The reply goes out on release; the press only brought the chat window forward.
  QTest::mouseRelease(SendButton()->Picture(), Qt::LeftButton);
  EXPECT_EQ(Desktop.Actions(), Sent);

  const auto Pasted = ExpectedActions([] { CurrentChatAssistant->PasteTextAndImage("你好", ""); });
  // A double click pastes the text without sending it, unlike the button.
  Mouse(QEvent::MouseButtonDblClick, First, Qt::LeftButton, Qt::LeftButton);
  EXPECT_EQ(Desktop.Actions(), Pasted);
}

TEST_F(SearchTest, EscClearsTheFieldAndBringsTheTreeBackWithItsSelection) {
  QTreeWidgetItem* Thanks = Panel()->ActiveFrame()->FindNode_ByKnowledgeID(6);
  Tree()->setCurrentItem(Thanks);
  Type(QStringLiteral("nh"));
  ASSERT_TRUE(List()->isVisible());
  Key(Qt::Key_Escape);
  EXPECT_TRUE(Field()->text().isEmpty());
  EXPECT_FALSE(List()->isVisible());
  EXPECT_TRUE(Tree()->isVisible());
  // The same item is compared by pointer, so the tree must have been hidden and not built anew.
  EXPECT_EQ(Tree()->currentItem(), Thanks);
}

TEST_F(SearchTest, CtrlFInThePanelFocusesTheField) {
  Panel()->activateWindow();
  // Keyboard focus belongs to the active window, so the test waits for that before it looks at the
  // focus widget.
  ASSERT_TRUE(QTest::qWaitForWindowActive(Panel()));
  // The focus starts in the tree, so finding it in the field afterwards proves that the shortcut
  // moved it.
  Tree()->setFocus();
  QTest::keyClick(Tree(), Qt::Key_F, Qt::ControlModifier);
  EXPECT_EQ(QApplication::focusWidget(), Field());
}

// The query stays in the field while replies and folders are changed behind it. After each edit
// the list is read without typing again, so it must have been refreshed by the edit itself.
TEST_F(SearchTest, EditsInTheTreeShowUpAtOnce) {
  TFrameKnowledge* Frame = Panel()->ActiveFrame();
  Type(QStringLiteral("kd"));
  const std::set<int> Before = KnowledgeIDs();

  // Added through the panel's menu while the list shows.
  WhenDialogOpens([](QWidget* ADialog) {
    auto* Dialog = qobject_cast<TDlgPhrase*>(ADialog);
    ASSERT_NE(Dialog, nullptr);
    Find<QPlainTextEdit>(Dialog, "Memo1")->setPlainText(QStringLiteral("快递明天到"));
    ClickOn(Dialog, "btnOK");
  });
  // The selected folder decides where the new reply goes.
  TreeOf(Frame)->setCurrentItem(Frame->FindNode_ByFolderID(1));
  Choose(Panel(), "MenuAddPhrase");
  // A new reply is appended, so the last item is the one just added.
  const int NewID = KnowledgeList->Items().back()->KnowledgeID;
  ASSERT_NE(Frame->FindNode_ByKnowledgeID(NewID), nullptr);
  EXPECT_TRUE(KnowledgeIDs().contains(NewID));
  EXPECT_EQ(Field()->text(), QStringLiteral("kd"));

  // Changed: no longer found; deleted: gone.
  WhenDialogOpens([](QWidget* ADialog) {
    auto* Dialog = qobject_cast<TDlgPhrase*>(ADialog);
    ASSERT_NE(Dialog, nullptr);
    Find<QPlainTextEdit>(Dialog, "Memo1")->setPlainText(QStringLiteral("明天到"));
    ClickOn(Dialog, "btnOK");
  });
  // Called on the frame with its node, because the tree is hidden while the list shows.
  ASSERT_TRUE(Frame->Sub_Knowledge_ModifyPhrase(Frame->FindNode_ByKnowledgeID(NewID)));
  // The new text 明天到 no longer holds 快递, so the results for kd are back to those from before the
  // reply was added.
  EXPECT_EQ(KnowledgeIDs(), Before);
  ASSERT_TRUE(Frame->Sub_Knowledge_Delete(Frame->FindNode_ByKnowledgeID(10)));
  EXPECT_FALSE(KnowledgeIDs().contains(10));

  // A renamed folder is found by its new name, with its items.
  Type(QStringLiteral("kuaidiwenti"));
  // Nothing matches before the renaming, so what is found afterwards is due to the new folder
  // name.
  EXPECT_TRUE(KnowledgeIDs().empty());
  WhenDialogOpens([](QWidget* ADialog) {
    auto* Dialog = qobject_cast<TDlgFolder*>(ADialog);
    ASSERT_NE(Dialog, nullptr);
    Find<QLineEdit>(Dialog, "EditFolderName")->setText(QStringLiteral("快递问题"));
    ClickOn(Dialog, "btnOK");
  });
  ASSERT_TRUE(Frame->Sub_Folder_Modify(Frame->FindNode_ByFolderID(5)));
  // Reply 15 lies in folder 5 and is found through the name of its folder.
  EXPECT_TRUE(KnowledgeIDs().contains(15));
  EXPECT_EQ(List()->topLevelItem(0)->text(1), QStringLiteral("精品男装/快递问题"));

  // Moved to another board: the location follows.
  Tree()->setCurrentItem(Frame->FindNode_ByFolderID(5));
  // The tree is hidden behind the list: no menu can be opened on it.
  Frame->Sub_MoveOrCopyToOtherBoard(Find<QAction>(Frame, "ActionFolder_MoveToOtherBoard"), 2);
  // Still the same query: the rows stay, and only the board in the location changes.
  ASSERT_GT(List()->topLevelItemCount(), 0);
  EXPECT_EQ(List()->topLevelItem(0)->text(1), QStringLiteral("玩具批发/快递问题"));
}

TEST_F(SearchTest, AListSaveShowsUpAndItsPhrasesSendAsTheListDoes) {
  DockToWeChat();
  Type(QStringLiteral("huanying"));
  const auto Before = Rows();
  WhenDialogOpens([](QWidget* ADialog) {
    auto* Dialog = qobject_cast<TDlgQuickPhrases*>(ADialog);
    ASSERT_NE(Dialog, nullptr);
    // #13#10 is the list's way of writing a line break inside one phrase, so this text holds two
    // phrases. The second is sent below with a real line break.
    Find<TFramePhrases>(Dialog, "frmPhrases")->SetStringsText("好的\r\n欢迎光临#13#10本店\r\n");
    ClickOn(Dialog, "btnOK");
  });
  Choose(Panel(), "MenuQuickPhrases");
  const auto After = Rows();
  // Only one of the two saved phrases matches huanying, hence exactly one row more.
  ASSERT_EQ(After.size(), Before.size() + 1);
  int Row = -1;
  // The identifier 1 is the phrase's place in the list counted from 0: 好的 is 0 and 欢迎光临 is 1.
  for (std::size_t I = 0; I < After.size(); ++I)
    if (After[I] == std::make_pair(static_cast<int>(TSearchKind::skQuickPhrase), 1)) Row = static_cast<int>(I);
  ASSERT_GE(Row, 0);
  EXPECT_EQ(List()->topLevelItem(Row)->text(1), QStringLiteral("快捷短语"));
  SelectRow(Row);
  const auto Expected = ExpectedActions([] { CurrentChatAssistant->SendTextAndImage("欢迎光临\r\n本店", ""); });
  Key(Qt::Key_Return);
  EXPECT_EQ(Desktop.Actions(), Expected);

  // A public phrase saved elsewhere is taken at the next keystroke.
  Sys->PublicPhrasesText = "欢迎再来";
  // Saved past the dialog, so the search hears nothing of it; typing again is what makes it look.
  ASSERT_TRUE(Sys->SaveToDB_PublicPhrasesText());
  Type(QStringLiteral("huanying"));
  bool Found = false;
  for (const auto& R : Rows()) Found = Found || R.first == static_cast<int>(TSearchKind::skPublicPhrase);
  EXPECT_TRUE(Found);
}

TEST_F(SearchTest, TheDesktopWideShortcutBringsThePanelWithTheKeysInTheField) {
  EXPECT_EQ(Desktop.GlobalShortcut(), "Ctrl+Alt+F");
  EXPECT_TRUE(Panel()->SearchShortcutNotice().isEmpty());
  // Hidden first, so the shortcut has to show the panel as well as set the focus.
  Panel()->hide();
  ASSERT_TRUE(Desktop.PressGlobalShortcut());
  EXPECT_TRUE(Panel()->isVisible());
  ASSERT_TRUE(QTest::qWaitForWindowActive(Panel()));
  EXPECT_EQ(QApplication::focusWidget(), Field());

  // The settings' text is what is registered; one that names nothing is told.
  ActiveSetting().General->SearchShortcut = "Ctrl+Shift+K";
  // Registering again replaces the earlier shortcut; the desktop then reports only the new one.
  Panel()->RegisterSearchShortcut();
  EXPECT_EQ(Desktop.GlobalShortcut(), "Ctrl+Shift+K");
  // A single letter without a modifier is refused. The old shortcut is given up all the same, and
  // the notice names Ctrl+F as the way that remains.
  ActiveSetting().General->SearchShortcut = "K";
  Panel()->RegisterSearchShortcut();
  EXPECT_EQ(Desktop.GlobalShortcut(), "");
  EXPECT_EQ(Panel()->SearchShortcutNotice(), QStringLiteral("全局快捷键 K 无法识别，搜索框仍可用 Ctrl+F 打开。"));

  Exit();
  // The shortcut belongs to the desktop, so the program has to release it when it ends.
  EXPECT_EQ(Desktop.GlobalShortcut(), "");
}

TEST_F(SearchTest, WhileDockedTheShortcutShowsThePanelBesideTheChatWindowAndKeepsItUp) {
  DockToWeChat();
  Panel()->Hide();
  ASSERT_TRUE(Desktop.PressGlobalShortcut());
  EXPECT_TRUE(Panel()->isVisible());
  // Marked as shown by hand, the state that keeps the panel up beside the chat window.
  EXPECT_TRUE(Panel()->IsManualShown());
  // The panel's left edge lies where the area to the right of the chat window begins.
  EXPECT_EQ(Panel()->x(), CurrentChatAssistant->GetRightSideRect().Left);
}

class SearchShortcutTakenTest : public TGuiFixture {};

TEST_F(SearchShortcutTakenTest, AShortcutHeldByAnotherProgramIsToldOnce) {
  // Entered before Start(), because the program registers its shortcut while starting. SearchTest
  // would already have done so in SetUp.
  Desktop.ShortcutsTakenElsewhere.insert("Ctrl+Alt+F");
  ASSERT_EQ(Start(), TStartUpResult::srRunning);
  EXPECT_EQ(Desktop.GlobalShortcut(), "");
  const QString Told = QStringLiteral("全局快捷键 Ctrl+Alt+F 已被其他程序占用，搜索框仍可用 Ctrl+F 打开。");
  EXPECT_EQ(Panel()->SearchShortcutNotice(), Told);
  // QTRY_VERIFY would only return from the test; a wait that fails fails it.
  QLineEdit* Field = Find<QLineEdit>(Panel(), "edtSearch");
  ASSERT_TRUE(QTest::qWaitFor([&] { return THintPanel_UI::FindHintPanel(Field) != nullptr; }));
  // The hint at the field and the stored notice must carry the same text.
  EXPECT_EQ(THintPanel_UI::FindHintPanel(Field)->Text(), Told);
}

}  // namespace
