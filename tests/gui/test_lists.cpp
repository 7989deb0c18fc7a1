/*
 * Drives the editors of four text lists (phrases, pictures, files, quick phrases) and the quick
 * phrase bar with mouse clicks, drops and menu choices. A typical test puts a text into a column
 * of Sys, arms a handler for the next modal dialog, then calls Show; the handler edits and presses
 * OK or Cancel while Show is still running. After that the test compares Show's result and the
 * text left in Sys, and the round trip cases also read the t_Sys row. Handlers must be armed
 * before the click or call that opens their dialog, and nested dialogs follow the same order.
 * Sending is observed through the actions recorded by Desktop.
 */
#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QUrl>
#include <filesystem>
#include <fstream>
#include <set>

#include "GuiFixture.h"
#include "core/app/Unit_App.h"
#include "gui/common/Unit_Procedure_UI.h"
#include "core/data/Unit_DataGlobals.h"
#include "core/data/Unit_Knowledge.h"
#include "core/data/Unit_Sys.h"
#include "core/db/zAnyDB_Firedac_Firebird.h"
#include "core/detection/Unit_DetectionGlobals.h"
#include "gui/dialogs/DlgRenameImageFile_Unit.h"
#include "gui/lists/DlgInputText_Unit.h"
#include "gui/lists/DlgPublicLists_Unit.h"
#include "gui/lists/FrameAttachments_Unit.h"
#include "gui/lists/FrameImages_Unit.h"
#include "gui/lists/FramePhrases_Unit.h"
#include "gui/panel/FrameQuickPhrases_Unit.h"
#include "core/platform/zUserDialogs.h"
#include "core/ui/Unit_QuickPhraseBar.h"
#include "core/util/xFile.h"
#include "core/util/xStr.h"

namespace fs = std::filesystem;

namespace {

class ListsTest : public TGuiFixture {
 protected:
  void SetUp() override { ASSERT_EQ(Start(), TStartUpResult::srRunning); }
  // The hook is set through a static call, so it belongs to no fixture object and is cleared here
  // before the next test starts.
  void TearDown() override { TProcedure_UI::SetFileDialogHook(nullptr); }

  // Runs AWork on the next modal dialog of type T.
  template <class T>
  void OnDialog(std::function<void(T*)> AWork) {
    // AWork is moved into the closure because it runs later, when OnDialog has already returned.
    WhenDialogOpens([AWork = std::move(AWork)](QWidget* ADialog) {
      auto* Dialog = qobject_cast<T*>(ADialog);
      // A failed assertion leaves just this lambda, so AWork is not run with a null pointer, but
      // the test around it goes on.
      ASSERT_NE(Dialog, nullptr);
      AWork(Dialog);
    });
  }

  // The phrase text dialog answered with AText.
  void AnswerText(const QString& AText) {
    // The text is captured by value: AText is a reference that may be gone by the time the dialog
    // opens.
    OnDialog<TDlgInputText>([AText](TDlgInputText* ADialog) {
      Find<QPlainTextEdit>(ADialog, "Memo1")->setPlainText(AText);
      ClickOn(ADialog, "btnOK");
    });
  }

  // Reads the top-level rows in display order, so one comparison checks both the content and the
  // sequence. Column 0 holds the file name in the file lists.
  static std::vector<std::string> RowTexts(const QTreeWidget* AList, int AColumn = 0) {
    std::vector<std::string> Texts;
    for (int I = 0; I < AList->topLevelItemCount(); ++I) Texts.push_back(U(AList->topLevelItem(I)->text(AColumn)));
    return Texts;
  }
  static std::string U(const QString& A) { return A.toUtf8().toStdString(); }

  static QTreeWidget* ListOf(const TFrameListBase* AFrame) { return Find<QTreeWidget>(AFrame, "lvMain"); }
  static void Select(TFrameListBase* AFrame, int ARow) {
    // ARow has to exist: topLevelItem gives null beyond the last row, and that would clear the
    // current item instead of selecting one.
    ListOf(AFrame)->setCurrentItem(ListOf(AFrame)->topLevelItem(ARow));
  }
  // A double click on a row as the mouse makes it: a click, then the second press.
  static void DoubleClickRow(TFrameListBase* AFrame, int ARow) {
    QTreeWidget* List = ListOf(AFrame);
    // visualItemRect answers in viewport coordinates, which is why the clicks go to the viewport
    // and not to the tree widget itself.
    const QPoint At = List->visualItemRect(List->topLevelItem(ARow)).center();
    QTest::mouseClick(List->viewport(), Qt::LeftButton, {}, At);
    QTest::mouseDClick(List->viewport(), Qt::LeftButton, {}, At);
  }
  TFrameQuickPhrases* QuickBar() const { return Find<TFrameQuickPhrases>(Panel(), "frmQuickPhrases"); }

