/*
 * Drives the started program's panel by mouse clicks, menu choices and dialog answers, then checks
 * the widgets, the global lists, the recorded message boxes and the database. A scripted desktop
 * takes the place of the real one, so a chat window exists only once a test adds it and runs the
 * detection timer's handler. Modal dialogs hold up the call that opens them, so a test registers
 * its answer first and triggers the dialog afterwards. Many expectations rest on the start data:
 * four boards with identifiers 1 to 4 in that order, the first named 精品男装.
 */
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTimer>

#include <QTreeWidget>
#include "GuiFixture.h"
#include "core/app/Unit_App.h"
#include "core/data/Unit_Board.h"
#include "core/data/Unit_DataGlobals.h"
#include "core/data/Unit_Folder.h"
#include "core/data/Unit_Sys.h"
#include "core/db/zAnyDB_Firedac_Firebird.h"
#include "core/detection/Unit_ChatAssistant.h"
#include "core/detection/Unit_DetectionGlobals.h"
#include "gui/dialogs/DlgBoard_Unit.h"
#include "gui/dialogs/DlgFolder_Unit.h"
#include "gui/common/zQtText.h"
#include "core/data/Unit_Knowledge.h"
#include "core/platform/zUserDialogs.h"
#include "gui/knowledge/FrameKnowledge_Unit.h"
#include "gui/panel/zBoardButtonGroup.h"
#include "core/settings/Unit_SettingField.h"

namespace {

// A WeChat chat window on the scripted desktop.
TWnd AddWeChatWindow(TScriptedDesktop& ADesktop, const TRect& ARect) {
  TScriptedWindow W;
  W.ClassName = "WeChatMainWndForPC";
  W.Text = "微信";
  W.NormalRect = ARect;
  return ADesktop.AddWindow(W);
}

class PanelTest : public TGuiFixture {
 protected:
  // A fatal failure here keeps the test body from running, so the tests use the panel and the
  // global lists without checking the start again.
  void SetUp() override { ASSERT_EQ(Start(), TStartUpResult::srRunning); }

  TBoardButtonGroup* BoardButtons() const { return Find<TBoardButtonGroup>(Panel(), "ButtonGroup1"); }
  QWidget* PanelWidget(const char* AName) const { return Find<QWidget>(Panel(), AName); }
  // The tree of a board, when it has been made.
  TFrameKnowledge* FrameOfBoard(std::int32_t ABoardID) const {
    // Hidden trees are found too, since they stay children of the panel; nullptr therefore means
    // that no tree was made for the board, not that another one is in front.
    for (TFrameKnowledge* Frame : Panel()->findChildren<TFrameKnowledge*>())
      if (Frame->BoardID() == ABoardID) return Frame;
    return nullptr;
  }

  std::vector<std::string> Captions() const {
    std::vector<std::string> Texts;
    for (const auto& Button : BoardButtons()->Buttons()) Texts.push_back(Button.Caption.toStdString());
    return Texts;
  }

  // The board dialog answered with a name, as the agent types it.
  // A right click on the board button at AIndex, then the menu's item.
  void BoardMenu(int AIndex, const char* AItem) {
    // AIndex is a position in the button row, not a board identifier: at the start position 0
    // holds board 1, but sorting the boards changes that.
    TBoardButtonGroup* Buttons = BoardButtons();
    QTest::mouseClick(Buttons, Qt::RightButton, {}, Buttons->ButtonRect(AIndex).center());
    ChooseInOpenMenu(QString::fromUtf8(AItem));
  }
  // The main menu's "增加版块"; the new board's identifier, 0 when none came.
  std::int32_t AddBoard() {
    // Comparing the counts tells a new board from a refused or failed one. The new board is taken
    // from the end of the list, so this relies on additions being appended. If the dialog is going
    // to open, its answer must be registered before this call.
    const auto Before = BoardList->Count();
    Choose(Panel(), "MenuBoardAdd");
    return BoardList->Count() > Before ? BoardList->Items().back()->BoardID : 0;
  }

