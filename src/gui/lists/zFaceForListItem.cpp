/*
 * Makes the tree rows of the list editors and fills in their text and icon. A TListRowItem owns
 * its face, and the face points back to the item through FListItem, which the display and
 * selection code use; a face without an item displays nothing.
 */
#include "gui/lists/zFaceForListItem.h"

#include <QApplication>
#include <QFileInfo>
#include <QIcon>
#include <QMimeDatabase>
#include <QStyle>
#include <QTreeWidget>

#include "gui/common/zQtText.h"
#include "core/ui/Unit_ListTexts.h"
#include "core/util/xFile.h"

namespace {

// Looked up by the name alone: the file is not read.
QIcon FileTypeIcon(const std::string& APath) {
  const QMimeType Type = QMimeDatabase().mimeTypeForFile(Q(APath), QMimeDatabase::MatchExtension);
  // The standard file icon stands in when the theme has none for this type.
  return QIcon::fromTheme(Type.iconName(), QApplication::style()->standardIcon(QStyle::SP_FileIcon));
}

}  // namespace

TListRowItem::TListRowItem(std::unique_ptr<TFaceForListItem> AFace) : FFace(std::move(AFace)) {
  // A separator passes a null face, so there is no back link to set.
  if (FFace) FFace->FListItem = this;
}

void TFaceForListItem::AddToListView(QTreeWidget* AListView, std::unique_ptr<TFaceForListItem> ASelf) {
  AListView->addTopLevelItem(new TListRowItem(std::move(ASelf)));
}

void TFaceForListItem::InsertToBefore(QTreeWidget* AListView, int ABeforeIndex,
                                      std::unique_ptr<TFaceForListItem> ASelf) {
  // An index out of range appends: with 3 rows, -1 and 7 both become 3.
  if (ABeforeIndex < 0 || ABeforeIndex > AListView->topLevelItemCount()) ABeforeIndex = AListView->topLevelItemCount();
  AListView->insertTopLevelItem(ABeforeIndex, new TListRowItem(std::move(ASelf)));
}

void TFaceForListItem::SelectItemAndMakeVisible() {
  if (FListItem == nullptr || FListItem->treeWidget() == nullptr) return;
  QTreeWidget* List = FListItem->treeWidget();
  List->clearSelection();
  List->setCurrentItem(FListItem);
  FListItem->setSelected(true);
  List->scrollToItem(FListItem);
}

void TFace_Phrase::Display() {
  if (FListItem == nullptr) return;
  FListItem->setText(0, Q(TListTexts::PhraseDisplayText(FText)));
  FListItem->setIcon(0, QApplication::style()->standardIcon(QStyle::SP_FileDialogDetailedView));
}

void TFace_ImageFile::Display() {
  if (FListItem == nullptr) return;
  const bool Exists = TxFile::FileExists(FFilePath);
  const TListTexts::TFileColumns Columns = TListTexts::FileRowColumns(FFilePath, Exists);
  FListItem->setText(0, Q(Columns.Name));
  FListItem->setText(1, Q(Columns.Folder));
  // A missing file gets the plain icon without a type lookup.
  FListItem->setIcon(0, Exists ? FileTypeIcon(FFilePath) : QApplication::style()->standardIcon(QStyle::SP_FileIcon));
}
