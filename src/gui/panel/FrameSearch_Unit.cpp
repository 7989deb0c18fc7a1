/*
 * Runs the text of a search field against TKnowledgeSearch and lists the hits as rows that can be
 * sent or pasted. Typing passes through OnTextChanged to Refresh, which rebuilds the rows and
 * stores kind, ID and attachment flag in each. Enter, a double click and the floating send button
 * all lead to SendRow, which reads kind and ID back. FSearching tells whether the list is in use,
 * and FRefreshing keeps IndexChanged from starting a refresh inside another.
 */
#include "gui/panel/FrameSearch_Unit.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "core/ui/Unit_KnowledgeCommands.h"
#include "core/util/xFile.h"
#include "gui/common/Unit_Procedure_UI.h"
#include "gui/common/zGuiFont.h"
#include "gui/common/zQtText.h"
#include "gui/knowledge/Unit_QuickSendButton.h"
#include "gui/knowledge/zFaceForTreeNode.h"

namespace {

constexpr int RowHeight = 18;
constexpr int LocationWidth = 112;
constexpr int HintMs = 1500;
constexpr int StopIcon = 16;
// The three roles are stored on column 0 of a row; readers must ask that column, since item data
// is kept per column.
constexpr int KindRole = Qt::UserRole;
constexpr int IDRole = Qt::UserRole + 1;
constexpr int AttachmentRole = Qt::UserRole + 2;

}  // namespace

TFrameSearch::TFrameSearch(QWidget* AParent, TKnowledgeSearch& ASearch)
    : QWidget(AParent),
      edtSearch(new QLineEdit(this)),
      lvSearch(new QTreeWidget(this)),
      FButtonSend(nullptr),
      FSearch(ASearch),
      FImages(std::make_unique<TKnowledgeImageList>()),
      FFileIcons(std::make_unique<TImageListExtForShell>(*FImages)) {
  setObjectName(QStringLiteral("frmSearch"));
  edtSearch->setObjectName(QStringLiteral("edtSearch"));
  edtSearch->setPlaceholderText(QString::fromUtf8(SearchPlaceholder));
  edtSearch->setClearButtonEnabled(true);
  ApplySongTiFont(edtSearch);
  edtSearch->installEventFilter(this);

  lvSearch->setObjectName(QStringLiteral("lvSearch"));
  ApplySongTiFont(lvSearch);
  lvSearch->setColumnCount(2);
  lvSearch->setHeaderHidden(true);
  lvSearch->setFrameShape(QFrame::NoFrame);
  lvSearch->setRootIsDecorated(false);
  lvSearch->setIndentation(0);
  lvSearch->setUniformRowHeights(true);
  lvSearch->setSelectionMode(QAbstractItemView::SingleSelection);
  lvSearch->setSelectionBehavior(QAbstractItemView::SelectRows);
  lvSearch->setEditTriggers(QAbstractItemView::NoEditTriggers);
  lvSearch->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  lvSearch->setTextElideMode(Qt::ElideRight);
  lvSearch->header()->setStretchLastSection(false);
  lvSearch->header()->setSectionResizeMode(0, QHeaderView::Stretch);
  lvSearch->header()->setSectionResizeMode(1, QHeaderView::Fixed);
  lvSearch->header()->resizeSection(1, LocationWidth);
  lvSearch->setMouseTracking(true);
  lvSearch->viewport()->setMouseTracking(true);
  lvSearch->viewport()->installEventFilter(this);
  lvSearch->installEventFilter(this);
  lvSearch->hide();
  // The button doesn't exist yet when these are connected; the handler reads FButtonSend only when
  // a bar moves. Scrolling shifts the rows under the button, which would then sit beside the wrong
  // one.
  for (QScrollBar* Bar : {lvSearch->verticalScrollBar(), lvSearch->horizontalScrollBar()})
    connect(Bar, &QScrollBar::valueChanged, this, [this] { FButtonSend->hide(); });

  auto* Layout = new QVBoxLayout(this);
  Layout->setContentsMargins(2, 2, 2, 2);
  Layout->setSpacing(2);
  Layout->addWidget(edtSearch);
  Layout->addWidget(lvSearch, 1);

  // Left out of the layout so that it can float over the list beside the row under the mouse.
  FButtonSend = new TQuickSendButton(this);
  FButtonSend->setObjectName(QStringLiteral("btnSearchSend"));
  FButtonSend->setGeometry(5, 0, RowHeight, RowHeight);
  FButtonSend->hide();
  FButtonSend->OnPress = [] { TKnowledgeSend::ReadyToSend(); };
  FButtonSend->OnClick = [this] {
    // The button remembers no row. Its centre, mapped into the viewport, picks the row it lies
    // over at the time of the click.
    const QPoint Centre = FButtonSend->geometry().center();
    SendRow(RowAt(lvSearch->viewport()->mapFrom(this, Centre)), TSearchSendHow::shSend);
  };

  connect(edtSearch, &QLineEdit::textChanged, this, &TFrameSearch::OnTextChanged);
}

