/*
 * Shows the modal editors for the four stored lists: public phrases, pictures, files and quick
 * phrases. Each dialog builds its own list frame and hands it to SetFrame, which fits it above the
 * button panel and fills it from the global settings object. The list kind given to the base
 * constructor picks both the text that is loaded and the list that is saved, so the two stay
 * matched. Accepting passes the frame's text to the commands object, which has to outlive the
 * dialog. The static Show functions wrap construction, the modal loop and the result.
 */
#include "gui/lists/DlgPublicLists_Unit.h"

#include <QLabel>

#include "core/app/Unit_Procedure.h"
#include "core/app/zVarMan.h"
#include "gui/common/zWidgetHandle.h"
#include "core/data/Unit_DataGlobals.h"
#include "core/data/Unit_Sys.h"
#include "core/db/zAnyDB_Firedac_Firebird.h"
#include "gui/lists/FrameAttachments_Unit.h"
#include "gui/lists/FrameImages_Unit.h"
#include "gui/lists/FramePhrases_Unit.h"
#include "core/platform/zUserDialogs.h"
#include "core/ui/Unit_KnowledgeCommands.h"
#include "core/ui/Unit_ListTexts.h"

TDlgListBase::TDlgListBase(QWidget* AOwner, TKnowledgeCommands& ACommands, TListKind AKind, int AClientWidth,
                           int AClientHeight, const QString& ACaption)
    : TBaseDlgOKCancel(AOwner, AClientWidth, AClientHeight), FCommands(ACommands), FKind(AKind) {
  setWindowTitle(ACaption);
}

// Does nothing with the board. It is not virtual, so a version in a derived class would not be
// reached through the base.
void TDlgListBase::Init_(std::int32_t /*ACurrentBoardID*/) {}

void TDlgListBase::SetFrame(TFrameListBase* AFrame) {
  FFrame = AFrame;
  // The frame gets the area from the top down to the panel, so the panel must already be in
  // position here.
  AFrame->setGeometry(0, 0, width(), pnlOKCancel->y());
  // Without the settings object the frame is still placed and usable, but no text is loaded into
  // it.
  if (Sys == nullptr) return;
  switch (FKind) {
    case TListKind::lkPublicPhrases: AFrame->SetStringsText(Sys->PublicPhrasesText); break;
    case TListKind::lkPublicImages: AFrame->SetStringsText(Sys->PublicImagesText); break;
    case TListKind::lkPublicAttachments: AFrame->SetStringsText(Sys->PublicAttachmentsText); break;
    case TListKind::lkQuickPhrases: AFrame->SetStringsText(Sys->QuickPhrasesText); break;
  }
}

// Saving is part of the check itself: a false from SaveList refuses the OK. Without a frame there
// is nothing to save, so OK is refused as well.
bool TDlgListBase::CanAccept() {
  return FFrame != nullptr && FCommands.SaveList(WidgetHandle(this), FKind, FFrame->StringsText());
}

// The note is a child of the button panel, so its position counts from the panel's corner and Qt
// deletes it with the panel.
QLabel* TDlgListBase::AddGroupNote() {
  auto* Note = new QLabel(QStringLiteral("注：可以插入一个空行进行分组"), pnlOKCancel);
  Note->setObjectName(QStringLiteral("lblNote"));
  Note->move(12, 14);
  MakeGreenNote(Note);
  Note->hide();
  return Note;
}

TDlgPublicPhrases::TDlgPublicPhrases(QWidget* AOwner, TKnowledgeCommands& ACommands)
    : TDlgListBase(AOwner, ACommands, TListKind::lkPublicPhrases, 594, 447, QStringLiteral("常用短语")),
      frmPhrases(new TFramePhrases(this)) {
  SetFrame(frmPhrases);
  lblNote = AddGroupNote();
}

TDlgPublicImages::TDlgPublicImages(QWidget* AOwner, TKnowledgeCommands& ACommands)
    : TDlgListBase(AOwner, ACommands, TListKind::lkPublicImages, 602, 387, QStringLiteral("常用图片")),
      frmImages(new TFrameImages(this, ACommands)) {
  SetFrame(frmImages);
  frmImages->Init_ForDragFile();
}

bool TDlgPublicImages::IsPictureRenamed() const { return frmImages->IsRenamed(); }

TDlgPublicAttachments::TDlgPublicAttachments(QWidget* AOwner, TKnowledgeCommands& ACommands)
    : TDlgListBase(AOwner, ACommands, TListKind::lkPublicAttachments, 774, 447, QStringLiteral("常用文件")),
      frmAttachments(new TFrameAttachments(this)) {
  SetFrame(frmAttachments);
  frmAttachments->Init_ForDragFiles();
}

TDlgQuickPhrases::TDlgQuickPhrases(QWidget* AOwner, TKnowledgeCommands& ACommands)
    : TDlgListBase(AOwner, ACommands, TListKind::lkQuickPhrases, 594, 447, QStringLiteral("快捷短语")),
      frmPhrases(new TFramePhrases(this)) {
  SetFrame(frmPhrases);
  lblNote = AddGroupNote();
}

bool TDlgPublicPhrases_UI::Show(QWidget* AOwner, TKnowledgeCommands& ACommands, std::int32_t ACurrentBoardID) {
  TDlgPublicPhrases Dialog(AOwner, ACommands);
  Dialog.Init_(ACurrentBoardID);
  return Dialog.exec() == QDialog::Accepted;
}

bool TDlgPublicImages_UI::Show(QWidget* AOwner, TKnowledgeCommands& ACommands, std::int32_t ACurrentBoardID) {
  TDlgPublicImages Dialog(AOwner, ACommands);
  Dialog.Init_(ACurrentBoardID);
  // The dialog object outlives its modal loop, so the frame can still be asked about renames.
  // Renaming a file and then pressing Cancel leaves Stored false, yet Show returns true and the
  // caller learns of the change.
  const bool Stored = Dialog.exec() == QDialog::Accepted;
  return Stored || Dialog.IsPictureRenamed();
}

bool TDlgPublicAttachments_UI::Show(QWidget* AOwner, TKnowledgeCommands& ACommands, std::int32_t ACurrentBoardID) {
  TDlgPublicAttachments Dialog(AOwner, ACommands);
  Dialog.Init_(ACurrentBoardID);
  return Dialog.exec() == QDialog::Accepted;
}

// Takes no board and skips Init_, unlike the three public lists.
bool TDlgQuickPhrases_UI::Show(QWidget* AOwner, TKnowledgeCommands& ACommands) {
  TDlgQuickPhrases Dialog(AOwner, ACommands);
  return Dialog.exec() == QDialog::Accepted;
}
