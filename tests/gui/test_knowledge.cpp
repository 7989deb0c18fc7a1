/*
 * Tests the reply tree of the panel from end to end: mouse, key and menu events go to the widgets,
 * and the outcome is read from the tree rows, the lists in memory, the database and the log of
 * desktop actions. The IDs in the tests belong to the data the program starts with. Sending needs
 * a docked chat window, and the expected log is made by running the assistant directly. Answers to
 * dialogs are registered before the click that opens them, because that click returns only after
 * the dialog has closed. Node pointers must be looked up again after a rebuild.
 */
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <filesystem>
#include <fstream>

#include "GuiFixture.h"
#include "core/app/Unit_App.h"
#include "core/data/Unit_Board.h"
#include "core/data/Unit_DataGlobals.h"
#include "core/data/Unit_Folder.h"
#include "core/data/Unit_Knowledge.h"
#include "core/data/Unit_Sys.h"
#include "core/db/zAnyDB.h"
#include "core/db/zAnyDataSet.h"
#include "core/detection/Unit_ChatAssistant.h"
#include "core/detection/Unit_DetectionGlobals.h"
#include "core/ui/Unit_KnowledgeCommands.h"
#include "core/util/xStr.h"
#include "gui/common/Unit_Procedure_UI.h"
#include "gui/common/zHintPanel.h"
#include "gui/dialogs/DlgFolder_Unit.h"
#include "gui/dialogs/DlgPhrase_Unit.h"
#include "gui/dialogs/DlgRenameImageFile_Unit.h"
#include "gui/knowledge/FrameKnowledge_Unit.h"
#include "gui/knowledge/Unit_QuickSendButton.h"
#include "support/DesktopFixture.h"

namespace {

using TContent = TKnowledgeCommands::TContent;

class KnowledgeTreeTest : public TGuiFixture {
 protected:
  void SetUp() override {
    ASSERT_EQ(Start(), TStartUpResult::srRunning);
    Assistants.InitAssistantList();
  }
  // The current assistant is global and outlives the test: left set, the next test would start as
  // if docked, while Assistants is destroyed with this fixture.
  void TearDown() override { CurrentChatAssistant = nullptr; }

  // Asked anew at each call, because some commands make another board active. A test that still
  // needs the earlier frame has to keep its own pointer to it.
  TFrameKnowledge* Frame() const { return Panel()->ActiveFrame(); }
  // Takes the frame as an argument, so that the tree of a board that is no longer active can be
  // read too.
  static QTreeWidget* TreeOf(const TFrameKnowledge* AFrame) { return Find<QTreeWidget>(AFrame, "tvMain"); }
  QTreeWidget* Tree() const { return TreeOf(Frame()); }
  // The green button that floats over the row under the mouse.
  TQuickSendButton* SendButton() const { return Find<TQuickSendButton>(Frame(), "FButtonSend"); }
  QMenu* FrameMenu(const char* AName) const { return Find<QMenu>(Frame(), AName); }
  QAction* FrameAction(const char* AName) const { return Find<QAction>(Frame(), AName); }

  // The splitter row is included, so the list for a complete folder ends with an empty string.
  std::vector<std::string> Texts(const QTreeWidgetItem* AFolder) const {
    std::vector<std::string> Result;
    for (int I = 0; I < AFolder->childCount(); ++I) Result.push_back(AFolder->child(I)->text(0).toStdString());
    return Result;
  }
  std::vector<std::string> FolderTexts() const {
    std::vector<std::string> Result;
    for (int I = 0; I < Tree()->topLevelItemCount(); ++I)
      Result.push_back(Tree()->topLevelItem(I)->text(0).toStdString());
    return Result;
  }

  // One value of the live database (every write is committed at once, so
  // what is read here is what a killed program leaves behind).
  std::string Stored(const std::string& ASQL) const {
    const auto Set = ActiveAnyDB()->DoSelect_DataSet(ASQL);
    Set->First();
    return Set->Active() && !Set->Eof() ? TxStr::Trim(Set->Fields(0).AsString()) : "<none>";
  }

  std::string MakeFile(const std::string& AName, std::uintmax_t ASize = 10) {
    const std::string Path = ProgramFolder.FilePath(AName);
    std::ofstream(Path, std::ios::binary) << "x";
    // The size is set without writing the content, which keeps even the files of 20 million bytes
    // cheap to make.
    std::filesystem::resize_file(Path, ASize);
    return Path;
  }

  // Stores the item through the commands, without a dialog. Texts longer than the dialog would
  // allow can be given this way.
  std::int32_t AddItem(std::int32_t AFolderID, const TContent& AContent) {
    const std::int32_t ID = Panel()->Commands().AddItem(0, AFolderID, AContent);
    EXPECT_GT(ID, 0);
    return ID;
  }

  // Rows are made anew here, so a node pointer taken before the call must not be used after it.
  void Rebuild() {
    Frame()->ClearNodes();
    Frame()->BuildNodes_All();
  }

  void DockToWeChat() { DockTo(WeChatChatWindow(), Assistants); }
  void DockToQQ() {
    TScriptedWindow W;
    W.ClassName = "TXGuiFoundation";
    W.Text = "客户甲";
    W.Style = MessengerStyle::QQ;
    W.StyleEx = MessengerStyle::QQEx;
    W.NormalRect = {100, 80, 900, 700};
    DockTo(W, Assistants);
  }

  // The event is sent straight to the viewport and has been handled when the call returns; the
  // real pointer plays no part. AButton is the button that changed, AButtons those held
  // afterwards: a press names its button in both, a move has no AButton, and a release leaves its
  // button out of AButtons.
  void Mouse(QEvent::Type AType, QTreeWidgetItem* ANode, Qt::MouseButton AButton, Qt::MouseButtons AButtons,
             QPoint AOffset = {}) {
    QWidget* View = Tree()->viewport();
    // A row inside a collapsed folder has no rectangle, so its folder must be open for the event
    // to reach it.
    const QPoint At = Tree()->visualItemRect(ANode).center() + AOffset;
    QMouseEvent Event(AType, At, View->mapToGlobal(At), AButton, AButtons, Qt::NoModifier);
    QApplication::sendEvent(View, &Event);
  }
  // The pointer over the row, then a click on the green button there.
  void ClickSendButton(QTreeWidgetItem* ANode) {
    // The move must come first: it is what brings the button to this row. Without it the button
    // would be hidden or still belong to another row.
    Mouse(QEvent::MouseMove, ANode, Qt::NoButton, Qt::NoButton);
    ASSERT_TRUE(SendButton()->isVisibleTo(Frame()));
    QTest::mouseClick(SendButton()->Picture(), Qt::LeftButton);
  }
  // A right click on the row (below the last row for none); the menu that opened.
  QMenu* RightClick(QTreeWidgetItem* ANode) {
    QWidget* View = Tree()->viewport();
    // A tree just shown lays its rows out on the next pass of the loop.
    QApplication::processEvents();
    // A row scrolled out of view has no point inside the viewport that could be clicked.
    if (ANode != nullptr) Tree()->scrollToItem(ANode);
    // The point for "no row" lies two pixels above the lower edge, which works only while the rows
    // leave that part free. The itemAt check below catches a tree that is too full.
    const QPoint At = ANode != nullptr ? Tree()->visualItemRect(ANode).center() : QPoint(20, View->height() - 2);
    EXPECT_EQ(Tree()->itemAt(At), ANode) << "the row is not where it shows";
    // A click needs both halves: the press lists the right button as held, the release no longer
    // does.
    for (const QEvent::Type Type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
      QMouseEvent Event(Type, At, View->mapToGlobal(At), Qt::RightButton,
                        Type == QEvent::MouseButtonPress ? Qt::RightButton : Qt::NoButton, Qt::NoModifier);
      QApplication::sendEvent(View, &Event);
    }
    // The menu is still open on return, or the result is null if none came up. The caller has to
    // choose an item or close it before the next step.
    return qobject_cast<QMenu*>(QApplication::activePopupWidget());
  }
  // The row's menu, then its item.
  void RowMenu(QTreeWidgetItem* ANode, const char* AItem) {
    // A failed ASSERT leaves just this helper; the calling test goes on.
    ASSERT_NE(RightClick(ANode), nullptr);
    // AItem is the name of an action, or a path such as "SubMenuKnowledgeMove/玩具批发" for an entry
    // of a submenu.
    ChooseInOpenMenu(QString::fromUtf8(AItem));
  }
  // A left click on the row: it becomes the selected one.
  void Select(QTreeWidgetItem* ANode) {
    // Sent as mouse events and not through setCurrentItem, so that the frame's own handling of
    // clicks takes part.
    Mouse(QEvent::MouseButtonPress, ANode, Qt::LeftButton, Qt::LeftButton);
    Mouse(QEvent::MouseButtonRelease, ANode, Qt::LeftButton, Qt::NoButton);
  }
  // The toolbar's add button, then its menu's item.
  void ToolbarAdd(const char* AItem) {
    ClickOn(Frame(), "btnAdd");
    ChooseInOpenMenu(QString::fromUtf8(AItem));
  }
  void CloseMenu() {
    if (QWidget* Menu = QApplication::activePopupWidget()) Menu->close();
  }

