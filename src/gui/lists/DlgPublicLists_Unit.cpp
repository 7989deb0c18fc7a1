#include "lists/DlgPublicLists_Unit.h"

#include <QLabel>

#include "app/Unit_Procedure.h"
#include "app/zVarMan.h"
#include "common/zWidgetHandle.h"
#include "data/Unit_DataGlobals.h"
#include "data/Unit_Sys.h"
#include "db/zAnyDB_Firedac_Firebird.h"
#include "lists/FrameAttachments_Unit.h"
#include "lists/FrameImages_Unit.h"
#include "lists/FramePhrases_Unit.h"
#include "platform/zUserDialogs.h"
#include "ui/Unit_ListTexts.h"

TDlgListBase::TDlgListBase(QWidget* AOwner, int AClientWidth, int AClientHeight, const QString& ACaption)
    : TBaseDlgOKCancel(AOwner, AClientWidth, AClientHeight) {
  setWindowTitle(ACaption);
}

void TDlgListBase::Init_(std::int32_t /*ACurrentBoardID*/) {}

void TDlgListBase::SetFrame(TFrameListBase* AFrame, TColumn AColumn, TSave ASave) {
  FFrame = AFrame;
  FColumn = AColumn;
  FSave = ASave;
  AFrame->setGeometry(0, 0, width(), pnlOKCancel->y());
  if (Sys != nullptr) AFrame->SetStringsText(Sys->*AColumn);
}

bool TDlgListBase::CanAccept() {
  if (Sys == nullptr || FFrame == nullptr) return false;
  TSys& Record = *Sys;
  if (TListTexts::StoreListText(Record.*FColumn, FFrame->StringsText(), [&] { return (Record.*FSave)(); })) return true;
  const std::string Why = AnyDB != nullptr ? AnyDB->LastExceptionMessage : std::string();
  TProcedure::MsgBox(WidgetHandle(this), "列表没有保存到数据库。#13#10#13#10" + Why, "数据库", MsgBoxFlag::IconStop);
  return false;
}

QLabel* TDlgListBase::AddGroupNote() {
  auto* Note = new QLabel(QStringLiteral("注：可以插入一个空行进行分组"), pnlOKCancel);
  Note->setObjectName(QStringLiteral("lblNote"));
  Note->move(12, 14);
  MakeGreenNote(Note);
  Note->hide();
  return Note;
}

TDlgPublicPhrases::TDlgPublicPhrases(QWidget* AOwner)
    : TDlgListBase(AOwner, 594, 447, QStringLiteral("常用短语")), frmPhrases(new TFramePhrases(this)) {
  SetFrame(frmPhrases, &TSys::PublicPhrasesText, &TSys::SaveToDB_PublicPhrasesText);
  lblNote = AddGroupNote();
}

TDlgPublicImages::TDlgPublicImages(QWidget* AOwner)
    : TDlgListBase(AOwner, 602, 387, QStringLiteral("常用图片")), frmImages(new TFrameImages(this)) {
  SetFrame(frmImages, &TSys::PublicImagesText, &TSys::SaveToDB_PublicImagesText);
  frmImages->Init_ForDragFile();
}

TDlgPublicAttachments::TDlgPublicAttachments(QWidget* AOwner)
    : TDlgListBase(AOwner, 774, 447, QStringLiteral("常用文件")), frmAttachments(new TFrameAttachments(this)) {
  SetFrame(frmAttachments, &TSys::PublicAttachmentsText, &TSys::SaveToDB_PublicAttachmentsText);
  frmAttachments->Init_ForDragFiles();
}

TDlgQuickPhrases::TDlgQuickPhrases(QWidget* AOwner)
    : TDlgListBase(AOwner, 594, 447, QStringLiteral("快捷短语")), frmPhrases(new TFramePhrases(this)) {
  SetFrame(frmPhrases, &TSys::QuickPhrasesText, &TSys::SaveToDB_QuickPhrasesText);
  lblNote = AddGroupNote();
}

bool TDlgPublicPhrases_UI::Show(QWidget* AOwner, std::int32_t ACurrentBoardID) {
  TDlgPublicPhrases Dialog(AOwner);
  Dialog.Init_(ACurrentBoardID);
  return Dialog.exec() == QDialog::Accepted;
}

bool TDlgPublicImages_UI::Show(QWidget* AOwner, std::int32_t ACurrentBoardID) {
  TDlgPublicImages Dialog(AOwner);
  Dialog.Init_(ACurrentBoardID);
  const bool Stored = Dialog.exec() == QDialog::Accepted;
  return Stored || Dialog.frmImages->IsRenamed;
}

bool TDlgPublicAttachments_UI::Show(QWidget* AOwner, std::int32_t ACurrentBoardID) {
  TDlgPublicAttachments Dialog(AOwner);
  Dialog.Init_(ACurrentBoardID);
  return Dialog.exec() == QDialog::Accepted;
}

bool TDlgQuickPhrases_UI::Show(QWidget* AOwner) {
  TDlgQuickPhrases Dialog(AOwner);
  return Dialog.exec() == QDialog::Accepted;
}