  void AnswerBoardDialog(const QString& AName) {
    // This only registers the answer; nothing is typed until a later action opens the dialog. By
    // then this function has returned, so the name is captured by value.
    WhenDialogOpens([AName](QWidget* ADialog) {
      auto* Dialog = qobject_cast<TDlgBoard*>(ADialog);
      ASSERT_NE(Dialog, nullptr);
      auto* Name = Find<QLineEdit>(Dialog, "EditBoardName");
      // insert() adds text at the cursor, and the modify dialog opens with the present name, so
      // the old text has to go first.
      Name->clear();
      Name->insert(AName);
      ClickOn(Dialog, "btnOK");
    });
  }

  void Dock(const TRect& ARect) {
    const TWnd Chat = AddWeChatWindow(Desktop, ARect);
    // The window must be in the foreground before the handler runs, because detection looks at the
    // desktop as it is at that moment. Calling the handler directly spares the test from waiting
    // for the timer.
    Desktop.SetForeground(Chat);
    MainForm->tmrDetectChatWindowTimer();
  }
};

}  // namespace

TEST_F(PanelTest, DockingPlacesThePanelAtTheChatWindowsRightSideAndHidesItWhenAnotherWindowComesUp) {
  Dock({100, 80, 900, 700});
  ASSERT_NE(CurrentChatAssistant, nullptr);
  // The expected place comes from the assistant itself, so the test holds for whatever rectangle
  // the chat window has. The frame geometry is compared, which includes the window's border and
  // title.
  const TRect Side = CurrentChatAssistant->GetRightSideRect();
  EXPECT_TRUE(Panel()->isVisible());
  EXPECT_FALSE(Panel()->IsManualShown());
  EXPECT_EQ(Panel()->frameGeometry().topLeft(), QPoint(Side.Left, Side.Top));
  EXPECT_EQ(Panel()->frameGeometry().height(), Side.Height());

  TScriptedWindow Other;
  Other.ClassName = "Notepad";
  Other.NormalRect = {0, 0, 300, 300};
  // A window of a class that is no messenger comes to the front; the next detection must drop the
  // current assistant and hide the panel with it.
  Desktop.SetForeground(Desktop.AddWindow(Other));
  MainForm->tmrDetectChatWindowTimer();
  EXPECT_FALSE(Panel()->isVisible());
  EXPECT_EQ(CurrentChatAssistant, nullptr);
}

TEST_F(PanelTest, ClosingTheDockedPanelShrinksItThenHidesIt) {
  Dock({100, 80, 900, 700});
  // While docked, closing takes two steps: the first close leaves the panel visible in the state
  // rsMin with only the small 201 by 73 area, and the second one hides it.
  Panel()->close();
  EXPECT_TRUE(Panel()->isVisible());
  EXPECT_EQ(Panel()->AssistantWindowState(), TRightAssistantWindowState::rsMin);
  EXPECT_EQ(Panel()->width(), 201);
  EXPECT_EQ(PanelWidget("pnlMin")->size(), QSize(201, 73));
  EXPECT_TRUE(PanelWidget("pnlMin")->isVisible());
  Panel()->close();
  EXPECT_FALSE(Panel()->isVisible());

  // Restoring brings the full panel back beside the chat window.
  Panel()->show();
  ClickOn(Panel(), "btnToRight");
  EXPECT_EQ(Panel()->AssistantWindowState(), TRightAssistantWindowState::rsRight);
  EXPECT_EQ(Panel()->width(), Panel()->WidthOfDesigning());
  EXPECT_FALSE(PanelWidget("pnlMin")->isVisible());
}

