/*
 * Drives the program's dialogs as a user would: the tests fill named child widgets, click named
 * buttons and check the returned value, the message texts and the desktop actions that were
 * recorded. A modal Show call blocks until its dialog closes, so the steps inside it are handed to
 * WhenDialogOpens before the call. The picture chooser is answered by a hook function instead,
 * which returns ChosenByHook and notes StartFolderSeen; both are globals and have to be set or
 * read around each call. Where only the state of a dialog matters, it is built directly and not
 * run.
 */
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <filesystem>
#include <fstream>

#include "GuiFixture.h"
#include "gui/about/DlgAbout_Unit.h"
#include "gui/about/DlgSplash_Unit.h"
#include "gui/about/zKorLinkLabel.h"
#include "core/app/Unit_App.h"
#include "core/app/Unit_Copyright.h"
#include "gui/common/Unit_Procedure_UI.h"
#include "core/data/Unit_DataGlobals.h"
#include "core/data/Unit_Sys.h"
#include "gui/dialogs/DlgBoard_Unit.h"
#include "gui/dialogs/DlgFolder_Unit.h"
#include "gui/dialogs/DlgPhrase_Unit.h"
#include "gui/dialogs/DlgRenameImageFile_Unit.h"
#include "core/util/xFile.h"

namespace fs = std::filesystem;

namespace {

// The tests use App, Sys and Panel(), which need a started program. A failed start is fatal in
// SetUp, so the test body is then skipped.
class DialogTest : public TGuiFixture {
 protected:
  void SetUp() override { ASSERT_EQ(Start(), TStartUpResult::srRunning); }
  // Runs after a failed assertion too, so a hook set by one test cannot answer the chooser of the
  // next.
  void TearDown() override { TProcedure_UI::SetFileDialogHook(nullptr); }

  // A small picture file of a real format.
  std::string WritePicture(const std::string& APath) {
    // QImage::save creates no folders, so the parent must exist first; an existing one is left as
    // it is.
    fs::create_directories(TxFile::PathFromUtf8(APath).parent_path());
    QImage Image(4, 4, QImage::Format_RGB32);
    Image.fill(Qt::red);
    EXPECT_TRUE(Image.save(QString::fromStdString(APath), "PNG"));
    return APath;
  }
};

// A plain function has no captures, so the answer and the folder it was offered pass through these
// globals.
std::string ChosenByHook;
std::string StartFolderSeen;
// An empty ChosenByHook plays a user who cancels.
std::string AnswerWithChosen(const std::string& AStartFolder, const std::string&) {
  StartFolderSeen = AStartFolder;
  return ChosenByHook;
}

}  // namespace

TEST_F(DialogTest, TheBoardDialogRefusesAnEmptyNameAndAcceptsALongOneAfterSayingSo) {
  WhenDialogOpens([this](QWidget* ADialog) {
    auto* Dialog = qobject_cast<TDlgBoard*>(ADialog);
    ASSERT_NE(Dialog, nullptr);
    EXPECT_EQ(Dialog->windowTitle(), QStringLiteral("增加版块"));
    EXPECT_EQ(Dialog->size(), QSize(361, 191));
    // Three blanks count as empty, so a name made of them is refused like a missing one.
    QTest::keyClicks(Find<QLineEdit>(Dialog, "EditBoardName"), QStringLiteral("   "));
    ClickOn(Dialog, "btnOK");
    EXPECT_TRUE(Dialog->isVisible());
    EXPECT_EQ(MessageTexts().back(), "内容不能为空！");
    // A Chinese character counts as two, so five of them make 10 against the limit of 8: too long,
    // and still accepted.
    Find<QLineEdit>(Dialog, "EditBoardName")->setText(QStringLiteral("五个汉字啊"));
    ClickOn(Dialog, "btnOK");
  });
  std::string Name;
  EXPECT_TRUE(TDlgBoard_UI::Show_Add(Panel(), Name));
  EXPECT_EQ(Name, "五个汉字啊");
  EXPECT_EQ(MessageTexts().back(), "版块名称超出8个字符或者4个汉字，软件只能显示8个字符或者4个汉字!");
}

TEST_F(DialogTest, TheFolderDialogReturnsTheNameAsTypedAndCancelKeepsIt) {
  WhenDialogOpens([](QWidget* ADialog) {
    auto* Dialog = qobject_cast<TDlgFolder*>(ADialog);
    ASSERT_NE(Dialog, nullptr);
    EXPECT_EQ(Dialog->windowTitle(), QStringLiteral("修改文件夹"));
    EXPECT_EQ(Find<QLineEdit>(Dialog, "EditFolderName")->text(), QStringLiteral("旧名"));
    // The blanks must come back untouched, unlike in the picture rename dialog, which cuts them.
    Find<QLineEdit>(Dialog, "EditFolderName")->setText(QStringLiteral(" 新名 "));
    ClickOn(Dialog, "btnOK");
  });
  std::string Name = "旧名";
  EXPECT_TRUE(TDlgFolder_UI::Show_Modify(Panel(), Name));
  EXPECT_EQ(Name, " 新名 ");

  WhenDialogOpens(
      [](QWidget* ADialog) { QTest::mouseClick(ADialog->findChild<QPushButton*>("btnCancel"), Qt::LeftButton); });
  // Name still holds the result of the first round, so an unchanged value shows that cancel wrote
  // nothing back.
  EXPECT_FALSE(TDlgFolder_UI::Show_Modify(Panel(), Name));
  EXPECT_EQ(Name, " 新名 ");
}

