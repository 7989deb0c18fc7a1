/*
 * Edits one phrase: its text and an optional picture. TDlgPhrase_UI prepares the dialog for adding
 * or modifying, runs it, and copies text and picture path to the caller only after OK. While it is
 * open, FImageFilePath holds the chosen picture; selecting, deleting and renaming all end in
 * SetImageFilePath, which keeps the preview and the name label in step with it. A rename calls
 * TKnowledgeCommands at once and does not wait for OK.
 */
#include "gui/dialogs/DlgPhrase_Unit.h"

#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <filesystem>

#include "core/app/Unit_Procedure.h"
#include "gui/common/Unit_Procedure_UI.h"
#include "gui/common/zQtText.h"
#include "gui/common/zWidgetHandle.h"
#include "gui/dialogs/DlgRenameImageFile_Unit.h"
#include "core/platform/zPlatform.h"
#include "core/platform/zSystemServices.h"
#include "core/platform/zUserDialogs.h"
#include "core/ui/Unit_KnowledgeCommands.h"
#include "core/util/xFile.h"

namespace {
// Counted in UTF-16 units, as QString::size does, so a character outside the basic plane, such as
// many emoji, takes two.
constexpr int MaxPhraseLength = 500;
}

TDlgPhrase::TDlgPhrase(QWidget* AOwner, TKnowledgeCommands& ACommands)
    : TBaseDlgOKCancel(AOwner, 532, 468),
      Memo1(new QPlainTextEdit(this)),
      Image1(nullptr),
      lblFileName(nullptr),
      btnSelectImage(nullptr),
      btnDeleteImage(nullptr),
      btnRename(nullptr),
      PopupMenuFileName(new QMenu(this)),
      FCommands(ACommands) {
  auto* TextCaption = new QLabel(QStringLiteral("回复文字： (500个字以内)"), this);
  TextCaption->move(12, 10);
  Memo1->setObjectName(QStringLiteral("Memo1"));
  Memo1->setGeometry(12, 28, 508, 150);
  Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  connect(Memo1, &QPlainTextEdit::textChanged, this, [this] {
    // At most 500 characters, as the field holds.
    const QString Text = Memo1->toPlainText();
    // The setPlainText below raises textChanged again. That nested call finds 500 characters and
    // returns here, which ends the recursion.
    if (Text.size() <= MaxPhraseLength) return;
    QTextCursor Cursor = Memo1->textCursor();
    const int Pos = Cursor.position();
    Memo1->setPlainText(Text.left(MaxPhraseLength));
    // Replacing the text loses the cursor position, so it is put back within the new length. A
    // character typed at position 10 of a full text leaves the cursor at 11 and pushes the last
    // character out; one typed at the end gives 501, limited to 500.
    Cursor.setPosition(std::min(Pos, static_cast<int>(MaxPhraseLength)));
    Memo1->setTextCursor(Cursor);
  });

  auto* PictureCaption = new QLabel(QStringLiteral("回复图片： (在文字回复后面发送一个图片表情)"), this);
  PictureCaption->move(12, 186);
  auto* Area = new QFrame(this);
  Area->setFrameShape(QFrame::Panel);
  Area->setFrameShadow(QFrame::Sunken);
  Area->setGeometry(12, 204, 508, 209);
  Image1 = new QLabel(Area);
  Image1->setObjectName(QStringLiteral("Image1"));
  Image1->setGeometry(8, 8, 397, 169);
  Image1->setAlignment(Qt::AlignCenter);
  lblFileName = new QLabel(Area);
  lblFileName->setObjectName(QStringLiteral("lblFileName"));
  lblFileName->setGeometry(8, 183, 397, 18);
  lblFileName->setStyleSheet(QStringLiteral("color: blue;"));
  lblFileName->setCursor(Qt::PointingHandCursor);
  // With this policy a right click arrives as customContextMenuRequested, which opens the popup
  // menu connected below.
  lblFileName->setContextMenuPolicy(Qt::CustomContextMenu);
  // Lets eventFilter see the mouse enter and leave the label, to underline it like a link.
  lblFileName->installEventFilter(this);
  btnSelectImage = new QPushButton(QStringLiteral("选择图片"), Area);
  btnSelectImage->setObjectName(QStringLiteral("btnSelectImage"));
  btnSelectImage->setGeometry(417, 20, 74, 25);
  btnDeleteImage = new QPushButton(QStringLiteral("删除图片"), Area);
  btnDeleteImage->setObjectName(QStringLiteral("btnDeleteImage"));
  btnDeleteImage->setGeometry(417, 48, 74, 25);
  btnRename = new QPushButton(QStringLiteral("重命名"), Area);
  btnRename->setObjectName(QStringLiteral("btnRename"));
  btnRename->setGeometry(417, 76, 74, 25);

  PopupMenuFileName->setObjectName(QStringLiteral("PopupMenuFileName"));
  PopupMenuFileName->addAction(QStringLiteral("打开文件位置"), this, &TDlgPhrase::Sub_OpenImageLocation);
  PopupMenuFileName->addAction(QStringLiteral("重命名"), this, &TDlgPhrase::Sub_RenameImage);
  connect(lblFileName, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& APos) { PopupMenuFileName->popup(lblFileName->mapToGlobal(APos)); });
  connect(btnSelectImage, &QPushButton::clicked, this, &TDlgPhrase::Sub_SelectImage);
  connect(btnDeleteImage, &QPushButton::clicked, this, &TDlgPhrase::Sub_DeleteImage);
  connect(btnRename, &QPushButton::clicked, this, &TDlgPhrase::Sub_RenameImage);
  // Enter writes a line break in the memo; it does not confirm.
  btnOK->setDefault(false);
  // Push buttons in a dialog are autoDefault from the start. Clearing the default alone would let
  // OK become the default again as soon as it has the focus.
  btnOK->setAutoDefault(false);
  btnCancel->setAutoDefault(false);
  Memo1->clear();
  lblFileName->clear();
}