TEST_F(PanelTest, TheTrayShowsTheWholePanelAtItsDesignSizeAfterTheSmallState) {
  Dock({100, 80, 900, 700});
  // The panel is left in the small state deliberately, so that the tray action itself has to
  // restore state, size and the frames area.
  Panel()->close();
  ASSERT_EQ(Panel()->AssistantWindowState(), TRightAssistantWindowState::rsMin);
  // The chat window goes away; the panel is hidden, then shown from the tray.
  TScriptedWindow Other;
  Other.ClassName = "Notepad";
  Other.NormalRect = {0, 0, 300, 300};
  Desktop.SetForeground(Desktop.AddWindow(Other));
  MainForm->tmrDetectChatWindowTimer();
  // Without a current assistant the tray action shows the panel free, so the design size applies
  // rather than the height of a chat window.
  ASSERT_EQ(CurrentChatAssistant, nullptr);
  Panel()->hide();
  MainForm->ActionSystem_ShowRightForm();
  EXPECT_TRUE(Panel()->isVisible());
  EXPECT_EQ(Panel()->size(), QSize(Panel()->WidthOfDesigning(), Panel()->HeightOfDesigning()));
  EXPECT_EQ(Panel()->AssistantWindowState(), TRightAssistantWindowState::rsRight);
  EXPECT_FALSE(PanelWidget("pnlMin")->isVisible());
  EXPECT_TRUE(PanelWidget("pnlFrames")->isVisible());
}

TEST_F(PanelTest, TheFreePanelHidesAtOnceOnClose) {
  // No chat window was docked in this test, so a single close is enough and there is no small
  // state in between.
  Panel()->close();
  EXPECT_FALSE(Panel()->isVisible());
  // The tray's left click shows it free again, and hides it the next time.
  MainForm->ActionSystem_ShowRightForm();
  EXPECT_TRUE(Panel()->isVisible());
  EXPECT_TRUE(Panel()->IsManualShown());
  // The same action works as a switch: on a visible free panel it hides it and also clears the
  // manual flag.
  MainForm->ActionSystem_ShowRightForm();
  EXPECT_FALSE(Panel()->isVisible());
  EXPECT_FALSE(Panel()->IsManualShown());
}

TEST_F(PanelTest, BoardButtonsShowTheNameCutToEightGbkBytes) {
  struct TCase {
    std::string Name;
    std::string Caption;
  };
  // In GBK a Chinese character takes two bytes and an ASCII letter one. Six characters are 12
  // bytes and keep four; "a一二三四" is 9 bytes, where the cut would split 四, so 1 + 6 = 7 bytes stay
  // and a space fills the eighth; "abcdefgh" fits exactly.
  for (const TCase& Case :
       {TCase{"一二三四五六", "一二三四"}, TCase{"a一二三四", "a一二三 "}, TCase{"abcdefgh", "abcdefgh"}}) {
    // Each round opens the dialog anew, so the answer is registered anew as well.
    AnswerBoardDialog(QString::fromStdString(Case.Name));
    BoardMenu(0, "popBoardModify");
    EXPECT_EQ(Captions()[0], Case.Caption) << Case.Name;
    // Only the caption is shortened; the board in the list keeps its full name.
    EXPECT_EQ(BoardList->Find_ByBoardID(Panel()->GetBoardID_ByButtonIndex(0))->BoardName, Case.Name);
  }
}

TEST_F(PanelTest, AddingABoardStoresItWithItsDemoFolderAndMakesItActive) {
  AnswerBoardDialog(QStringLiteral("新版块"));
  const std::int32_t BoardID = AddBoard();
  ASSERT_GT(BoardID, 0);
  EXPECT_EQ(Panel()->ActiveBoardID(), BoardID);
  EXPECT_EQ(Captions().back(), "新版块");
  // The new button stands last, so its index is the count less one, and it must be the highlighted
  // one.
  EXPECT_EQ(BoardButtons()->ItemIndex(), BoardButtons()->Count() - 1);
  ASSERT_EQ(FolderList->PickFolderList_ByBoardID(BoardID).size(), 1u);
  EXPECT_EQ(FolderList->PickFolderList_ByBoardID(BoardID)[0]->FolderName, "我的回复");
  // The tree must already show the demo folder as its single top node, without a further click or
  // reload.
  EXPECT_EQ(Find<QTreeWidget>(Panel()->ActiveFrame(), "tvMain")->topLevelItemCount(), 1);
}