TEST_F(DialogTest, RenamingAPictureToAnotherFilesNameIsRefused) {
  const std::string Old = WritePicture(App->imagesFolderPath + "笑脸.png");
  WritePicture(App->imagesFolderPath + "哭脸.png");
  WhenDialogOpens([this](QWidget* ADialog) {
    auto* Dialog = qobject_cast<TDlgRenameImageFile*>(ADialog);
    ASSERT_NE(Dialog, nullptr);
    EXPECT_EQ(Find<QLineEdit>(Dialog, "Edit1")->text(), QStringLiteral("笑脸"));
    EXPECT_EQ(Find<QLabel>(Dialog, "lblExtName")->text(), QStringLiteral(".png"));
    // The field holds the name without its extension, so this collides with the second picture
    // made above.
    Find<QLineEdit>(Dialog, "Edit1")->setText(QStringLiteral("哭脸"));
    ClickOn(Dialog, "btnOK");
    EXPECT_TRUE(Dialog->isVisible());
    EXPECT_EQ(MessageTexts().back(), "新文件已经存在，文件名不能重复！");
    // A free name is taken, with its blanks cut before the extension is put back: " 大笑 " gives
    // "大笑.png".
    Find<QLineEdit>(Dialog, "Edit1")->setText(QStringLiteral(" 大笑 "));
    ClickOn(Dialog, "btnOK");
  });
  EXPECT_EQ(TDlgRenameImageFile_UI::Show(Panel(), Old), "大笑.png");
}

TEST_F(DialogTest, APictureTheChooserCouldNotCopyIsToldNotTakenAsCancel) {
  TProcedure_UI::SetFileDialogHook(&AnswerWithChosen);
  ChosenByHook = WritePicture(ProgramFolder.FilePath("elsewhere/表情.png"));
  // The images folder cannot be made: a file has its name.
  std::filesystem::remove_all(TxFile::PathFromUtf8(App->imagesFolderPath));
  // The path ends in a separator and parent_path() drops just that, so the file gets the name of
  // the images folder itself.
  std::ofstream(TxFile::PathFromUtf8(App->imagesFolderPath).parent_path()) << "x";
  Dialogs.Clear();
  // A cancel gives an empty result as well; the message box is what tells the two apart.
  EXPECT_EQ(TProcedure_UI::OpenDialog_SelectImageFile(Panel(), ""), "");
  ASSERT_EQ(Dialogs.MessageBoxes().size(), 1u);
  // rfind from position 0 can match only at the start, which makes this a prefix test.
  EXPECT_EQ(Dialogs.MessageBoxes()[0].Text.rfind("图片没有复制到软件的图片文件夹", 0), 0u);
}

TEST_F(DialogTest, ThePictureChooserCopiesOutsidePicturesIntoTheImagesFolder) {
  TProcedure_UI::SetFileDialogHook(&AnswerWithChosen);
  const std::string Outside = WritePicture(ProgramFolder.FilePath("elsewhere/表情.png"));

  ChosenByHook = Outside;
  const std::string First = TProcedure_UI::OpenDialog_SelectImageFile(Panel(), "");
  EXPECT_EQ(First, App->imagesFolderPath + "表情.png");
  EXPECT_TRUE(TxFile::FileExists(First));
  // No folder has been chosen yet, so the chooser starts on the desktop.
  EXPECT_EQ(StartFolderSeen, Desktop.DesktopFolderPath);
  EXPECT_EQ(Sys->FStates->General->LastImageFolder, ProgramFolder.FilePath("elsewhere") + "/");

  // The same name again gets the time stamp; the folder chosen last is where
  // the chooser starts now.
  const std::string Second = TProcedure_UI::OpenDialog_SelectImageFile(Panel(), "");
  EXPECT_EQ(StartFolderSeen, ProgramFolder.FilePath("elsewhere") + "/");
  EXPECT_NE(Second, First);
  EXPECT_EQ(Second.rfind(App->imagesFolderPath + "表情_", 0), 0u);
  // The pattern lends only its length: a four-digit year and five two-digit parts, 14 characters.
  EXPECT_EQ(Second.size(), (App->imagesFolderPath + "表情_yyyymmddhhnnss.png").size());

  // A picture inside the images folder stays where it is.
  ChosenByHook = First;
  EXPECT_EQ(TProcedure_UI::OpenDialog_SelectImageFile(Panel(), ""), First);

  ChosenByHook.clear();
  // Cancel gives an empty string even when a path is passed in, so a caller has to keep its old
  // picture itself.
  EXPECT_EQ(TProcedure_UI::OpenDialog_SelectImageFile(Panel(), First), "");
}