  // Imitates a drag from a file manager by sending the enter and the drop event straight to the
  // list's viewport. sendEvent handles each event before it returns, so Data may live on the
  // stack; the events merely point to it.
  static void Drop(TFrameListBase* AFrame, const std::vector<std::string>& APaths) {
    QMimeData Data;
    QList<QUrl> Urls;
    for (const std::string& Path : APaths) Urls.push_back(QUrl::fromLocalFile(QString::fromStdString(Path)));
    Data.setUrls(Urls);
    QWidget* Target = ListOf(AFrame)->viewport();
    QDragEnterEvent Enter(QPoint(10, 10), Qt::CopyAction, &Data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(Target, &Enter);
    EXPECT_TRUE(Enter.isAccepted());
    QDropEvent DropEvent(QPointF(10, 10), Qt::CopyAction, &Data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(Target, &DropEvent);
  }

  TWnd Dock() {
    const TWnd Chat = Desktop.AddWindow(WeChatChatWindow());
    Desktop.SetForeground(Chat);
    // The timer's handler is called by hand, so docking happens at once and does not depend on
    // elapsed time.
    MainForm->tmrDetectChatWindowTimer();
    EXPECT_NE(CurrentChatAssistant, nullptr);
    // Whatever docking itself recorded is dropped, so a test sees just the actions it causes
    // afterwards.
    Desktop.ClearActions();
    return Chat;
  }

  // Keeps the recorded actions that begin with "paste ", in order, and ignores others that sending
  // may record. The entries stay whole, for example "paste text:谢谢".
  std::vector<std::string> Pastes() const {
    std::vector<std::string> Out;
    for (const std::string& A : Desktop.Actions())
      if (A.rfind("paste ", 0) == 0) Out.push_back(A);
    return Out;
  }
};

// A stored text, what the dialog's OK stores from it untouched.
struct TRoundTrip {
  const char* Name;
  int List;  // 0 phrases, 1 pictures, 2 files, 3 quick phrases
  std::string Stored;
  std::string Saved;
};

class ListRoundTripTest : public ListsTest, public ::testing::WithParamInterface<TRoundTrip> {};

// Gives a pointer to member, so a test case can write the column before the dialog and read the
// same one after it. The numbering must agree with the switch and the Columns array in the test
// below.
std::string TSys::*ColumnOf(int AList) {
  switch (AList) {
    case 0: return &TSys::PublicPhrasesText;
    case 1: return &TSys::PublicImagesText;
    case 2: return &TSys::PublicAttachmentsText;
    default: return &TSys::QuickPhrasesText;
  }
}

}  // namespace

TEST_P(ListRoundTripTest, OkStoresTheTextAsTheEditorWritesIt) {
  const TRoundTrip& C = GetParam();
  // The text is set in memory without a save, so the row read at the end can hold the expected
  // value only if OK wrote it.
  Sys->*ColumnOf(C.List) = C.Stored;
  // The handler takes a plain QWidget and finds the button by name, since one body serves four
  // dialog types.
  WhenDialogOpens([](QWidget* ADialog) {
    QTest::mouseClick(ADialog->findChild<QPushButton*>(QStringLiteral("btnOK")), Qt::LeftButton);
  });
  bool Stored = false;
  switch (C.List) {
    case 0: Stored = TDlgPublicPhrases_UI::Show(Panel(), Panel()->Commands(), 1); break;
    case 1: Stored = TDlgPublicImages_UI::Show(Panel(), Panel()->Commands(), 1); break;
    case 2: Stored = TDlgPublicAttachments_UI::Show(Panel(), Panel()->Commands(), 1); break;
    default: Stored = TDlgQuickPhrases_UI::Show(Panel(), Panel()->Commands()); break;
  }
  EXPECT_TRUE(Stored);
  // Compared before Exit and without trimming, so this is the check that covers line breaks at the
  // very end of the text.
  EXPECT_EQ(Sys->*ColumnOf(C.List), C.Saved);
  const char* const Columns[] = {"PublicPhrasesText", "PublicImagesText", "PublicAttachmentsText", "QuickPhrasesText"};
  // The program is ended first, so the row shows what really reached the database and not what
  // memory still holds.
  Exit();
  // The rows are read trimmed; compare the same way.
  const auto Rows = RowsAfterExit(std::string("select ") + Columns[C.List] + " from t_Sys");
  ASSERT_EQ(Rows.size(), 1u);
  EXPECT_EQ(Rows[0], TxStr::Trim(C.Saved));
}

// Phrase lists drop blank lines at both ends and fold a run between phrases into one: the three
// blank lines after 你好 become one group break. Quick phrases also lose the spaces around a phrase.
// Picture and file lists keep blank rows, duplicates and trailing spaces, but end each row with a
// line break, so the last "/p/a.png" gains "\r\n".
INSTANTIATE_TEST_SUITE_P(
    Cases, ListRoundTripTest,
    ::testing::Values(
        TRoundTrip{"PhrasesBlankRuns", 0, "\r\n\r\n你好\r\n\r\n\r\n\r\n在\r\n在的\r\n\r\n", "你好\r\n\r\n在\r\n在的"},
        TRoundTrip{"PhrasesLineBreakMarksAndDuplicates", 0, "一#13#10二\r\n好\r\n好", "一#13#10二\r\n好\r\n好"},
        TRoundTrip{"PicturesUntrimmed", 1, "/p/a.png \r\n\r\n/p/a.png", "/p/a.png \r\n\r\n/p/a.png\r\n"},
        TRoundTrip{"FilesBlankRunsKept", 2, "\r\n\r\n/f/报价.xls\r\n", "\r\n\r\n/f/报价.xls\r\n"},
        TRoundTrip{"QuickPhrases", 3, "  你好\r\n\r\n\r\n谢谢 ", "你好\r\n\r\n谢谢"}),
    [](const auto& AInfo) { return std::string(AInfo.param.Name); });

TEST_F(ListsTest, ThePhraseEditorAddsModifiesMovesAndSeparates) {
  Sys->PublicPhrasesText = "甲\r\n乙";
  OnDialog<TDlgPublicPhrases>([this](TDlgPublicPhrases* ADialog) {
    EXPECT_EQ(ADialog->windowTitle(), QStringLiteral("常用短语"));
    EXPECT_EQ(ADialog->size(), QSize(594, 447));
    EXPECT_FALSE(Find<QLabel>(ADialog, "lblNote")->isVisible());
    TFramePhrases* F = Find<TFramePhrases>(ADialog, "frmPhrases");
    EXPECT_EQ(RowTexts(ListOf(F)), (std::vector<std::string>{"甲", "乙"}));
    EXPECT_FALSE(Find<QPushButton>(F, "btnAdd2")->isVisible());
    // Add: a two-line phrase shows on one line.
    AnswerText(QStringLiteral("第一行\n第二行"));
    // The answer had to be armed first: this click opens the modal text dialog and returns after
    // it is closed.
    ClickOn(F, "btnAdd1");
    EXPECT_EQ(RowTexts(ListOf(F)), (std::vector<std::string>{"甲", "乙", "第一行 第二行"}));
    // The new row becomes the selected one, and the two buttons below act on that selection.
    EXPECT_EQ(F->SelectedIndex(), 2);
    // Move it up, put a separator before it, then modify the first row.
    ClickOn(F, "btnMoveUp");
    // After the move the phrase is at index 1 and still selected. The separator takes index 1 and
    // pushes the phrase to 2, with 乙 at 3.
    ClickOn(F, "btnInsertSpliter");
    EXPECT_EQ(RowTexts(ListOf(F)), (std::vector<std::string>{"甲", "", "第一行 第二行", "乙"}));
    Select(F, 0);
    // AnswerText would overwrite the memo unseen; this handler first checks that the dialog opens
    // with the row's present text.
    OnDialog<TDlgInputText>([](TDlgInputText* AText) {
      EXPECT_EQ(AText->windowTitle(), QStringLiteral("修改常用回复"));
      EXPECT_EQ(Find<QPlainTextEdit>(AText, "Memo1")->toPlainText(), QStringLiteral("甲"));
      Find<QPlainTextEdit>(AText, "Memo1")->setPlainText(QStringLiteral("甲甲"));
      ClickOn(AText, "btnOK");
    });
    DoubleClickRow(F, 0);
    // A separator cannot be modified; delete selects the row in its place.
    Select(F, 1);
    // No answer is armed for this click, because no dialog is expected. The stored text at the end
    // shows that the blank row survived.
    ClickOn(F, "btnModify");
    Select(F, 3);
    ClickOn(F, "btnDelete");
    // Row 3 was the last, so no row moves into its place and the selection falls back to the new
    // last row, 2.
    EXPECT_EQ(F->SelectedIndex(), 2);
    // An empty phrase looks empty and is stored as a group break.
    AnswerText(QString());
    ClickOn(F, "btnAdd1");
    AnswerText(QStringLiteral("丙"));
    ClickOn(F, "btnAdd1");
    ClickOn(ADialog, "btnOK");
  });
  EXPECT_TRUE(TDlgPublicPhrases_UI::Show(Panel(), Panel()->Commands(), 1));
  // Rows are joined by "\r\n", so a break inside a phrase has to be written as the mark #13#10 or
  // it would split the phrase in two. The blank rows between the phrases give the doubled breaks.
  EXPECT_EQ(Sys->PublicPhrasesText, "甲甲\r\n\r\n第一行#13#10第二行\r\n\r\n丙");
}

TEST_F(ListsTest, AFailedListSaveIsToldAndTheDialogKeepsTheEdits) {
  Sys->QuickPhrasesText = "旧";
  // With the connection closed the save behind OK fails, while the list already in memory can
  // still be edited.
  AnyDB->CloseConnection();
  OnDialog<TDlgQuickPhrases>([this](TDlgQuickPhrases* ADialog) {
    AnswerText(QStringLiteral("新"));
    ClickOn(ADialog, "btnAdd1");
    ClickOn(ADialog, "btnOK");
    // OK must leave the dialog open after a failed save; the Cancel click further down is what
    // closes it and lets Show return.
    EXPECT_TRUE(ADialog->isVisible());
    ASSERT_FALSE(MessageTexts().empty());
    // Just the start of the message is compared, so any text following this sentence does not
    // matter.
    EXPECT_EQ(MessageTexts().back().rfind("列表没有保存到数据库。", 0), 0u);
    EXPECT_EQ(RowTexts(ListOf(Find<TFramePhrases>(ADialog, "frmPhrases"))), (std::vector<std::string>{"旧", "新"}));
    ClickOn(ADialog, "btnCancel");
  });
  EXPECT_FALSE(TDlgQuickPhrases_UI::Show(Panel(), Panel()->Commands()));
  // The new phrase must not stay in memory either, or Sys would differ from the database after the
  // failure.
  EXPECT_EQ(Sys->QuickPhrasesText, "旧");
}

TEST_F(ListsTest, DropsAddFilesAndLinkTargetsAndSkipFoldersAndMissingFiles) {
  const std::string Picture = ProgramFolder.WriteFile("笑脸.png", "x");
  const std::string Target = ProgramFolder.WriteFile("报价单.xls", "x");
  // A desktop entry of type Link stands for the file in its URL line. The link and its target have
  // different names, so the row shows which of them was added.
  const std::string Link =
      ProgramFolder.WriteFile("报价.desktop", "[Desktop Entry]\nType=Link\nURL=file://" + Target + "\n");
  const std::string Broken =
      ProgramFolder.WriteFile("坏.desktop", "[Desktop Entry]\nType=Link\nURL=file:///no/such/file\n");
  fs::create_directories(ProgramFolder.Path() / "文件夹");
  Sys->PublicAttachmentsText = "";
  OnDialog<TDlgPublicAttachments>([&](TDlgPublicAttachments* ADialog) {
    EXPECT_EQ(ADialog->size(), QSize(774, 447));
    TFrameAttachments* F = Find<TFrameAttachments>(ADialog, "frmAttachments");
    // Five paths give two rows: the picture is taken, the folder and the missing file are skipped,
    // the first link becomes its target, and the second is skipped because its target does not
    // exist.
    Drop(F, {Picture, ProgramFolder.FilePath("文件夹"), ProgramFolder.FilePath("没有.png"), Link, Broken});
    EXPECT_EQ(RowTexts(ListOf(F)), (std::vector<std::string>{"笑脸.png", "报价单.xls"}));
    EXPECT_EQ(RowTexts(ListOf(F), 1)[0], TxFile::PathToUtf8(ProgramFolder.Path()));
    ClickOn(ADialog, "btnOK");
  });
  EXPECT_TRUE(TDlgPublicAttachments_UI::Show(Panel(), Panel()->Commands(), 1));
  // Full paths are stored although the list shows name and folder in separate columns. The link is
  // stored as the path of its target.
  EXPECT_EQ(Sys->PublicAttachmentsText, Picture + "\r\n" + Target + "\r\n");
}

TEST_F(ListsTest, TheFileEditorAddsLocatesAndDeletesAll) {
  const std::string A = ProgramFolder.WriteFile("a.txt", "x");
  const std::string B = ProgramFolder.WriteFile("b.txt", "x");
  // gone.txt is not created, so its row carries the mark for a lost file. The mark is for display;
  // the stored path stays without it, as the last check shows.
  Sys->PublicAttachmentsText = ProgramFolder.FilePath("gone.txt") + "\r\n";
  OnDialog<TDlgPublicAttachments>([&](TDlgPublicAttachments* ADialog) {
    TFrameAttachments* F = Find<TFrameAttachments>(ADialog, "frmAttachments");
    EXPECT_EQ(RowTexts(ListOf(F)), (std::vector<std::string>{"[失效的文件]gone.txt"}));
    // AskFiles supplies the chosen paths in place of a file selection by the user.
    F->AskFiles = [&] { return std::vector<std::string>{A, ProgramFolder.FilePath("none.txt")}; };
    ClickOn(F, "btnAdd1");
    EXPECT_EQ(MessageTexts().back(), "文件不存在！");
    // One missing file refuses the whole choice: a.txt exists, yet it is not added and the count
    // stays at 1.
    EXPECT_EQ(ListOf(F)->topLevelItemCount(), 1);
    F->AskFiles = [&] { return std::vector<std::string>{A, B}; };
    ClickOn(F, "btnAdd1");
    EXPECT_EQ(RowTexts(ListOf(F)), (std::vector<std::string>{"[失效的文件]gone.txt", "a.txt", "b.txt"}));
    // The last file added is selected, so the first locate below acts on b.txt.
    EXPECT_EQ(F->SelectedIndex(), 2);
    // Locate: the file selected in the file manager, or its folder when gone.
    Desktop.ClearActions();
    // The item can be chosen only while the menu is open, so each use presses the button again.
    const auto More = [&](const char* AItem) {
      ClickOn(F, "btnMore");
      ChooseInOpenMenu(QString::fromUtf8(AItem));
    };
    More("popLocateFile");
    Select(F, 0);
    More("popLocateFile");
    EXPECT_EQ(Desktop.Actions(),
              (std::vector<std::string>{"show file " + B, "open folder " + TxFile::PathToUtf8(ProgramFolder.Path())}));
    // Delete all asks first: No keeps, Yes clears.
    Dialogs.ScriptAnswer(MsgBoxResult::No);
    More("popDeleteAll");
    EXPECT_EQ(MessageTexts().back(), "真的要删除全部文件吗？");
    EXPECT_EQ(ListOf(F)->topLevelItemCount(), 3);
    Dialogs.ScriptAnswer(MsgBoxResult::Yes);
    More("popDeleteAll");
    EXPECT_EQ(ListOf(F)->topLevelItemCount(), 0);
    ClickOn(ADialog, "btnCancel");
  });
  EXPECT_FALSE(TDlgPublicAttachments_UI::Show(Panel(), Panel()->Commands(), 1));
  // Cancel discards the added files and the clearing alike, so the text is the one set at the
  // start.
  EXPECT_EQ(Sys->PublicAttachmentsText, ProgramFolder.FilePath("gone.txt") + "\r\n");
}

TEST_F(ListsTest, ARenamedPictureIsFollowedByRepliesAndTheStoredListEvenAfterCancel) {
  // The folder must exist before the picture is written into it. The stream below lives in its own
  // braces, so the file is closed before the rename touches it.
  fs::create_directories(TxFile::PathFromUtf8(App->imagesFolderPath));
  const std::string Old = App->imagesFolderPath + "笑脸.png";
  const std::string New = App->imagesFolderPath + "大笑.png";
  { std::ofstream(TxFile::PathFromUtf8(Old)) << "png"; }
  Sys->PublicImagesText = Old + "\r\n";
  // The list and the reply are both saved with the old path first, so the rename starts from
  // stored references as well as those in memory.
  ASSERT_TRUE(Sys->SaveToDB_PublicImagesText());
  // The list keeps ownership of the reply. front() needs at least one item, so the test relies on
  // the started program having one.
  TKnowledge* Reply = KnowledgeList->Items().front().get();
  Reply->ImageFilePath = Old;
  ASSERT_TRUE(Reply->DB_Update());
  OnDialog<TDlgPublicImages>([&](TDlgPublicImages* ADialog) {
    EXPECT_EQ(ADialog->size(), QSize(602, 387));
    TFrameImages* F = Find<TFrameImages>(ADialog, "frmImages");
    Select(F, 0);
    // Armed from inside the picture dialog's handler: the rename dialog opens on top of it, and
    // the outer handler continues once the inner one is closed.
    OnDialog<TDlgRenameImageFile>([](TDlgRenameImageFile* ARename) {
      // The name is typed without an extension; the row becomes 大笑.png, so the old extension is
      // kept.
      Find<QLineEdit>(ARename, "Edit1")->setText(QStringLiteral("大笑"));
      ClickOn(ARename, "btnOK");
    });
    ClickOn(F, "btnRename");
    EXPECT_TRUE(F->IsRenamed());
    EXPECT_EQ(RowTexts(ListOf(F)), (std::vector<std::string>{"大笑.png"}));
    ClickOn(ADialog, "btnCancel");
  });
  // Show reports true despite Cancel, because the file has already been renamed on disk and the
  // list had to follow it.
  EXPECT_TRUE(TDlgPublicImages_UI::Show(Panel(), Panel()->Commands(), 1));
  EXPECT_TRUE(TxFile::FileExists(New));
  EXPECT_FALSE(TxFile::FileExists(Old));
  // No reference is left on the old name, in memory or stored.
  EXPECT_EQ(Sys->PublicImagesText, New + "\r\n");
  EXPECT_EQ(Reply->ImageFilePath, New);
}

TEST_F(ListsTest, ARenameFollowsEveryRowNamingThePicture) {
  fs::create_directories(TxFile::PathFromUtf8(App->imagesFolderPath));
  const std::string Old = App->imagesFolderPath + "笑脸.png";
  const std::string Other = App->imagesFolderPath + "other.png";
  const std::string New = App->imagesFolderPath + "大笑.png";
  { std::ofstream(TxFile::PathFromUtf8(Old)) << "png"; }
  { std::ofstream(TxFile::PathFromUtf8(Other)) << "png"; }
  // The same picture is listed twice with another one between, so a rename that changed just the
  // selected row would leave the third row on a path that no longer exists.
  Sys->PublicImagesText = Old + "\r\n" + Other + "\r\n" + Old + "\r\n";
  ASSERT_TRUE(Sys->SaveToDB_PublicImagesText());
  OnDialog<TDlgPublicImages>([&](TDlgPublicImages* ADialog) {
    TFrameImages* F = Find<TFrameImages>(ADialog, "frmImages");
    ASSERT_EQ(RowTexts(ListOf(F)).size(), 3u);
    Select(F, 0);
    OnDialog<TDlgRenameImageFile>([](TDlgRenameImageFile* ARename) {
      Find<QLineEdit>(ARename, "Edit1")->setText(QStringLiteral("大笑"));
      ClickOn(ARename, "btnOK");
    });
    ClickOn(F, "btnRename");
    EXPECT_EQ(RowTexts(ListOf(F)), (std::vector<std::string>{"大笑.png", "other.png", "大笑.png"}));
    ClickOn(ADialog, "btnOK");
  });
  EXPECT_TRUE(TDlgPublicImages_UI::Show(Panel(), Panel()->Commands(), 1));
  EXPECT_EQ(Sys->PublicImagesText.find(Old), std::string::npos) << Sys->PublicImagesText;
  // The exact text also proves that the order, the duplicate and the unrelated picture are left as
  // they were.
  EXPECT_EQ(Sys->PublicImagesText, New + "\r\n" + Other + "\r\n" + New + "\r\n");
}

TEST_F(ListsTest, TheQuickBarShowsTwoRowsAtMostWithMoreLastAndNothingClipped) {
  TFrameQuickPhrases* Bar = QuickBar();
  QLabel* MoreLabel = Find<QLabel>(Bar, "lblPhraseMore");
  // Three texts are tried on the same bar: many short phrases in groups, a long phrase with one
  // containing a break, and an empty list.
  for (const std::string& Text :
       {std::string("你好\r\n\r\n在\r\n在的\r\n\r\n是\r\n是的\r\n\r\n好\r\n好的\r\n好了\r\n\r\n"
                    "可以\r\n可以的\r\n\r\n没\r\n没有\r\n\r\n不能\r\n\r\n谢谢\r\n谢谢你"),
        std::string("你好，有需要帮忙的吗？\r\nA#13#10B"), std::string()}) {
    Sys->QuickPhrasesText = Text;
    // Must be read before BuildLabels, which may move the label. In the last pass it is the
    // position left by the second text.
    const QPoint MoreBefore = MoreLabel->pos();
    Bar->BuildLabels();
    const auto Labels = Bar->PhraseLabels();
    // Labels of one row share the same top, so the number of distinct tops is the number of rows
    // used.
    std::set<int> Rows;
    for (std::size_t I = 0; I < Labels.size(); ++I) {
      const QRect At = Labels[I]->geometry();
      EXPECT_TRUE(Bar->rect().contains(At)) << U(Labels[I]->text()) << " is clipped";
      // The caption fits its label.
      EXPECT_LE(Labels[I]->fontMetrics().horizontalAdvance(Labels[I]->text()), At.width()) << U(Labels[I]->text());
      Rows.insert(At.top());
      // Comparing with the earlier labels is enough to check each pair once.
      for (std::size_t J = 0; J < I; ++J) EXPECT_FALSE(At.intersects(Labels[J]->geometry())) << I << " over " << J;
      EXPECT_FALSE(At.intersects(MoreLabel->geometry())) << U(Labels[I]->text()) << " under [更多]";
    }
    EXPECT_LE(Rows.size(), 2u);
    if (Labels.empty()) {
      // With no label at all "[更多]" stays where it was.
      EXPECT_EQ(MoreLabel->pos(), MoreBefore);
      continue;
    }
    // "[更多]" comes after the last label, on its row or the next.
    const QRect Last = Labels.back()->geometry();
    const QRect More = MoreLabel->geometry();
    EXPECT_TRUE(Bar->rect().contains(More));
    // QRect::right() is the last column inside the rectangle, so a left edge greater than it means
    // the two do not overlap.
    EXPECT_TRUE((More.top() == Last.top() && More.left() > Last.right()) || More.top() > Last.top());
  }
  // The panel's width fits the default list in two rows with some left off.
  Sys->QuickPhrasesText = "你好，有需要帮忙的吗？\r\nA#13#10B";
  Bar->BuildLabels();
  const auto Labels = Bar->PhraseLabels();
  ASSERT_EQ(Labels.size(), 2u);
  // A label is shortened to what fits the bar, while a break inside a phrase is left out of its
  // caption and kept in the tooltip, so A#13#10B reads AB.
  EXPECT_EQ(U(Labels[0]->text()), "你好，..");
  EXPECT_EQ(U(Labels[1]->text()), "AB");
  EXPECT_EQ(Labels[1]->toolTip(), QStringLiteral("A\nB"));
}

TEST_F(ListsTest, QuickPhraseClicksAndMenuItemsSendOnlyWhileDocked) {
  TFrameQuickPhrases* Bar = QuickBar();
  // Covers a blank line between phrases, a break inside a phrase and a phrase too long for a menu
  // caption.
  Sys->QuickPhrasesText = "谢谢\r\n\r\nA#13#10B\r\n" + std::string(45, 'x');
  Bar->BuildLabels();
  Desktop.ClearActions();
  QTest::mouseClick(Bar->PhraseLabels()[0], Qt::LeftButton);
  // Without a docked chat there is nowhere to send, so the click must record no paste.
  EXPECT_TRUE(Pastes().empty());

  Dock();
  QTest::mouseClick(Bar->PhraseLabels()[0], Qt::LeftButton);
  // Index 1 is A#13#10B: the blank line gets no label. When sent, the mark turns into a real
  // "\r\n".
  QTest::mouseClick(Bar->PhraseLabels()[1], Qt::LeftButton);
  EXPECT_EQ(Pastes(), (std::vector<std::string>{"paste text:谢谢", "paste text:A\r\nB"}));

  // "[更多]" opens the menu of every phrase.
  ClickOn(Bar, "lblPhraseMore");
  ASSERT_TRUE(MenuIsOpen());
  QMenu* Menu = Find<QMenu>(Bar, "PopupMenu1");
  std::vector<std::string> Captions;
  for (QAction* Action : Menu->actions()) Captions.push_back(Action->isSeparator() ? "-" : U(Action->text()));
  // In the menu a blank line becomes a separator and a break becomes a space. The 45 letters are
  // cut to 37 plus three dots, 40 characters in all. actions() lists hidden items too, which is
  // why the icon check below tests isVisible.
  EXPECT_EQ(Captions, (std::vector<std::string>{"谢谢", "-", "A B", std::string(37, 'x') + "...", "发送短语", "-",
                                                "快捷短语设置"}));
  // Each phrase item carries the send picture.
  const QAction* Setting = Find<QAction>(Bar, "popPublicPhrasesSetting");
  for (QAction* Action : Menu->actions())
    if (!Action->isSeparator() && Action->isVisible() && Action != Setting) {
      EXPECT_FALSE(Action->icon().isNull()) << U(Action->text());
    }
  Desktop.ClearActions();
  ChooseInOpenMenu(QString::fromStdString(std::string(37, 'x') + "..."));
  // The shortened caption is for display; choosing it must send all 45 letters.
  EXPECT_EQ(Pastes(), (std::vector<std::string>{"paste text:" + std::string(45, 'x')}));
  // A second opening replaces the items instead of adding to them.
  ClickOn(Bar, "lblPhraseMore");
  // Three phrases, their separator and the three closing entries make 7, the same as at the first
  // opening.
  EXPECT_EQ(Menu->actions().size(), 7);
  // Closes the popup so that it does not stay open beyond the test.
  Menu->close();
}

TEST_F(ListsTest, TheQuickPhraseDialogFromThePanelRebuildsTheBar) {
  Sys->QuickPhrasesText = "你好";
  QuickBar()->BuildLabels();
  OnDialog<TDlgQuickPhrases>([this](TDlgQuickPhrases* ADialog) {
    EXPECT_EQ(ADialog->windowTitle(), QStringLiteral("快捷短语"));
    AnswerText(QStringLiteral("再见"));
    ClickOn(ADialog, "btnAdd1");
    ClickOn(ADialog, "btnOK");
  });
  QMenu* Settings = Find<QMenu>(Panel(), "MenuSetting");
  ASSERT_NE(Find<QAction>(Settings, "MenuQuickPhrases"), nullptr);
  // Returns after the dialog is closed. The test does not call BuildLabels again, so the second
  // label can come only from the program's own rebuild.
  Choose(Panel(), "MenuQuickPhrases");
  const auto Labels = QuickBar()->PhraseLabels();
  ASSERT_EQ(Labels.size(), 2u);
  EXPECT_EQ(U(Labels[1]->text()), "再见");
  // The tray and the panel offer all four lists.
  QMenu* Tray = TrayMenu();
  // EXPECT with the name attached lets the loop go on, so one run reports each missing item.
  for (const char* Name : {"popPublicPhrases", "popPublicImages", "popPublicAttachments", "popQuickPhrases"})
    EXPECT_NE(Tray->findChild<QAction*>(QString::fromUtf8(Name)), nullptr) << Name;
  for (const char* Name : {"MenuPublicPhrases", "MenuPublicImages", "MenuPublicAttachments"})
    EXPECT_NE(Settings->findChild<QAction*>(QString::fromUtf8(Name)), nullptr) << Name;
}

TEST_F(ListsTest, QuickLabelsTurnLimeUnderTheMouseAndBackAfter) {
  Sys->QuickPhrasesText = "你好";
  TFrameQuickPhrases* Bar = QuickBar();
  Bar->BuildLabels();
  // The cast gives both entries the same pointer type, which the braced list needs to deduce its
  // element type.
  for (QLabel* Label : {static_cast<QLabel*>(Bar->PhraseLabels()[0]), Find<QLabel>(Bar, "lblPhraseMore")}) {
    // The events are sent directly, so the result does not depend on where the real pointer is.
    QEnterEvent Enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
    QApplication::sendEvent(Label, &Enter);
    // A label paints its Window colour when autoFillBackground is on, so the flag and the colour
    // are checked together; on leaving, switching the flag off is enough to remove the lime.
    EXPECT_TRUE(Label->autoFillBackground());
    EXPECT_EQ(Label->palette().color(QPalette::Window), QColor(0, 255, 0));
    QEvent Leave(QEvent::Leave);
    QApplication::sendEvent(Label, &Leave);
    EXPECT_FALSE(Label->autoFillBackground());
    EXPECT_EQ(Label->palette().color(QPalette::WindowText), QColor(Qt::black));
  }
}