// Members are destroyed after this body but before QWidget deletes its children, so without the
// clear the rows would outlive FImages.
TFrameSearch::~TFrameSearch() {
  // Rows go before the icon cache they draw from.
  lvSearch->clear();
}

void TFrameSearch::ShowFieldHint(const QString& AText, int AIconFlag, std::uint32_t AMilliSeconds) {
  TProcedure_UI::ShowHintText(edtSearch, AText, AIconFlag, AMilliSeconds);
}

bool TFrameSearch::IsSearching() const { return FSearching; }

void TFrameSearch::FocusField() {
  edtSearch->setFocus(Qt::ShortcutFocusReason);
  edtSearch->selectAll();
}

void TFrameSearch::ClearSearch() { edtSearch->clear(); }

void TFrameSearch::OnTextChanged() {
  // A field holding only spaces counts as empty.
  const bool Searching = !edtSearch->text().trimmed().isEmpty();
  if (Searching) Refresh();
  // The rest runs only when searching starts or ends: going from "a" to "ab" refreshes the rows
  // but emits nothing.
  if (Searching == FSearching) return;
  FSearching = Searching;
  FButtonSend->hide();
  lvSearch->setVisible(Searching);
  if (!Searching) lvSearch->clear();
  emit SearchingChanged(Searching);
}

void TFrameSearch::IndexChanged() {
  // A change reported while Refresh is inside SyncPhraseLists needs no refresh of its own, because
  // the query that follows there comes after it.
  if (FSearching && !FRefreshing) Refresh();
}

void TFrameSearch::Refresh() {
  FButtonSend->hide();
  FRefreshing = true;
  // A list saved elsewhere since the last keystroke is taken first.
  FSearch.SyncPhraseLists();
  FRefreshing = false;
  const QTreeWidgetItem* Current = lvSearch->currentItem();
  // Kind and ID are copied before clear() deletes the current item. They identify the row across
  // the rebuild; -1 stands for no earlier row.
  const int OldKind = Current != nullptr ? Current->data(0, KindRole).toInt() : -1;
  const int OldID = Current != nullptr ? Current->data(0, IDRole).toInt() : -1;
  lvSearch->clear();
  if (edtSearch->text().trimmed().isEmpty()) return;
  QList<QTreeWidgetItem*> Rows;
  QTreeWidgetItem* Select = nullptr;
  for (const TSearchRow& Row : FSearch.Query(U(edtSearch->text()), &TxFile::FileExists)) {
    auto* Item = new QTreeWidgetItem();
    Item->setText(0, Q(Row.Text));
    Item->setText(1, Q(Row.Location));
    Item->setToolTip(1, Q(Row.Location));
    Item->setForeground(1, QBrush(Qt::gray));
    Item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
    // A row with an icon path gets its image through FFileIcons, others bring their own index. A
    // negative index leaves the row without an icon.
    const int Image =
        Row.IconFilePath.empty() ? Row.ImageIndex : FFileIcons->GetImageIndex_ByFilePath(Row.IconFilePath);
    if (Image >= 0) Item->setIcon(0, FImages->Icon(Image));
    Item->setData(0, KindRole, static_cast<int>(Row.Kind));
    Item->setData(0, IDRole, Row.ID);
    Item->setData(0, AttachmentRole, Row.IsAttachment);
    Item->setSizeHint(0, QSize(-1, RowHeight));
    if (static_cast<int>(Row.Kind) == OldKind && Row.ID == OldID) Select = Item;
    Rows.push_back(Item);
  }
  lvSearch->addTopLevelItems(Rows);
  // If the earlier row is gone, the first hit is selected, so Enter has a target whenever there
  // are rows.
  if (Select == nullptr && !Rows.isEmpty()) Select = Rows.front();
  if (Select != nullptr) {
    lvSearch->setCurrentItem(Select);
    lvSearch->scrollToItem(Select);
  }
}