TEST_F(PanelTest, TheEleventhBoardIsRefusedWithoutOpeningTheDialog) {
  // Starting from the present count fills up to the limit: with four boards, six more are added.
  for (auto I = BoardList->Count(); I < 10; ++I) {
    AnswerBoardDialog(QStringLiteral("版块%1").arg(static_cast<int>(I)));
    ASSERT_GT(AddBoard(), 0);
  }
  // The list is emptied so that the one box counted below can only come from the refused eleventh
  // board.
  Dialogs.Clear();
  // No dialog answer is registered here, because the limit must be checked before the dialog would
  // open.
  EXPECT_EQ(AddBoard(), 0);
  ASSERT_EQ(Dialogs.MessageBoxes().size(), 1u);
  EXPECT_EQ(Dialogs.MessageBoxes()[0].Text, "软件最多支持10个版块，不能再增加版块！");
  EXPECT_EQ(Dialogs.MessageBoxes()[0].Caption, "不能增加");
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  EXPECT_EQ(BoardButtons()->Count(), 10);
}

TEST_F(PanelTest, ABoardWithRepliesCannotBeDeleted) {
  BoardMenu(0, "popBoardDelete");
  ASSERT_EQ(Dialogs.MessageBoxes().size(), 1u);
  EXPECT_EQ(Dialogs.MessageBoxes()[0].Caption, "不允许删除");
  // rfind with position 0 tests for a prefix: it gives 0 only when the text begins so. The number
  // of replies that follows is left out of the comparison.
  EXPECT_EQ(Dialogs.MessageBoxes()[0].Text.rfind("版块<精品男装>里面还有", 0), 0u);
  EXPECT_NE(BoardList->Find_ByBoardID(1), nullptr);
}

TEST_F(PanelTest, DeletingAnEmptyFirstBoardActivatesTheNewFirstBoard) {
  // An empty board moved to the front and made active.
  auto Board = std::make_unique<TBoard>();
  Board->BoardName = "空版块";
  // The board is stored before the list takes it over. Its identifier is then read from what Add
  // returns, since the local pointer is empty after the move.
  ASSERT_TRUE(Board->DB_Insert());
  const std::int32_t EmptyID = BoardList->Add(std::move(Board))->BoardID;
  BoardButtons()->ClearButtons();
  // The new identifier stands before 1,2,3,4, so rebuilding the cleared buttons puts the empty
  // board at index 0, which both menu clicks below rely on.
  Sys->BoardSortText = std::to_string(EmptyID) + ",1,2,3,4";
  Panel()->Button_BuildAll();
  Panel()->SetActiveBoardID(EmptyID);

  // Answering No comes first and must leave the board in place, so that the same click can be
  // repeated with Yes.
  Dialogs.ScriptAnswer(MsgBoxResult::No);
  BoardMenu(0, "popBoardDelete");
  EXPECT_NE(BoardList->Find_ByBoardID(EmptyID), nullptr);

  Dialogs.ScriptAnswer(MsgBoxResult::Yes);
  BoardMenu(0, "popBoardDelete");
  EXPECT_EQ(Dialogs.MessageBoxes().back().Text, "真的要删除版块<空版块>吗？");
  EXPECT_EQ(BoardList->Find_ByBoardID(EmptyID), nullptr);
  // With the active board gone, the first remaining one takes over, in the active identifier, the
  // highlight and the captions alike.
  EXPECT_EQ(Panel()->ActiveBoardID(), 1);
  EXPECT_EQ(BoardButtons()->ItemIndex(), 0);
  EXPECT_EQ(Captions().front(), "精品男装");
}

TEST_F(PanelTest, AFailedDatabaseWriteChangesNothingAndTellsTheAgent) {
  // Closing the connection makes the following writes fail, while the boards already loaded stay
  // in memory for comparison.
  AnyDB->CloseConnection();
  AnswerBoardDialog(QStringLiteral("不会保存"));
  EXPECT_EQ(AddBoard(), 0);
  EXPECT_EQ(BoardButtons()->Count(), 4);
  EXPECT_EQ(BoardList->Count(), 4u);
  ASSERT_FALSE(Dialogs.MessageBoxes().empty());
  EXPECT_EQ(Dialogs.MessageBoxes().back().Text.rfind("版块没有保存到数据库。", 0), 0u);

  AnswerBoardDialog(QStringLiteral("新名字"));
  BoardMenu(0, "popBoardModify");
  // A failed rename must leave both the board in memory and its button with the old name, or they
  // would differ from the database.
  EXPECT_EQ(BoardList->Find_ByBoardID(1)->BoardName, "精品男装");
  EXPECT_EQ(Captions()[0], "精品男装");
}