void TDlgPhrase::Init_ForAdd() { setWindowTitle(QStringLiteral("添加回复")); }

void TDlgPhrase::Init_ForModify(const std::string& APhraseText, const std::string& AImageFilePath) {
  // The textChanged handler is already connected, so a text longer than 500 characters is cut as
  // it is loaded.
  Memo1->setPlainText(Q(APhraseText));
  SetImageFilePath(AImageFilePath);
  setWindowTitle(QStringLiteral("修改回复"));
}

std::string TDlgPhrase::PhraseText() const { return U(Memo1->toPlainText()); }

// Replaces the picture, its preview and its label together; an empty value removes the picture.
// AValue must not refer to FImageFilePath itself, because that is cleared before the assignment.
void TDlgPhrase::SetImageFilePath(const std::string& AValue) {
  FImageFilePath.clear();
  Image1->clear();
  lblFileName->clear();
  FImageFilePath = AValue;
  if (AValue.empty()) return;
  const QPixmap Picture(Q(AValue));
  // The path is kept even when the file cannot be loaded, so OK still returns it although preview
  // and label stay blank.
  if (Picture.isNull()) return;
  // Only pictures larger than the label are scaled; smaller ones keep their size. In the 397 by
  // 169 label, a picture of 800 by 400 is limited by its height and becomes 338 by 169.
  Image1->setPixmap(Picture.width() > Image1->width() || Picture.height() > Image1->height()
                        ? Picture.scaled(Image1->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)
                        : Picture);
  lblFileName->setText(QStringLiteral("图片文件：") + Q(TxFile::PathToUtf8(TxFile::PathFromUtf8(AValue).filename())));
}

void TDlgPhrase::Sub_SelectImage() {
  const std::string Chosen = TProcedure_UI::OpenDialog_SelectImageFile(this, FImageFilePath);
  // An empty result means no file was chosen, and the present picture stays.
  if (!Chosen.empty()) SetImageFilePath(Chosen);
}