  // The first move stays near the row, 6 pixels down with the button held, so that the pointer has
  // left the press point and the drag can begin. The second goes to the target, and the release
  // there is the drop.
  void Drag(QTreeWidgetItem* AFrom, QTreeWidgetItem* ATo) {
    Mouse(QEvent::MouseButtonPress, AFrom, Qt::LeftButton, Qt::LeftButton);
    Mouse(QEvent::MouseMove, AFrom, Qt::NoButton, Qt::LeftButton, {0, 6});
    Mouse(QEvent::MouseMove, ATo, Qt::NoButton, Qt::LeftButton);
    Mouse(QEvent::MouseButtonRelease, ATo, Qt::LeftButton, Qt::NoButton);
  }

  std::string HintText() const {
    // Notices vanish after a time, so this has to be read soon after the action. No notice gives
    // an empty string.
    THintPanel* Hint = THintPanel_UI::FindHintPanel(Tree());
    return Hint != nullptr ? Hint->Text().toStdString() : "";
  }

  void AnswerFolderDialog(const QString& AName) {
    // AName is captured by value, because the lambda runs after this function has returned.
    WhenDialogOpens([AName](QWidget* ADialog) {
      auto* Dialog = qobject_cast<TDlgFolder*>(ADialog);
      ASSERT_NE(Dialog, nullptr);
      Find<QLineEdit>(Dialog, "EditFolderName")->setText(AName);
      ClickOn(Dialog, "btnOK");
    });
  }
  void AnswerPhraseDialog(const QString& AText) {
    WhenDialogOpens([AText](QWidget* ADialog) {
      auto* Dialog = qobject_cast<TDlgPhrase*>(ADialog);
      ASSERT_NE(Dialog, nullptr);
      Find<QPlainTextEdit>(Dialog, "Memo1")->setPlainText(AText);
      ClickOn(Dialog, "btnOK");
    });
  }