TEST_F(PanelTest, DraggingTheActiveBoardKeepsItHighlightedAndModifyActsOnIt) {
  TBoardButtonGroup* Buttons = BoardButtons();
  // Moving the first button to position 3 shifts the other three one place left, so the order
  // 1,2,3,4 becomes 2,3,4,1. The active board 1 is then at index 3, and the highlight has to
  // follow it.
  QTest::mousePress(Buttons, Qt::LeftButton, {}, Buttons->ButtonRect(0).center());
  QTest::mouseMove(Buttons, Buttons->ButtonRect(3).center());
  QTest::mouseRelease(Buttons, Qt::LeftButton, {}, Buttons->ButtonRect(3).center());
  EXPECT_EQ(Captions(), (std::vector<std::string>{"玩具批发", "面膜代理", "Vantorm ", "精品男装"}));
  EXPECT_EQ(Buttons->ItemIndex(), 3);
  EXPECT_EQ(Sys->BoardSortText, "2,3,4,1");
  EXPECT_EQ(BoardList->Items().front()->BoardID, 2);

  AnswerBoardDialog(QStringLiteral("男装"));
  // The main menu acts on the active board. Had it kept the old index 0, board 2 would have been
  // renamed instead.
  Choose(Panel(), "MenuBoardModify");
  EXPECT_EQ(BoardList->Find_ByBoardID(1)->BoardName, "男装");
}

TEST_F(PanelTest, ClickingAButtonShowsThatBoardsTree) {
  TBoardButtonGroup* Buttons = BoardButtons();
  QTest::mouseClick(Buttons, Qt::LeftButton, {}, Buttons->ButtonRect(1).center());
  EXPECT_EQ(Panel()->ActiveBoardID(), 2);
  ASSERT_NE(Panel()->ActiveFrame(), nullptr);
  EXPECT_TRUE(Panel()->ActiveFrame()->isVisible());
  ASSERT_NE(FrameOfBoard(1), nullptr);
  EXPECT_FALSE(FrameOfBoard(1)->isVisible());
  // Trees are made when a board is first shown and kept afterwards: board 1 has a hidden one,
  // board 2 a visible one, boards 3 and 4 none yet.
  EXPECT_EQ(Panel()->findChildren<TFrameKnowledge*>().size(), 2);
}

TEST_F(PanelTest, AChosenBoardsTreeTakesTheKeys) {
  Panel()->activateWindow();
  // Qt reports no focus widget while none of the program's windows is active, so the test waits
  // for activation before it looks at the focus.
  ASSERT_TRUE(QTest::qWaitForWindowActive(Panel()));
  TBoardButtonGroup* Buttons = BoardButtons();
  QTest::mouseClick(Buttons, Qt::LeftButton, {}, Buttons->ButtonRect(1).center());
  ASSERT_EQ(Panel()->ActiveBoardID(), 2);
  EXPECT_EQ(QApplication::focusWidget(), Find<QTreeWidget>(Panel()->ActiveFrame(), "tvMain"));
}

TEST_F(PanelTest, TheModifyDialogOpensWithTheBoardsName) {
  QString Shown;
  // Capturing Shown by reference works because the dialog is answered within the BoardMenu call,
  // while the variable is still alive. Cancel must then leave the name as it was.
  WhenDialogOpens([&Shown](QWidget* ADialog) {
    Shown = Find<QLineEdit>(ADialog, "EditBoardName")->text();
    ClickOn(ADialog, "btnCancel");
  });
  BoardMenu(0, "popBoardModify");
  EXPECT_EQ(Shown, QStringLiteral("精品男装"));
  EXPECT_EQ(BoardList->Find_ByBoardID(1)->BoardName, "精品男装");
}