void TFrameSearch::MoveSelection(int AStep) {
  const int Count = lvSearch->topLevelItemCount();
  // Must come first: with no rows the upper bound below would be -1, and std::clamp needs a range
  // that isn't reversed.
  if (Count == 0) return;
  const int Index = lvSearch->indexOfTopLevelItem(lvSearch->currentItem());
  // The step stops at the ends: with 12 rows, PageDown from index 5 gives 15, cut to 11. Without a
  // current row the first one is taken, whatever the step.
  const int Next = std::clamp(Index < 0 ? 0 : Index + AStep, 0, Count - 1);
  lvSearch->setCurrentItem(lvSearch->topLevelItem(Next));
  lvSearch->scrollToItem(lvSearch->topLevelItem(Next));
  FButtonSend->hide();
}

bool TFrameSearch::SendSelected(TSearchSendHow AHow) { return SendRow(lvSearch->currentItem(), AHow); }

bool TFrameSearch::SendRow(QTreeWidgetItem* ARow, TSearchSendHow AHow) {
  if (ARow == nullptr) return false;
  const auto Kind = static_cast<TSearchKind>(ARow->data(0, KindRole).toInt());
  const std::int32_t ID = ARow->data(0, IDRole).toInt();
  // A list saved since the rows were made: their lines may name others now.
  if (Kind != TSearchKind::skKnowledge && FSearch.SyncPhraseLists()) {
    Refresh();
    return false;
  }
  std::string Refusal;
  const bool Sent = FSearch.Send(Kind, ID, AHow, Refusal);
  // The reason for a refusal is shown over the list for 1.5 seconds.
  if (!Refusal.empty()) TProcedure_UI::ShowHintText(lvSearch, Q(Refusal), StopIcon, HintMs);
  return Sent;
}

QTreeWidgetItem* TFrameSearch::RowAt(const QPoint& AViewportPos) const { return lvSearch->itemAt(AViewportPos); }

void TFrameSearch::PlaceSendButton(QTreeWidgetItem* ARow) {
  if (ARow == nullptr) {
    FButtonSend->hide();
    return;
  }
  FButtonSend->PinToTreeNode(ARow);
  FButtonSend->SetButtonStyle(ARow->data(0, AttachmentRole).toBool() ? TButtonStyle::bsAttachment
                                                                     : TButtonStyle::bsPhrase);
  FButtonSend->show();
  FButtonSend->raise();
}

bool TFrameSearch::eventFilter(QObject* AWatched, QEvent* AEvent) {
  // Field and list share these keys, so navigation works whichever has the focus. Returning true
  // keeps the widget from handling the key as well.
  if ((AWatched == edtSearch || AWatched == lvSearch) && AEvent->type() == QEvent::KeyPress) {
    const auto* Key = static_cast<QKeyEvent*>(AEvent);
    switch (Key->key()) {
      case Qt::Key_Up: MoveSelection(-1); return true;
      case Qt::Key_Down: MoveSelection(1); return true;
      case Qt::Key_PageUp: MoveSelection(-10); return true;
      case Qt::Key_PageDown: MoveSelection(10); return true;
      case Qt::Key_Return:
      case Qt::Key_Enter:
        SendSelected((Key->modifiers() & Qt::ShiftModifier) ? TSearchSendHow::shPaste : TSearchSendHow::shSend);
        return true;
      case Qt::Key_Escape:
        // Clearing the text runs OnTextChanged at once, so the list is hidden and
        // SearchingChanged(false) is out before Dismissed. In an already empty field only
        // Dismissed follows.
        ClearSearch();
        emit Dismissed();
        return true;
      default: break;
    }
    if (AWatched == lvSearch && !Key->text().isEmpty() && Key->text().at(0).isPrint()) {
      // Typing over the list goes on in the field.
      edtSearch->setFocus();
      // The resent key passes through this filter again, now with the field as the watched object,
      // and falls through to false so that the field types it.
      QApplication::sendEvent(edtSearch, AEvent);
      return true;
    }
    return false;
  }
  if (AWatched != lvSearch->viewport()) return QWidget::eventFilter(AWatched, AEvent);
  switch (AEvent->type()) {
    case QEvent::MouseMove:
      PlaceSendButton(RowAt(static_cast<QMouseEvent*>(AEvent)->position().toPoint()));
      // False lets the list go on with its own mouse handling.
      return false;
    case QEvent::MouseButtonDblClick: {
      QTreeWidgetItem* Row = RowAt(static_cast<QMouseEvent*>(AEvent)->position().toPoint());
      if (Row != nullptr) {
        lvSearch->setCurrentItem(Row);
        SendRow(Row, TSearchSendHow::shDoubleClick);
      }
      return true;
    }
    case QEvent::Wheel: FButtonSend->hide(); return false;
    // The button stays: moving the mouse onto it also leaves the viewport, and hiding it then
    // would make it impossible to click.
    case QEvent::Leave: return false;
    default: return false;
  }
}