  TChatAssistantList Assistants;
};

// ----------------------------------------------------------------- display

TEST_F(KnowledgeTreeTest, TheBoardIsBuiltInItsOrderWithCountsAndOneSplitterUnderEachFolder) {
  // The number in brackets counts replies and leaves the splitter out: "(10)" belongs to a folder
  // with 11 child rows.
  EXPECT_EQ(FolderTexts(), (std::vector<std::string>{"常用回复 (10)", "男士短袖 (4)", "男士西服 (2)"}));
  for (int I = 0; I < Tree()->topLevelItemCount(); ++I) {
    QTreeWidgetItem* Folder = Tree()->topLevelItem(I);
    EXPECT_TRUE(Folder->isExpanded());
    EXPECT_EQ(TFrameKnowledge::NodeImageIndex(Folder), KnowledgeImage::FolderOpen);
    ASSERT_GT(Folder->childCount(), 0);
    EXPECT_EQ(NodeKind(Folder->child(Folder->childCount() - 1)), TNodeKind::nkSplitter);
    // J + 1 leaves out the last row, the splitter, which has been checked just above.
    for (int J = 0; J + 1 < Folder->childCount(); ++J) EXPECT_EQ(NodeKind(Folder->child(J)), TNodeKind::nkKnowledge);
  }
  // The second text is taken from the tree itself, so this compares the first row, the empty
  // splitter text and the number of rows.
  EXPECT_EQ(Texts(Tree()->topLevelItem(2)),
            (std::vector<std::string>{"亲，这款西服很适合20来岁的人穿的", Texts(Tree()->topLevelItem(2))[1], ""}));
  EXPECT_EQ(Frame()->MakeSortText_Folders(), "1,5,9");
  // The replies are listed from top to bottom through the folders: ten of folder 1 (2 to 14), four
  // of folder 5 (15 to 18) and two of folder 9 (19 and 20).
  EXPECT_EQ(Frame()->MakeSortText_Knowledges(), "2,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20");
  EXPECT_EQ(Tree()->currentItem(), Tree()->topLevelItem(0));
}

TEST_F(KnowledgeTreeTest, RowsFollowTheDisplayRulesOnRealFiles) {
  const std::int32_t Folder = Panel()->Commands().AddFolder(0, 1, "规则");
  const std::string Picture = MakeFile("a.png");
  const std::string Doc = MakeFile("报价单.xls");
  const std::string Ascii40 = "0123456789012345678901234567890123456789";
  struct TCase {
    TContent Content;
    std::string Text;
    bool FileIcon;
  };
  // A long phrase is cut so that the row comes to 38 characters: 35 + "..." alone, or 28 + "..." +
  // "[a.png]", which has 7. A line break turns into one blank. A picture that is missing is not
  // named, while a missing attachment gets a text of its own.
  const std::vector<TCase> Cases = {
      {{TKnowledgeContentType::ctPhrase, Ascii40, "", ""}, Ascii40.substr(0, 35) + "...", false},
      {{TKnowledgeContentType::ctPhrase, Ascii40, Picture, ""}, Ascii40.substr(0, 28) + "...[a.png]", true},
      {{TKnowledgeContentType::ctPhrase, "第一行\r\n第二行", "", ""}, "第一行 第二行", false},
      {{TKnowledgeContentType::ctPhrase, "图", ProgramFolder.FilePath("gone.png"), ""}, "图", false},
      {{TKnowledgeContentType::ctAttachment, "", "", Doc}, "报价单.xls", true},
      {{TKnowledgeContentType::ctAttachment, "", "", ProgramFolder.FilePath("gone.xls")}, "[无效文件]", false},
  };
  for (const TCase& C : Cases) AddItem(Folder, C.Content);
  Rebuild();
  QTreeWidgetItem* Node = Frame()->FindNode_ByFolderID(Folder);
  ASSERT_NE(Node, nullptr);
  EXPECT_EQ(Node->text(0).toStdString(), "规则 (6)");
  ASSERT_EQ(Node->childCount(), 7);
  for (std::size_t I = 0; I < Cases.size(); ++I) {
    QTreeWidgetItem* Row = Node->child(static_cast<int>(I));
    EXPECT_EQ(Row->text(0).toStdString(), Cases[I].Text) << I;
    const int Image = TFrameKnowledge::NodeImageIndex(Row);
    // Icons read from files get indexes above the fixed phrase icon, so a greater index is enough
    // to recognise one.
    if (Cases[I].FileIcon)
      EXPECT_GT(Image, KnowledgeImage::Phrase) << I;
    else
      EXPECT_EQ(Image, KnowledgeImage::Phrase) << I;
  }
  // One icon per distinct path, whatever the letter case.
  EXPECT_EQ(Frame()->FileIcons().GetImageIndex_ByFilePath(TxStr::UpperCaseAscii(Picture)),
            TFrameKnowledge::NodeImageIndex(Node->child(1)));
}

TEST_F(KnowledgeTreeTest, AnEmptyFolderShowsZeroAndOneSplitter) {
  AnswerFolderDialog(QStringLiteral("新文件夹"));
  ToolbarAdd("ActionFolder_Add");
  // A new folder goes to the end of the board, so the last top-level row is the one just added.
  QTreeWidgetItem* Node = Tree()->topLevelItem(Tree()->topLevelItemCount() - 1);
  EXPECT_EQ(Node->text(0).toStdString(), "新文件夹 (0)");
  ASSERT_EQ(Node->childCount(), 1);
  EXPECT_EQ(NodeKind(Node->child(0)), TNodeKind::nkSplitter);
  EXPECT_EQ(Tree()->currentItem(), Node);
  EXPECT_EQ(Stored("select FolderName from t_Folder where FolderID = " + std::to_string(FolderFace(Node)->FFolderID)),
            "新文件夹");
}

TEST_F(KnowledgeTreeTest, FoldersCollapseOnlyThroughTheToggle) {
  QTreeWidgetItem* First = Tree()->topLevelItem(0);
  // A click on an open folder selects it and leaves it open.
  Mouse(QEvent::MouseButtonPress, First, Qt::LeftButton, Qt::LeftButton);
  Mouse(QEvent::MouseButtonRelease, First, Qt::LeftButton, Qt::NoButton);
  EXPECT_TRUE(First->isExpanded());
  First->setExpanded(false);  // refused outside the toggle
  EXPECT_TRUE(First->isExpanded());

  ClickOn(Frame(), "btnCollopseOrExpand");
  for (int I = 0; I < Tree()->topLevelItemCount(); ++I) {
    EXPECT_FALSE(Tree()->topLevelItem(I)->isExpanded());
    EXPECT_EQ(TFrameKnowledge::NodeImageIndex(Tree()->topLevelItem(I)), KnowledgeImage::FolderClosed);
  }
  // In a collapsed tree the press alone opens the folder; no release is needed.
  Mouse(QEvent::MouseButtonPress, First, Qt::LeftButton, Qt::LeftButton);
  EXPECT_TRUE(First->isExpanded());
  EXPECT_EQ(TFrameKnowledge::NodeImageIndex(First), KnowledgeImage::FolderOpen);
  // This starts from a mixed state, one folder open and two closed, and after two clicks they must
  // all be open.
  ClickOn(Frame(), "btnCollopseOrExpand");
  ClickOn(Frame(), "btnCollopseOrExpand");
  for (int I = 0; I < Tree()->topLevelItemCount(); ++I) EXPECT_TRUE(Tree()->topLevelItem(I)->isExpanded());
}

// ----------------------------------------------------------------- sending

TEST_F(KnowledgeTreeTest, TheSendButtonFollowsTheMouseAndSendsThePhraseWithItsSendKey) {
  DockToWeChat();
  QTreeWidgetItem* Phrase = Frame()->FindNode_ByKnowledgeID(2);
  Mouse(QEvent::MouseMove, Phrase, Qt::NoButton, Qt::NoButton);
  ASSERT_TRUE(SendButton()->isVisibleTo(Frame()));
  EXPECT_EQ(SendButton()->ButtonStyle(), TButtonStyle::bsPhrase);
  // The button's y is relative to the frame and the row's to the viewport, so the row has to be
  // mapped before the two can be compared.
  EXPECT_EQ(SendButton()->y(), Tree()->viewport()->mapTo(Frame(), Tree()->visualItemRect(Phrase).topLeft()).y());

  // Runs the assistant directly and takes the desktop actions this causes; the click on the button
  // has to produce the same list.
  const auto Expected = ExpectedActions([] { CurrentChatAssistant->SendTextAndImage("你好", ""); });
  // An empty list would also match a button that does nothing, so that case is ruled out first.
  ASSERT_FALSE(Expected.empty());
  // The press gives the panel the focus; the chat window gets it back at
  // once, so the send after the release does not wait for it.
  const TWnd Chat = Desktop.GetForegroundWindow();
  // A synthetic press does not move the focus, so the test itself makes the panel the foreground
  // window.
  Desktop.SetForeground(Panel()->Handle());
  // Held down, the picture sits one pixel down and right.
  QTest::mousePress(SendButton()->Picture(), Qt::LeftButton);
  EXPECT_TRUE(SendButton()->IsDown());
  EXPECT_EQ(SendButton()->Picture()->pos(), QPoint(1, 1));
  EXPECT_EQ(Desktop.Actions(), std::vector<std::string>{"activate $" + std::to_string(Chat)});
  EXPECT_EQ(Desktop.GetForegroundWindow(), Chat);
  // Drops the activation caused by the press, so that the comparison after the release covers the
  // send alone.
  Desktop.ClearActions();
  QTest::mouseRelease(SendButton()->Picture(), Qt::LeftButton);
  EXPECT_FALSE(SendButton()->IsDown());
  EXPECT_EQ(SendButton()->Picture()->pos(), QPoint(0, 0));
  EXPECT_EQ(Desktop.Actions(), Expected);

  // The splitter and folders carry no button; the wheel hides it.
  Mouse(QEvent::MouseMove, Tree()->topLevelItem(0), Qt::NoButton, Qt::NoButton);
  EXPECT_FALSE(SendButton()->isVisibleTo(Frame()));
  Mouse(QEvent::MouseMove, Phrase, Qt::NoButton, Qt::NoButton);
  // The wheel moves the rows under a pointer that stands still, so a button left visible would
  // float over a different row.
  QWheelEvent Wheel(QPointF(10, 10), Tree()->viewport()->mapToGlobal(QPoint(10, 10)), {}, {0, -120}, Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(Tree()->viewport(), &Wheel);
  EXPECT_FALSE(SendButton()->isVisibleTo(Frame()));
}

TEST_F(KnowledgeTreeTest, OnlyTheLeftButtonSendsFromTheSendButtonARightClickOpensTheRowsMenu) {
  DockToWeChat();
  QTreeWidgetItem* Phrase = Frame()->FindNode_ByKnowledgeID(2);
  // The pointer is moved over the row again in each round, so that the button is visible whatever
  // the click before has opened.
  for (const Qt::MouseButton Button : {Qt::RightButton, Qt::MiddleButton}) {
    Mouse(QEvent::MouseMove, Phrase, Qt::NoButton, Qt::NoButton);
    ASSERT_TRUE(SendButton()->isVisibleTo(Frame()));
    QTest::mouseClick(SendButton()->Picture(), Button);
    EXPECT_TRUE(Desktop.Actions().empty()) << Button;
  }
  Mouse(QEvent::MouseMove, Phrase, Qt::NoButton, Qt::NoButton);
  // The button covers a part of the row, so a right click on it has to act like one on the row:
  // the row becomes current and its menu opens.
  QTest::mouseClick(SendButton()->Picture(), Qt::RightButton);
  EXPECT_TRUE(FrameMenu("PopupMenuKnowledge")->isVisible());
  EXPECT_EQ(Tree()->currentItem(), Phrase);
  FrameMenu("PopupMenuKnowledge")->close();
  EXPECT_TRUE(Desktop.Actions().empty());
}

TEST_F(KnowledgeTreeTest, DoubleClickPastesWithoutSendingAndNothingHappensUndocked) {
  QTreeWidgetItem* Phrase = Frame()->FindNode_ByKnowledgeID(6);
  // Nothing is docked yet, so there is no window that could take the text, and both ways of
  // sending must leave the log empty.
  Tree()->setCurrentItem(Phrase);
  Mouse(QEvent::MouseButtonDblClick, Phrase, Qt::LeftButton, Qt::LeftButton);
  ClickSendButton(Phrase);
  EXPECT_TRUE(Desktop.Actions().empty());

  DockToWeChat();
  // The paste is expected here and not the send: the text goes to the chat window, but the key
  // that sends it is not pressed.
  const auto Expected = ExpectedActions([] { CurrentChatAssistant->PasteTextAndImage("谢谢", ""); });
  Mouse(QEvent::MouseButtonDblClick, Phrase, Qt::LeftButton, Qt::LeftButton);
  EXPECT_EQ(Desktop.Actions(), Expected);
}

TEST_F(KnowledgeTreeTest, WeChatTakesFilesUpToTwentyMillionBytesAndQQAnySize) {
  // 20,000,000 bytes is the largest size that passes for WeChat; the second file is one byte above
  // it.
  const std::string Fits = MakeFile("fits.bin", 20000000);
  const std::string Large = MakeFile("large.bin", 20000001);
  const std::int32_t FitsID = AddItem(1, {TKnowledgeContentType::ctAttachment, "", "", Fits});
  const std::int32_t LargeID = AddItem(1, {TKnowledgeContentType::ctAttachment, "", "", Large});
  Rebuild();
  DockToWeChat();

  ClickSendButton(Frame()->FindNode_ByKnowledgeID(LargeID));
  EXPECT_EQ(HintText(), "微信传文件必须小于20M！");
  EXPECT_TRUE(Desktop.Actions().empty());

  const auto Expected = ExpectedActions([&] { CurrentChatAssistant->SendFile(Fits); });
  ClickSendButton(Frame()->FindNode_ByKnowledgeID(FitsID));
  EXPECT_EQ(Desktop.Actions(), Expected);

  DockToQQ();
  const auto ExpectedQQ = ExpectedActions([&] { CurrentChatAssistant->SendFile(Large); });
  // The limit belongs to the WeChat assistant and not to the item: the file refused above goes
  // through once QQ is docked.
  ClickSendButton(Frame()->FindNode_ByKnowledgeID(LargeID));
  EXPECT_EQ(Desktop.Actions(), ExpectedQQ);
  // Makes sure that the expected list really contains the file, since two lists that both lacked
  // it would be equal as well.
  EXPECT_NE(std::find(ExpectedQQ.begin(), ExpectedQQ.end(), "paste files:" + Large), ExpectedQQ.end());
}

TEST_F(KnowledgeTreeTest, AMissingFileShowsInvalidAndSendsNothing) {
  const std::string Path = MakeFile("gone.doc");
  const std::int32_t ID = AddItem(1, {TKnowledgeContentType::ctAttachment, "", "", Path});
  // The item is added while the file exists and the file is removed afterwards, so the rebuild
  // meets a path that has gone dead.
  std::filesystem::remove(Path);
  Rebuild();
  DockToWeChat();
  QTreeWidgetItem* Node = Frame()->FindNode_ByKnowledgeID(ID);
  EXPECT_EQ(Node->text(0).toStdString(), "[无效文件]");
  // An invalid row still gets its send button; the refusal comes with the click.
  ClickSendButton(Node);
  Mouse(QEvent::MouseButtonDblClick, Node, Qt::LeftButton, Qt::LeftButton);
  EXPECT_TRUE(Desktop.Actions().empty());
  // From the public file list the path is checked once more, and told.
  Sys->PublicAttachmentsText = Path;
  ClickOn(Frame(), "btnPublicAttachments");
  ASSERT_TRUE(MenuIsOpen());
  // The list holds a single path, so the first action of the menu is the one for the missing file.
  ChooseInOpenMenu(FrameMenu("PopupMenuPublicAttachments")->actions().front()->text());
  EXPECT_TRUE(Desktop.Actions().empty());
  EXPECT_EQ(HintText(), "发送失败，文件不存在！");
}

TEST_F(KnowledgeTreeTest, PublicListMenusAreBuiltFromTheSystemRecordAndSend) {
  // Real line breaks separate the phrases of the list, while "#13#10" written out stands for a
  // break inside one phrase. The first phrase therefore shows as "你好 欢迎光临" in the menu and is sent
  // with a true "\r\n".
  Sys->PublicPhrasesText = "你好#13#10欢迎光临\r\n\r\n谢谢";
  std::string Images;
  for (int I = 1; I <= 6; ++I) Images += MakeFile(std::to_string(I) + ".png") + "\r\n";
  Sys->PublicImagesText = Images;
  // Called directly because the menu is not opened here; the hidden actions are skipped in the
  // loop below.
  Frame()->FillMenu_PublicImages();
  std::vector<std::string> Items;
  for (QAction* A : FrameMenu("PopupMenuPublicImages")->actions())
    if (A->isVisible()) Items.push_back(A->isSeparator() ? "-" : A->text().toStdString());
  // The list's settings item closes the menu.
  EXPECT_EQ(Items,
            (std::vector<std::string>{"1.png", "2.png", "3.png", "4.png", "-", "5.png", "6.png", "-", "常用图片设置"}));

  DockToWeChat();
  const auto Expected = ExpectedActions([] { CurrentChatAssistant->SendTextAndImage("你好\r\n欢迎光临", ""); });
  ClickOn(Frame(), "btnPublicPhrases");
  ASSERT_TRUE(MenuIsOpen());
  const QString First = FrameMenu("PopupMenuPublicPhrases")->actions().front()->text();
  EXPECT_EQ(First.toStdString(), "你好 欢迎光临");
  ChooseInOpenMenu(First);
  EXPECT_EQ(Desktop.Actions(), Expected);
}

// ------------------------------------------------------------------- menus

TEST_F(KnowledgeTreeTest, MenusShowWhatTheNodeAllows) {
  const std::string Doc = MakeFile("a.doc");
  // Folder 9 already holds 19 and 20, so the file becomes its third item, with nothing but the
  // splitter below it.
  const std::int32_t FileID = AddItem(9, {TKnowledgeContentType::ctAttachment, "", "", Doc});
  Rebuild();
  QTreeWidgetItem* FirstPhrase = Frame()->FindNode_ByKnowledgeID(2);
  EXPECT_EQ(RightClick(FirstPhrase), FrameMenu("PopupMenuKnowledge"));
  // The actions keep the state they got when the menu opened, so they can be checked after it is
  // closed.
  CloseMenu();
  EXPECT_TRUE(FrameAction("ActionSendPhrase")->isVisible());
  EXPECT_TRUE(FrameAction("ActionPastePhrase")->isVisible());
  EXPECT_FALSE(FrameAction("ActionSendAttachment")->isVisible());
  EXPECT_FALSE(FrameAction("ActionLocateFile")->isVisible());
  // Reply 2 is the first row of its folder: there is nothing above it, so it can move down but not
  // up.
  EXPECT_FALSE(FrameAction("ActionNode_MoveUp")->isEnabled());
  EXPECT_TRUE(FrameAction("ActionNode_MoveDown")->isEnabled());
  std::vector<std::string> Boards;
  for (QAction* A : FrameMenu("SubMenuKnowledgeMove")->actions())
    Boards.push_back(A->text().toStdString() + (A->isChecked() ? "*" : "") + (A->isEnabled() ? "" : "-"));
  // A star marks a checked entry and a minus a disabled one. The board the reply is in carries
  // both, since a move there would change nothing. The blank at the end of the last name belongs
  // to the name.
  EXPECT_EQ(Boards, (std::vector<std::string>{"精品男装*-", "玩具批发", "面膜代理", "Vantorm "}));

  QTreeWidgetItem* File = Frame()->FindNode_ByKnowledgeID(FileID);
  EXPECT_EQ(RightClick(File), FrameMenu("PopupMenuKnowledge"));
  CloseMenu();
  EXPECT_FALSE(FrameAction("ActionSendPhrase")->isVisible());
  EXPECT_TRUE(FrameAction("ActionSendAttachment")->isVisible());
  EXPECT_TRUE(FrameAction("ActionLocateFile")->isVisible());
  // The splitter below counts as a next sibling.
  EXPECT_TRUE(FrameAction("ActionNode_MoveUp")->isEnabled());
  EXPECT_TRUE(FrameAction("ActionNode_MoveDown")->isEnabled());
  RowMenu(File, "ActionLocateFile");
  EXPECT_EQ(Desktop.Actions().back(), "show file " + Doc);

  // Folders have no splitter between them, so for the last one there is really nothing below to
  // move past.
  QTreeWidgetItem* LastFolder = Tree()->topLevelItem(2);
  EXPECT_EQ(RightClick(LastFolder), FrameMenu("PopupMenuFolder"));
  CloseMenu();
  EXPECT_TRUE(FrameAction("ActionNode_MoveUp")->isEnabled());
  EXPECT_FALSE(FrameAction("ActionNode_MoveDown")->isEnabled());
  EXPECT_EQ(RightClick(LastFolder->child(LastFolder->childCount() - 1)), FrameMenu("PopupMenuSpliter"));
  CloseMenu();
  // Collapsing leaves three rows in the tree, which frees the lower part of the view for a click
  // on no row.
  ClickOn(Frame(), "btnCollopseOrExpand");
  EXPECT_EQ(RightClick(nullptr), FrameMenu("PopupMenuEmpty"));
  CloseMenu();
}

// ----------------------------------------------------------------- editing

TEST_F(KnowledgeTreeTest, APhraseFromThePanelMenuInAnEmptyBoardCreatesMyRepliesFolder) {
  auto Board = std::make_unique<TBoard>();
  Board->BoardName = "空版块";
  ASSERT_TRUE(Board->DB_Insert());
  // BoardList takes the ownership here and Board is null afterwards, so the ID is read from what
  // Add returns.
  const std::int32_t BoardID = BoardList->Add(std::move(Board))->BoardID;
  Panel()->SetActiveBoardID(BoardID);
  ASSERT_EQ(Tree()->topLevelItemCount(), 0);
  // The board has no folder that could hold a reply, so the command has to create one before it
  // can store the phrase.
  AnswerPhraseDialog(QStringLiteral("新回复"));
  Choose(Panel(), "MenuAddPhrase");
  ASSERT_EQ(Tree()->topLevelItemCount(), 1);
  QTreeWidgetItem* Folder = Tree()->topLevelItem(0);
  EXPECT_EQ(Folder->text(0).toStdString(), "我的回复 (1)");
  EXPECT_EQ(Texts(Folder), (std::vector<std::string>{"新回复", ""}));
  // The join shows that the reply is stored in a folder of this very board; a count over
  // t_Knowledge alone would not.
  EXPECT_EQ(Stored("select count(*) from t_Knowledge k join t_Folder f on f.FolderID = k.FolderID where f.BoardID = " +
                   std::to_string(BoardID) + " and k.Phrase = '新回复'"),
            "1");
}

TEST_F(KnowledgeTreeTest, WithNothingSelectedTheFramesAddGoesLastAndThePanelsFirst) {
  // A selected row decides which folder gets the new reply. Without one each command falls back to
  // its own choice, and these two differ.
  Tree()->setCurrentItem(nullptr);
  AnswerPhraseDialog(QStringLiteral("框架"));
  ToolbarAdd("ActionKnowledge_AddPhrase");
  EXPECT_EQ(Tree()->topLevelItem(2)->text(0).toStdString(), "男士西服 (3)");
  // Cleared again, because the add before may have left its new reply selected.
  Tree()->setCurrentItem(nullptr);
  AnswerPhraseDialog(QStringLiteral("面板"));
  Choose(Panel(), "MenuAddPhrase");
  EXPECT_EQ(Tree()->topLevelItem(0)->text(0).toStdString(), "常用回复 (11)");
  EXPECT_EQ(Texts(Tree()->topLevelItem(0)).back(), "");
  // Index 10 is the eleventh row: after the ten replies that were there and just above the
  // splitter.
  EXPECT_EQ(Texts(Tree()->topLevelItem(0))[10], "面板");
}

TEST_F(KnowledgeTreeTest, DeletingAFolderNeedsItEmptyAndAsksUnlessCtrlIsHeld) {
  Select(Tree()->topLevelItem(0));
  // The folder still holds its ten replies, so the refusal comes as a notice and no question is
  // asked.
  ClickOn(Frame(), "btnDelete");
  EXPECT_EQ(HintText(), "文件夹非空，不能删除！");
  EXPECT_EQ(Tree()->topLevelItemCount(), 3);

  const std::int32_t A = Panel()->Commands().AddFolder(0, 1, "甲");
  const std::int32_t B = Panel()->Commands().AddFolder(0, 1, "乙");
  Rebuild();
  Dialogs.ScriptAnswer(MsgBoxResult::No);
  RowMenu(Frame()->FindNode_ByFolderID(A), "ActionFolder_Delete");
  EXPECT_NE(Frame()->FindNode_ByFolderID(A), nullptr);
  // The first question came from the row's menu, this one comes from the toolbar, so both ways are
  // shown to ask.
  Dialogs.ScriptAnswer(MsgBoxResult::Yes);
  Select(Frame()->FindNode_ByFolderID(A));
  ClickOn(Frame(), "btnDelete");
  EXPECT_EQ(Frame()->FindNode_ByFolderID(A), nullptr);
  ASSERT_EQ(Dialogs.MessageBoxes().size(), 2u);
  EXPECT_EQ(Dialogs.MessageBoxes()[1].Text,
            "真的要删除这个文件夹吗？\r\n\r\n提示：按住CTRL再点击，软件将不再询问，直接删除。");
  EXPECT_EQ(Dialogs.MessageBoxes()[1].Caption, "删除确认");

  // The frame calls this function to learn whether Ctrl is held, so the test can answer without a
  // real keyboard.
  Frame()->IsCtrlDown = [] { return true; };
  RowMenu(Frame()->FindNode_ByFolderID(B), "ActionFolder_Delete");
  EXPECT_EQ(Frame()->FindNode_ByFolderID(B), nullptr);
  // Still the two questions from before: this delete asked nothing, although no answer was
  // scripted for it.
  EXPECT_EQ(Dialogs.MessageBoxes().size(), 2u);
  // Counts both folders at once, so zero proves the confirmed delete and the unasked one in the
  // database.
  EXPECT_EQ(
      Stored("select count(*) from t_Folder where FolderID in (" + std::to_string(A) + "," + std::to_string(B) + ")"),
      "0");
  EXPECT_EQ(FolderList->Find_ByFolderID(B), nullptr);
}

TEST_F(KnowledgeTreeTest, ModifyAndDeleteAReplyReachTheDatabase) {
  QTreeWidgetItem* Node = Frame()->FindNode_ByKnowledgeID(6);
  WhenDialogOpens([](QWidget* ADialog) {
    auto* Dialog = qobject_cast<TDlgPhrase*>(ADialog);
    ASSERT_NE(Dialog, nullptr);
    EXPECT_EQ(Find<QPlainTextEdit>(Dialog, "Memo1")->toPlainText(), QStringLiteral("谢谢"));
    Find<QPlainTextEdit>(Dialog, "Memo1")->setPlainText(QStringLiteral("多谢光临"));
    ClickOn(Dialog, "btnOK");
  });
  Select(Node);
  ClickOn(Frame(), "btnModify");
  // Node is still valid here: a change updates the row in place and does not rebuild it.
  EXPECT_EQ(Node->text(0).toStdString(), "多谢光临");
  EXPECT_EQ(Stored("select Phrase from t_Knowledge where KnowledgeID = 6"), "多谢光临");

  // Called directly, because the toolbar's button would run the folder's delete for a folder row
  // and not reach this check.
  Frame()->Sub_Knowledge_DeleteAsked(Tree()->topLevelItem(0));
  EXPECT_EQ(HintText(), "请先选择一个回复短语！");
  Dialogs.ScriptAnswer(MsgBoxResult::Yes);
  Select(Node);
  ClickOn(Frame(), "btnDelete");
  EXPECT_EQ(Frame()->FindNode_ByKnowledgeID(6), nullptr);
  // Ten replies less the deleted one; the count has to follow without a rebuild.
  EXPECT_EQ(Tree()->topLevelItem(0)->text(0).toStdString(), "常用回复 (9)");
  EXPECT_EQ(Stored("select count(*) from t_Knowledge where KnowledgeID = 6"), "0");
  EXPECT_EQ(KnowledgeList->Find_ByKnowledgeID(6), nullptr);

  // With Ctrl held the reply goes without the question.
  const std::size_t Asked = Dialogs.MessageBoxes().size();
  Frame()->IsCtrlDown = [] { return true; };
  RowMenu(Frame()->FindNode_ByKnowledgeID(7), "ActionKnowledge_Delete");
  EXPECT_EQ(Frame()->FindNode_ByKnowledgeID(7), nullptr);
  EXPECT_EQ(Dialogs.MessageBoxes().size(), Asked);
  EXPECT_EQ(Stored("select count(*) from t_Knowledge where KnowledgeID = 7"), "0");
}

std::string GPictureToChoose;
// Returns what the global holds, since a plain function cannot capture the path; the test sets it
// before the add.
std::string ChooseThePicture(const std::string&, const std::string&) { return GPictureToChoose; }

TEST_F(KnowledgeTreeTest, TheRowMenusModifyAndRenameAndTheStoreHoldsIt) {
  AnswerPhraseDialog(QStringLiteral("从菜单修改"));
  RowMenu(Frame()->FindNode_ByKnowledgeID(6), "ActionKnowledge_Modify");
  ASSERT_NE(Frame()->FindNode_ByKnowledgeID(6), nullptr);
  EXPECT_EQ(Frame()->FindNode_ByKnowledgeID(6)->text(0).toStdString(), "从菜单修改");
  EXPECT_EQ(Stored("select Phrase from t_Knowledge where KnowledgeID = 6"), "从菜单修改");

  AnswerFolderDialog(QStringLiteral("售后常用"));
  RowMenu(Frame()->FindNode_ByFolderID(1), "ActionFolder_Modify");
  // Compares the beginning alone, so the number of replies in the brackets is left open.
  EXPECT_EQ(Frame()->FindNode_ByFolderID(1)->text(0).toStdString().rfind("售后常用 (", 0), 0u);
  EXPECT_EQ(Stored("select FolderName from t_Folder where FolderID = 1"), "售后常用");
}

TEST_F(KnowledgeTreeTest, APictureReplyFromTheToolbarAndAFileChangedWithModify) {
  GPictureToChoose = MakeFile("表情.png");
  TProcedure_UI::SetFileDialogHook(&ChooseThePicture);
  Select(Tree()->topLevelItem(1));
  ToolbarAdd("ActionKnowledge_AddImage");
  // TearDown in this fixture does not reset the hook, so it is taken out here, before a failed
  // assertion could end the test.
  TProcedure_UI::SetFileDialogHook(nullptr);
  const TKnowledge* Added = KnowledgeList->Items().back().get();
  // The second top-level row was selected, and that is folder 5.
  EXPECT_EQ(Added->FolderID, 5);
  EXPECT_EQ(Added->Phrase, "");
  // The chooser copies an outside picture into the images folder, so the stored path is not the
  // chosen one and just the name is looked for.
  EXPECT_NE(Added->ImageFilePath.find("表情"), std::string::npos);
  EXPECT_EQ(Stored("select ImageFilePath from t_Knowledge where KnowledgeID = " + std::to_string(Added->KnowledgeID)),
            Added->ImageFilePath);
  EXPECT_NE(Frame()->FindNode_ByKnowledgeID(Added->KnowledgeID), nullptr);

  const std::int32_t FileID = AddItem(1, {TKnowledgeContentType::ctAttachment, "", "", MakeFile("旧.doc")});
  const std::string NewDoc = MakeFile("新.doc");
  // The frame calls this function for the path where a user would get a file dialog. It refers to
  // the local NewDoc, so it is valid only within this test.
  Frame()->AskAttachmentPath = [&](const std::string&) { return NewDoc; };
  Select(Frame()->FindNode_ByKnowledgeID(FileID));
  ClickOn(Frame(), "btnModify");
  EXPECT_EQ(Stored("select AttachmentFilePath from t_Knowledge where KnowledgeID = " + std::to_string(FileID)), NewDoc);
  EXPECT_EQ(Frame()->FindNode_ByKnowledgeID(FileID)->text(0).toStdString(), "新.doc");
}

TEST_F(KnowledgeTreeTest, AFailedDeleteLeavesTreeListsAndDatabaseInStepAndShowsTheReason) {
  QTreeWidgetItem* Node = Frame()->FindNode_ByKnowledgeID(7);
  // The engine refuses this one delete (a statement without rows reports
  // no count, so the DDL's result is not asserted).
  ActiveAnyDB()->DoExecNonQuery("create exception e_keep 'kept by test'");
  // The exception must exist first, because the trigger names it. The trigger then stops the
  // delete of reply 7 and lets other rows go, so the program meets a true database error.
  ActiveAnyDB()->DoExecNonQuery(
      "create trigger t_keep for t_Knowledge before delete as begin "
      "if (old.KnowledgeID = 7) then exception e_keep; end");
  Dialogs.Clear();
  // Ctrl suppresses the question, so the single message box counted below has to be the error
  // report.
  Frame()->IsCtrlDown = [] { return true; };
  RowMenu(Node, "ActionKnowledge_Delete");
  // The row must still be the same object: the tree may give it up only after the database has
  // accepted the delete.
  EXPECT_EQ(Frame()->FindNode_ByKnowledgeID(7), Node);
  EXPECT_NE(KnowledgeList->Find_ByKnowledgeID(7), nullptr);
  ASSERT_EQ(Dialogs.MessageBoxes().size(), 1u);
  EXPECT_NE(Dialogs.MessageBoxes()[0].Text.find("kept by test"), std::string::npos);
  EXPECT_EQ(Dialogs.MessageBoxes()[0].Caption, "数据库");
}

TEST_F(KnowledgeTreeTest, APathLongerThanItsColumnIsRefusedNotCut) {
  // 1 + 520 + 6 makes 527 characters, more than the 500 that the message names as the limit.
  const std::string Long = "/" + std::string(520, 'a') + "/b.txt";
  Frame()->AskAttachmentPath = [&](const std::string&) { return Long; };
  const std::size_t Before = KnowledgeList->Count();
  Select(Tree()->topLevelItem(0));
  ToolbarAdd("ActionKnowledge_AddAttachment");
  EXPECT_EQ(KnowledgeList->Count(), Before);
  ASSERT_EQ(Dialogs.MessageBoxes().size(), 1u);
  EXPECT_NE(Dialogs.MessageBoxes()[0].Text.find("500"), std::string::npos);

  std::string Start;
  const std::string Doc = MakeFile("ok.txt");
  // Keeps the start folder the frame suggests, to be checked at the end, and answers with a path
  // that is short enough.
  Frame()->AskAttachmentPath = [&](const std::string& AStart) {
    Start = AStart;
    return Doc;
  };
  Select(Tree()->topLevelItem(0));
  ToolbarAdd("ActionKnowledge_AddAttachment");
  // Exactly one more than at the start, so the refused path has left no item behind.
  ASSERT_EQ(KnowledgeList->Count(), Before + 1);
  QTreeWidgetItem* Node = Frame()->FindNode_ByKnowledgeID(KnowledgeList->Items().back()->KnowledgeID);
  ASSERT_NE(Node, nullptr);
  EXPECT_EQ(Node->text(0).toStdString(), "ok.txt");
  EXPECT_EQ(Node->parent(), Tree()->topLevelItem(0));
  // No drive D here: the agent's documents or home folder.
  EXPECT_FALSE(Start.empty());
  EXPECT_NE(Start, "d:\\");
}

TEST_F(KnowledgeTreeTest, RenamingAPictureMakesEveryReferenceFollow) {
  const std::string Old = MakeFile("images_pic.png");
  // Two replies in different folders share the picture, so a rename that updated just one of them
  // would be noticed.
  const std::int32_t A = AddItem(1, {TKnowledgeContentType::ctPhrase, "甲", Old, ""});
  const std::int32_t B = AddItem(5, {TKnowledgeContentType::ctPhrase, "乙", Old, ""});
  // The other line and the line breaks have to come through unchanged; only the line with the old
  // path may differ.
  Sys->PublicImagesText = "C:\\other.png\r\n" + Old + "\r\n";
  // Stored before the rename, so that the check of t_Sys at the end sees a row that really held
  // the old path.
  ASSERT_TRUE(Sys->SaveToDB_PublicImagesText());
  const std::string New = Panel()->Commands().RenamePicture(0, Old, "renamed.png");
  // The new name is given without a folder, and the picture stays in the folder it was in.
  EXPECT_EQ(New, ProgramFolder.FilePath("renamed.png"));
  EXPECT_TRUE(std::filesystem::exists(New));
  EXPECT_FALSE(std::filesystem::exists(Old));
  for (const std::int32_t ID : {A, B}) {
    EXPECT_EQ(KnowledgeList->Find_ByKnowledgeID(ID)->ImageFilePath, New);
    EXPECT_EQ(Stored("select ImageFilePath from t_Knowledge where KnowledgeID = " + std::to_string(ID)), New);
  }
  EXPECT_EQ(Sys->PublicImagesText, "C:\\other.png\r\n" + New + "\r\n");
  // Stored trims its value, so the line break at the end has to be cut from the expected text too.
  EXPECT_EQ(Stored("select PublicImagesText from t_Sys"), TxStr::Trim(Sys->PublicImagesText));
}

TEST_F(KnowledgeTreeTest, APictureRenamedInThePhraseDialogStaysRenamedForEveryPhraseAfterCancel) {
  std::filesystem::create_directories(App->imagesFolderPath);
  const std::string Old = App->imagesFolderPath + "笑脸.png";
  std::ofstream(Old) << "png";
  const std::int32_t A = AddItem(1, {TKnowledgeContentType::ctPhrase, "甲", Old, ""});
  const std::int32_t B = AddItem(9, {TKnowledgeContentType::ctPhrase, "乙", Old, ""});
  Rebuild();
  WhenDialogOpens([](QWidget* ADialog) {
    auto* Phrase = qobject_cast<TDlgPhrase*>(ADialog);
    ASSERT_NE(Phrase, nullptr);
    // The rename dialog opens on top of the phrase dialog.
    auto* Poll = new QTimer;
    // The click on btnRename below blocks in a second modal loop, so the steps for that dialog
    // must be started before it. The timer goes on firing inside that loop and looks for the
    // dialog every 10 ms.
    Poll->setInterval(10);
    QObject::connect(Poll, &QTimer::timeout, [Poll] {
      auto* Rename = qobject_cast<TDlgRenameImageFile*>(QApplication::activeModalWidget());
      // Early ticks may still find the phrase dialog on top; the cast then gives null and the next
      // tick tries again.
      if (Rename == nullptr || !Rename->isVisible()) return;
      // Stopped before the click, so that no further tick acts on the dialog while it closes.
      // deleteLater is needed because the timer is still busy with its own signal.
      Poll->stop();
      Poll->deleteLater();
      Find<QLineEdit>(Rename, "Edit1")->setText(QStringLiteral("开心"));
      ClickOn(Rename, "btnOK");
    });
    Poll->start();
    ClickOn(Phrase, "btnRename");
    // Reached once the rename dialog has closed. Cancel gives up the edits to the phrase, but the
    // file has its new name by then, so the stored paths must keep the new one too.
    ClickOn(Phrase, "btnCancel");
  });
  Select(Frame()->FindNode_ByKnowledgeID(A));
  ClickOn(Frame(), "btnModify");
  const std::string New = App->imagesFolderPath + "开心.png";
  EXPECT_TRUE(std::filesystem::exists(New));
  for (const std::int32_t ID : {A, B}) {
    EXPECT_EQ(KnowledgeList->Find_ByKnowledgeID(ID)->ImageFilePath, New);
    EXPECT_EQ(Stored("select ImageFilePath from t_Knowledge where KnowledgeID = " + std::to_string(ID)), New);
  }
  // There is no Rebuild before these checks: the frame has to refresh both rows itself, also the
  // one whose dialog was not opened.
  EXPECT_EQ(Frame()->FindNode_ByKnowledgeID(A)->text(0).toStdString(), "甲[开心.png]");
  EXPECT_EQ(Frame()->FindNode_ByKnowledgeID(B)->text(0).toStdString(), "乙[开心.png]");
}

// ----------------------------------------------------------- reordering

TEST_F(KnowledgeTreeTest, MoveUpAndDownAreStoredAtOnce) {
  // The third folder of 1,5,9 moves up by one place, which gives 1,9,5.
  RowMenu(Tree()->topLevelItem(2), "ActionNode_MoveUp");
  EXPECT_EQ(Stored("select FolderSortText from t_Board where BoardID = 1"), "1,9,5");
  RowMenu(Frame()->FindNode_ByKnowledgeID(2), "ActionNode_MoveDown");
  // Reply 2 has changed places with 6. As the text follows the order of the folders, 19 and 20 now
  // stand before 15 to 18.
  EXPECT_EQ(Stored("select KnowledgeSortText from t_Board where BoardID = 1"),
            "6,2,7,8,9,10,11,12,13,14,19,20,15,16,17,18");
  // The last item never goes below its splitter.
  QTreeWidgetItem* Last = Frame()->FindNode_ByKnowledgeID(14);
  Frame()->Sub_Node_MoveDown(Last);  // no menu offers it: a command's own guard
  EXPECT_EQ(NodeKind(Tree()->topLevelItem(0)->child(Tree()->topLevelItem(0)->childCount() - 1)), TNodeKind::nkSplitter);
  EXPECT_TRUE(Tree()->topLevelItem(1)->isExpanded());
}

// The steps build on one another: after the second drop the folders stand as 9,1,5, and reply 2
// goes from folder 1 to folder 5 and then to folder 9. A step changed or left out shifts the
// expected values after it.
TEST_F(KnowledgeTreeTest, DraggingFoldersAndItemsFollowsTheDropRules) {
  // The first folder on the second: nothing moves.
  Drag(Tree()->topLevelItem(0), Tree()->topLevelItem(1));
  // A folder is put before the one it is dropped on, and the first already stands before the
  // second.
  EXPECT_EQ(Frame()->MakeSortText_Folders(), "1,5,9");
  // The third on the first: it becomes the first.
  Drag(Tree()->topLevelItem(2), Tree()->topLevelItem(0));
  EXPECT_EQ(Frame()->MakeSortText_Folders(), "9,1,5");
  EXPECT_EQ(Stored("select FolderSortText from t_Board where BoardID = 1"), "9,1,5");

  // An item on another folder: its last item, with the new folder stored.
  Drag(Frame()->FindNode_ByKnowledgeID(2), Frame()->FindNode_ByFolderID(5));
  QTreeWidgetItem* Shirts = Frame()->FindNode_ByFolderID(5);
  // The splitter keeps the last place, so childCount() - 2 is the last reply.
  EXPECT_EQ(KnowledgeFace(Shirts->child(Shirts->childCount() - 2))->FKnowledgeID, 2);
  EXPECT_EQ(Shirts->text(0).toStdString(), "男士短袖 (5)");
  EXPECT_EQ(Frame()->FindNode_ByFolderID(1)->text(0).toStdString(), "常用回复 (9)");
  // The order alone would not tell where the reply belongs; its folder is stored in its own row.
  EXPECT_EQ(Stored("select FolderID from t_Knowledge where KnowledgeID = 2"), "5");
  // On its own folder: nothing.
  const std::string Order = Frame()->MakeSortText_Knowledges();
  Drag(Frame()->FindNode_ByKnowledgeID(2), Frame()->FindNode_ByFolderID(5));
  EXPECT_EQ(Frame()->MakeSortText_Knowledges(), Order);
  // On an item of another folder: before it, and into that folder.
  Drag(Frame()->FindNode_ByKnowledgeID(2), Frame()->FindNode_ByKnowledgeID(19));
  EXPECT_EQ(Frame()->FindNode_ByKnowledgeID(2)->parent(), Frame()->FindNode_ByFolderID(9));
  // Reply 19 was the first of folder 9, so a place before it has index 0.
  EXPECT_EQ(Frame()->FindNode_ByFolderID(9)->indexOfChild(Frame()->FindNode_ByKnowledgeID(2)), 0);
  EXPECT_EQ(Stored("select FolderID from t_Knowledge where KnowledgeID = 2"), "9");
  // On a splitter: nothing.
  QTreeWidgetItem* Splitter = Shirts->child(Shirts->childCount() - 1);
  Drag(Frame()->FindNode_ByKnowledgeID(2), Splitter);
  EXPECT_EQ(Frame()->FindNode_ByKnowledgeID(2)->parent(), Frame()->FindNode_ByFolderID(9));
  // A folder on an item is not accepted.
  Drag(Tree()->topLevelItem(1), Frame()->FindNode_ByKnowledgeID(19));
  EXPECT_EQ(Frame()->MakeSortText_Folders(), "9,1,5");
}

TEST_F(KnowledgeTreeTest, ARowWhoseReplyIsGoneTakesNoCommand) {
  QTreeWidgetItem* Ghost = Frame()->FindNode_ByKnowledgeID(2);
  // Gone from memory behind the tree's back.
  KnowledgeList->Remove(KnowledgeList->Find_ByKnowledgeID(2));
  // The row finds no reply for its ID and shows that ID in its text, which marks it as out of step
  // with the list.
  Frame()->RefreshKnowledgeRows();
  ASSERT_EQ(Ghost->text(0).toStdString(), "NotFoundKnowledgeID=2");
  const std::string Order = Frame()->MakeSortText_Knowledges();
  // The order is held twice, in the tree and in the database, so both are noted: a refused move
  // may change neither.
  const std::string Stored0 = Stored("select KnowledgeSortText from t_Board where BoardID = 1");
  RowMenu(Ghost, "ActionNode_MoveDown");
  EXPECT_EQ(Frame()->MakeSortText_Knowledges(), Order);
  Frame()->Sub_Node_MoveUp(Frame()->FindNode_ByKnowledgeID(2));
  EXPECT_EQ(Frame()->MakeSortText_Knowledges(), Order);
  Drag(Frame()->FindNode_ByKnowledgeID(2), Frame()->FindNode_ByFolderID(5));
  EXPECT_EQ(Frame()->MakeSortText_Knowledges(), Order);
  Select(Frame()->FindNode_ByKnowledgeID(2));
  Dialogs.Clear();
  ClickOn(Frame(), "btnModify");
  // No answer is scripted and no dialog is expected: both commands must give up before they ask
  // anything.
  ClickOn(Frame(), "btnDelete");
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  EXPECT_TRUE(Dialogs.MessageBoxes().empty());
  // The refused delete leaves the row where it is, even though its reply is gone.
  EXPECT_NE(Frame()->FindNode_ByKnowledgeID(2), nullptr);
  EXPECT_EQ(Stored("select KnowledgeSortText from t_Board where BoardID = 1"), Stored0);
}

TEST_F(KnowledgeTreeTest, ADragGivenUpMovesNothingAndLeavesNoDragBehind) {
  const std::string Order = Frame()->MakeSortText_Knowledges();
  QTreeWidgetItem* From = Frame()->FindNode_ByKnowledgeID(2);
  QTreeWidgetItem* To = Frame()->FindNode_ByFolderID(5);
  QWidget* View = Tree()->viewport();
  // Does what Drag does up to the release, so that each case below can end the drag in its own
  // way.
  const auto StartDrag = [&] {
    Mouse(QEvent::MouseButtonPress, From, Qt::LeftButton, Qt::LeftButton);
    Mouse(QEvent::MouseMove, From, Qt::NoButton, Qt::LeftButton, {0, 6});
    Mouse(QEvent::MouseMove, To, Qt::NoButton, Qt::LeftButton);
    // The viewport has a cursor of its own while a drag runs, so this attribute tells whether one
    // is going on.
    ASSERT_TRUE(View->testAttribute(Qt::WA_SetCursor)) << "the drag did not start";
  };
  // The right button during the drag; its release opens no menu.
  StartDrag();
  // The left button is still held, so both are listed here, and the right one's release below
  // leaves the left one.
  Mouse(QEvent::MouseButtonPress, To, Qt::RightButton, Qt::LeftButton | Qt::RightButton);
  Mouse(QEvent::MouseButtonRelease, To, Qt::RightButton, Qt::LeftButton);
  EXPECT_FALSE(MenuIsOpen());
  // The left button comes up after the drag has been given up, and this late release over a folder
  // must not count as a drop.
  Mouse(QEvent::MouseButtonRelease, To, Qt::LeftButton, Qt::NoButton);
  EXPECT_FALSE(View->testAttribute(Qt::WA_SetCursor));
  EXPECT_EQ(Frame()->MakeSortText_Knowledges(), Order);
  // Esc.
  StartDrag();
  // The key goes to the tree itself, whereas the mouse events go to its viewport.
  QTest::keyClick(Tree(), Qt::Key_Escape);
  Mouse(QEvent::MouseButtonRelease, To, Qt::LeftButton, Qt::NoButton);
  EXPECT_FALSE(View->testAttribute(Qt::WA_SetCursor));
  EXPECT_EQ(Frame()->MakeSortText_Knowledges(), Order);
  // A release that never came: the next move without the button ends it,
  // and the send button is back on the row under the mouse.
  StartDrag();
  // A move that lists no held button shows that the release was lost, and this is what ends the
  // drag.
  Mouse(QEvent::MouseMove, Frame()->FindNode_ByKnowledgeID(6), Qt::NoButton, Qt::NoButton);
  EXPECT_FALSE(View->testAttribute(Qt::WA_SetCursor));
  EXPECT_TRUE(SendButton()->isVisibleTo(Frame()));
  Mouse(QEvent::MouseButtonRelease, To, Qt::LeftButton, Qt::NoButton);
  EXPECT_EQ(Frame()->MakeSortText_Knowledges(), Order);
}

// ---------------------------------------------------------- other boards

TEST_F(KnowledgeTreeTest, MovingItemsToAnotherBoardCreatesTheFolderOnceAndKeepsThatBoardsOrder) {
  // An earlier reorder in board 2 must survive the rebuild.
  Panel()->SetActiveBoardID(2);
  // Board 2 gets an order of its own before anything is moved there, which shows later whether a
  // rebuild keeps it.
  RowMenu(Tree()->topLevelItem(0), "ActionNode_MoveDown");
  EXPECT_EQ(Frame()->MakeSortText_Folders(), "6,2");
  Panel()->SetActiveBoardID(1);

  // Kept because the move makes board 2 active, after which Frame() returns the frame of that
  // board.
  TFrameKnowledge* Source = Frame();
  RowMenu(Source->FindNode_ByKnowledgeID(2), "SubMenuKnowledgeMove/玩具批发");
  EXPECT_EQ(Panel()->ActiveBoardID(), 2);
  EXPECT_EQ(Source->FindNode_ByKnowledgeID(2), nullptr);
  EXPECT_EQ(TreeOf(Source)->topLevelItem(0)->text(0).toStdString(), "常用回复 (9)");
  // Only the first three characters are compared, because the ID of the new folder follows behind
  // them.
  EXPECT_EQ(Frame()->MakeSortText_Folders().substr(0, 3), "6,2");
  EXPECT_EQ(FolderTexts().back(), "常用回复 (1)");
  EXPECT_EQ(KnowledgeFace(Tree()->currentItem())->FKnowledgeID, 2);

  Panel()->SetActiveBoardID(1);
  // The second reply must find the folder made by the first through its name: its count rises to 2
  // and no further folder appears.
  RowMenu(Source->FindNode_ByKnowledgeID(6), "SubMenuKnowledgeMove/玩具批发");
  // The two folders that board 2 had, 6 and 2, and the one created by the move.
  EXPECT_EQ(FolderTexts().size(), 3u);
  EXPECT_EQ(FolderTexts().back(), "常用回复 (2)");
  EXPECT_EQ(Stored("select count(*) from t_Folder where BoardID = 2 and FolderName = '常用回复'"), "1");
  EXPECT_EQ(Stored("select FolderSortText from t_Board where BoardID = 2").substr(0, 3), "6,2");
}

TEST_F(KnowledgeTreeTest, CopyingAFolderTwiceMakesTwoFoldersWithTheItemsInOrder) {
  TFrameKnowledge* Source = Frame();
  RowMenu(Source->FindNode_ByFolderID(9), "SubMenuFolderCopy/面膜代理");
  Panel()->SetActiveBoardID(1);
  // Started from a reply's row, this submenu copies the whole folder the reply is in, so it
  // repeats the copy made above.
  RowMenu(Source->FindNode_ByKnowledgeID(19), "SubMenuKnowledgeFolderCopy/面膜代理");
  EXPECT_EQ(Panel()->ActiveBoardID(), 3);
  const auto Folders = FolderTexts();
  // Unlike the move of a reply, a copy does not reuse a folder of the same name, so there are two
  // with two replies each.
  EXPECT_EQ(std::count(Folders.begin(), Folders.end(), "男士西服 (2)"), 2);
  // Compares the row texts one by one, so a copy with its replies in a different order would fail.
  EXPECT_EQ(Texts(Tree()->topLevelItem(Tree()->topLevelItemCount() - 1)), Texts(Source->FindNode_ByFolderID(9)));
  // The source is unchanged by a copy.
  EXPECT_EQ(TreeOf(Source)->topLevelItemCount(), 3);

  Panel()->SetActiveBoardID(1);
  // The blank at the end belongs to the board's name; without it the path would name no entry of
  // the submenu.
  RowMenu(Source->FindNode_ByFolderID(5), "SubMenuFolderMove/Vantorm ");
  EXPECT_EQ(Source->FindNode_ByFolderID(5), nullptr);
  EXPECT_NE(Frame()->FindNode_ByFolderID(5), nullptr);
  // A moved folder keeps its ID and just gets another BoardID, whereas a copy is a new folder.
  EXPECT_EQ(Stored("select BoardID from t_Folder where FolderID = 5"), "4");
}

}  // namespace