TEST_F(PanelTest, TheSettingsMenuSwitchesAMessengerOffInTheDatabaseAndForTheAdapters) {
  Choose(Panel(), "MenuUseAssistant4");
  EXPECT_FALSE(ActiveSetting().WeChat->IsUsed);
  // The same window docks the panel in other tests; here the switched-off messenger must not be
  // recognised.
  Dock({100, 80, 900, 700});
  EXPECT_EQ(CurrentChatAssistant, nullptr);
  // The program is ended before its database is read, so the rows show what was really stored and
  // not just the setting in memory.
  Exit();
  const auto Rows = RowsAfterExit("select SettingText from t_Sys");
  ASSERT_EQ(Rows.size(), 1u);
  EXPECT_NE(Rows[0].find("[WeChat]"), std::string::npos);
  EXPECT_NE(Rows[0].find("IsUsed=0"), std::string::npos);
}

TEST_F(PanelTest, DataMenuLocatesBacksUpAndExplains) {
  Choose(Panel(), "MenuLocateDataFile");
  EXPECT_EQ(Desktop.Actions().back(), "show file " + App->fdbFilePath);

  std::string Proposed;
  // This takes the place of asking the agent for a path: it notes the proposed one and returns
  // another, so the proposal and the file actually written can be checked apart.
  Panel()->AskBackupPath = [&](const std::string& AProposed) {
    Proposed = AProposed;
    return Options().BackupFolder + "nested/copy.fdb";
  };
  // No answers the question whether to look at the backup's location, which follows a successful
  // backup.
  Dialogs.ScriptAnswer(MsgBoxResult::No);
  Choose(Panel(), "MenuBackupDataFile");
  EXPECT_EQ(Proposed.rfind(Options().BackupFolder + "备份_", 0), 0u);
  ASSERT_FALSE(Dialogs.MessageBoxes().empty());
  EXPECT_EQ(Dialogs.MessageBoxes().back().Text,
            "成功备份到 " + Options().BackupFolder + "nested/copy.fdb\r\n\r\n立即查看备份位置吗？");

  Choose(Panel(), "MenuRestoreDataFile");
  EXPECT_EQ(Dialogs.MessageBoxes().back().Text.rfind("数据文件恢复步骤如下：", 0), 0u);
}

TEST_F(PanelTest, TheBottomPageAsksForAnUpdateOnce) {
  std::vector<bool> Requests;
  // Three pages lead to one request: the first address has no update action, the second asks with
  // FORCE, which arrives as true, and the third comes after that request and adds none.
  Panel()->OnPageRequestsUpdate = [&](bool AForce) { Requests.push_back(AForce); };
  Panel()->PageFinished(QStringLiteral("https://x.example/bottom.aspx"), QStringLiteral("<p>hi</p>"));
  Panel()->PageFinished(QStringLiteral("https://x.example/p?updateaction=FORCE"), QString());
  Panel()->PageFinished(QStringLiteral("https://x.example/p?UpdateAction=ask"), QString());
  EXPECT_EQ(Requests, std::vector<bool>{true});
}

TEST_F(PanelTest, TheDesktopShortcutIsMadeAndReportedAsItWent) {
  Choose(Panel(), "MenuCreateDesktopShortcut");
  EXPECT_EQ(Dialogs.MessageBoxes().back().Text, "桌面快捷方式创建成功！");
  bool Made = false;
  // The recorded actions are searched for the file name alone, so the folder it was put in does
  // not matter.
  for (const auto& Action : Desktop.Actions())
    Made = Made || Action.find("Vantorm客服聊天助手.desktop") != std::string::npos;
  EXPECT_TRUE(Made);

  Desktop.ShortcutsRefused = true;
  Choose(Panel(), "MenuCreateDesktopShortcut");
  EXPECT_EQ(Dialogs.MessageBoxes().back().Text, "桌面快捷方式创建失败！");
  // Flags can hold button bits beside the icon, so the value is masked before it is compared.
  EXPECT_EQ(Dialogs.MessageBoxes().back().Flags & MsgBoxFlag::IconStop, MsgBoxFlag::IconStop);
}