TEST_F(DialogTest, ThePhraseDialogKeepsThePictureOnCancelAndShowsAMissingOneWithoutPreview) {
  const std::string Picture = WritePicture(App->imagesFolderPath + "图.png");
  WhenDialogOpens([](QWidget* ADialog) {
    auto* Dialog = qobject_cast<TDlgPhrase*>(ADialog);
    ASSERT_NE(Dialog, nullptr);
    EXPECT_EQ(Dialog->windowTitle(), QStringLiteral("修改回复"));
    EXPECT_EQ(Find<QLabel>(Dialog, "lblFileName")->text(), QStringLiteral("图片文件：图.png"));
    ClickOn(Dialog, "btnDeleteImage");
    // The picture is gone from the dialog at once, but Image outside must keep its path unless OK
    // is clicked.
    EXPECT_TRUE(Dialog->ImageFilePath().empty());
    Find<QPlainTextEdit>(Dialog, "Memo1")->setPlainText(QStringLiteral("改过的"));
    ClickOn(Dialog, "btnCancel");
  });
  std::string Text = "原来的";
  std::string Image = Picture;
  EXPECT_FALSE(TDlgPhrase_UI::Show_Modify(Panel(), Panel()->Commands(), Text, Image));
  EXPECT_EQ(Text, "原来的");
  EXPECT_EQ(Image, Picture);

  TDlgPhrase Dialog(Panel(), Panel()->Commands());
  Dialog.SetImageFilePath(ProgramFolder.FilePath("missing.png"));
  // The path is kept although no such file exists; just the name label and the preview stay empty.
  EXPECT_EQ(Dialog.ImageFilePath(), ProgramFolder.FilePath("missing.png"));
  EXPECT_TRUE(Find<QLabel>(&Dialog, "lblFileName")->text().isEmpty());
  EXPECT_EQ(Find<QLabel>(&Dialog, "Image1")->pixmap().isNull(), true);
}

TEST_F(DialogTest, NamesHoldNoMoreThanTheirStoredColumns) {
  TDlgBoard Board(Panel());
  auto* BoardName = Find<QLineEdit>(&Board, "EditBoardName");
  // The limit is read from what is left of an overlong text: 30 characters become 20 here, 120
  // become 100 for a folder.
  BoardName->setText(QString(30, QChar(u'版')));
  EXPECT_EQ(BoardName->text().size(), 20);
  TDlgFolder Folder(Panel());
  auto* FolderName = Find<QLineEdit>(&Folder, "EditFolderName");
  FolderName->setText(QString(120, QChar(u'夹')));
  EXPECT_EQ(FolderName->text().size(), 100);
}

TEST_F(DialogTest, ThePhraseMemoHoldsAtMost500Characters) {
  TDlgPhrase Dialog(Panel(), Panel()->Commands());
  Find<QPlainTextEdit>(&Dialog, "Memo1")->setPlainText(QString(600, QChar(u'字')));
  // PhraseText is UTF-8, where this character takes three bytes: 500 of the 600 are kept, which
  // makes 1500 bytes.
  EXPECT_EQ(Dialog.PhraseText().size(), 500u * 3);
}

TEST_F(DialogTest, TheAboutWindowShowsTheIdentityAndOpensItsLinks) {
  TDlgAbout About(Panel());
  EXPECT_EQ(About.windowTitle(), QStringLiteral("关于本软件"));
  EXPECT_EQ(About.size(), QSize(523, 209));
  EXPECT_EQ(Find<QLabel>(&About, "lblVersion")->text(), QStringLiteral("软件版本：1.2.0"));
  ClickOn(&About, "lblWebsite");
  ClickOn(&About, "lblWorkDir");
  const auto& Actions = Desktop.Actions();
  // Must stop the test on failure, since size() - 2 would wrap around with fewer than two entries.
  ASSERT_GE(Actions.size(), 2u);
  EXPECT_EQ(Actions[Actions.size() - 2], "open address " + Copyright->CompanyWebsiteNoSlash());
  EXPECT_EQ(Actions.back(), "open folder " + App->ExePath);
}

TEST_F(DialogTest, TheSplashClosesItselfAfterItsTime) {
  TDlgSplash Splash(nullptr, 200);
  EXPECT_EQ(Splash.size(), QSize(396, 210));
  EXPECT_EQ(Find<QLabel>(&Splash, "lblVersion")->text(), QStringLiteral("软件版本：1.2.0"));
  // Blocks until the splash ends itself; nobody clicks here, so one that stayed open would hang
  // the test.
  EXPECT_EQ(Splash.exec(), QDialog::Accepted);
  EXPECT_LT(Splash.RemainingMilliSeconds(), 0);
}