// Drops the picture from the phrase only; the file on disk is not touched here.
void TDlgPhrase::Sub_DeleteImage() { SetImageFilePath(""); }

void TDlgPhrase::Sub_RenameImage() {
  // Without an existing file there is nothing to rename, and the command ends without a message.
  if (!TxFile::FileExists(FImageFilePath)) return;
  const std::string NewName = TDlgRenameImageFile_UI::Show(this, FImageFilePath);
  if (NewName.empty()) return;
  // Other phrases and the public picture list may use the same file: they
  // follow the new name, or nothing changes.
  const std::string NewPath = FCommands.RenamePicture(WidgetHandle(this), FImageFilePath, NewName);
  // An empty result leaves the present path in place. After a successful rename the preview is
  // loaded again from the new path.
  if (!NewPath.empty()) SetImageFilePath(NewPath);
}

void TDlgPhrase::Sub_OpenImageLocation() {
  if (!TxFile::FileExists(FImageFilePath)) {
    TProcedure::MsgBox(WidgetHandle(this), "文件不存在，找不着文件！", "", MsgBoxFlag::IconWarning);
    // With the file gone there is nothing to select, so its parent folder is opened instead.
    TPlatform::System().OpenFolder(TxFile::PathToUtf8(TxFile::PathFromUtf8(FImageFilePath).parent_path()));
    return;
  }
  TPlatform::System().ShowFileInFolder(FImageFilePath);
}

bool TDlgPhrase::event(QEvent* AEvent) {
  if (AEvent->type() == QEvent::WindowActivate && IsFirstActive) {
    // Done on the first activation only; later ones leave the cursor where the user put it.
    Memo1->moveCursor(QTextCursor::End);
    Memo1->setFocus();
    const bool Result = TBaseDlgOKCancel::event(AEvent);
    // Cleared after the base call, because the base event reads the flag to decide whether to lift
    // the dialog above its owner. Cleared earlier, it would switch that off.
    IsFirstActive = false;
    return Result;
  }
  return TBaseDlgOKCancel::event(AEvent);
}

bool TDlgPhrase::eventFilter(QObject* AWatched, QEvent* AEvent) {
  if (AWatched == lblFileName && (AEvent->type() == QEvent::Enter || AEvent->type() == QEvent::Leave)) {
    QFont Font = lblFileName->font();
    Font.setUnderline(AEvent->type() == QEvent::Enter);
    lblFileName->setFont(Font);
  }
  // The event is passed on after the font change, so the label still handles it.
  return TBaseDlgOKCancel::eventFilter(AWatched, AEvent);
}

bool TDlgPhrase_UI::Show_Add(QWidget* AOwner, TKnowledgeCommands& ACommands, std::string& APhraseText,
                             std::string& AImageFilePath) {
  TDlgPhrase Dialog(AOwner, ACommands);
  Dialog.Init_ForAdd();
  // The dialog starts blank whatever the two strings hold, and after Cancel they keep their
  // values.
  if (Dialog.exec() != QDialog::Accepted) return false;
  APhraseText = Dialog.PhraseText();
  AImageFilePath = Dialog.ImageFilePath();
  return true;
}

bool TDlgPhrase_UI::Show_Modify(QWidget* AOwner, TKnowledgeCommands& ACommands, std::string& APhraseText,
                                std::string& AImageFilePath) {
  TDlgPhrase Dialog(AOwner, ACommands);
  // The text and picture must be loaded before exec, which returns only when the dialog is closed.
  Dialog.Init_ForModify(APhraseText, AImageFilePath);
  // Cancel leaves the phrase as it was, picture included.
  if (Dialog.exec() != QDialog::Accepted) return false;
  APhraseText = Dialog.PhraseText();
  AImageFilePath = Dialog.ImageFilePath();
  return true;
}