TEST_F(PanelTest, TheBoardButtonsMenuOffersTheAddItemsOfTheBoardMenu) {
  TBoardButtonGroup* Buttons = BoardButtons();
  QTest::mouseClick(Buttons, Qt::RightButton, {}, Buttons->ButtonRect(0).center());
  ASSERT_TRUE(MenuIsOpen());
  std::vector<std::string> Items;
  QMenu* Menu = Find<QMenu>(Panel(), "MenuForBoard");
  // Separators have no useful text and are written as "-", so the comparison also covers how the
  // items are grouped.
  for (QAction* Action : Menu->actions()) Items.push_back(Action->isSeparator() ? "-" : U(Action->text()));
  EXPECT_EQ(Items, (std::vector<std::string>{"增加版块", "修改版块", "删除版块", "-", "版块排序", "新建文件夹", "-",
                                             "添加回复(文字短语)", "添加回复(图片表情)", "添加文件"}));
  // The menu opened above is closed first, because BoardMenu opens it again with a right click of
  // its own.
  Menu->close();
  WhenDialogOpens([](QWidget* ADialog) {
    auto* Dialog = qobject_cast<TDlgFolder*>(ADialog);
    ASSERT_NE(Dialog, nullptr);
    Find<QLineEdit>(Dialog, "EditFolderName")->setText(QStringLiteral("从按钮菜单"));
    ClickOn(Dialog, "btnOK");
  });
  BoardMenu(1, "popFolderAdd");
  // Button 1 belongs to board 2, so the folder must be found there, and the active tree must
  // already hold its node.
  const TFolder* Folder = FolderList->Find_ByFolderName(2, "从按钮菜单");
  ASSERT_NE(Folder, nullptr);
  EXPECT_NE(Panel()->ActiveFrame()->FindNode_ByFolderID(Folder->FolderID), nullptr);
}

TEST_F(PanelTest, ABoardDeleteTheDatabaseRefusesKeepsTheBoardAndItsTree) {
  // An empty board, active.
  AnswerBoardDialog(QStringLiteral("空%d版块"));
  const std::int32_t EmptyID = AddBoard();
  ASSERT_GT(EmptyID, 0);
  // A new board comes with replies, and a board with replies is refused before the database is
  // reached; they are removed so that the delete gets that far.
  for (const TKnowledge* Item : KnowledgeList->PickKnowledgeList_ByBoardID(EmptyID)) {
    ASSERT_TRUE(Panel()->Commands().DeleteItem(0, Item->KnowledgeID));
  }
  // Only now is the connection closed, since adding the board and deleting its replies need a
  // working database.
  AnyDB->CloseConnection();
  Panel()->IsCtrlDown = [] { return true; };
  Choose(Panel(), "MenuBoardDelete");
  EXPECT_EQ(Dialogs.MessageBoxes().back().Text.rfind("版块没有从数据库中删除。", 0), 0u);
  ASSERT_NE(BoardList->Find_ByBoardID(EmptyID), nullptr);
  ASSERT_NE(Panel()->ActiveFrame(), nullptr);
  EXPECT_EQ(Panel()->ActiveBoardID(), EmptyID);
  // At 2 + 2 + 4 = 8 GBK bytes this name fits the button without being cut.
  EXPECT_EQ(Captions().back(), "空%d版块");
  // Ctrl held: no question was asked.
  for (const auto& Box : Dialogs.MessageBoxes()) EXPECT_NE(Box.Caption, "删除确认");
}

TEST_F(PanelTest, ABoardNameHoldingAPlaceholderIsToldAsItIs) {
  AnswerBoardDialog(QStringLiteral("满%d减"));
  // The rename puts "%d" into the name before the refusal message is built. The name must appear
  // there letter for letter and only the real number of replies be filled in, which would go wrong
  // if the name were read as part of a format.
  BoardMenu(0, "popBoardModify");
  BoardMenu(0, "popBoardDelete");
  EXPECT_EQ(Dialogs.MessageBoxes().back().Text,
            "版块<满%d减>里面还有" + std::to_string(KnowledgeList->GetCount_ByBoardID(1)) +
                "条回复短语，请先删除全部回复短语，再删除版块！");
}
