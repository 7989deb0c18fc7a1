/*
 * Shows one board as a tree: folder rows, their replies and a splitter row below each folder's
 * replies. BuildNodes_All turns the global lists into sorted rows, and the MakeSortText methods
 * read the order back from the rows so that SaveSortText can store it. Mouse input on the tree's
 * viewport runs through eventFilter, which selects rows, opens folders, drives drags, opens menus
 * and places the one floating send button. The drag state holds raw row pointers shared by these
 * handlers, so code that deletes rows has to drop them first.
 */
#include "gui/knowledge/FrameKnowledge_Unit.h"

#include <QApplication>
#include <QFrame>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <unordered_map>
#include <vector>

#include "core/data/Unit_AttachmentText.h"
#include "core/data/Unit_Board.h"
#include "core/data/Unit_DataGlobals.h"
#include "core/data/Unit_Folder.h"
#include "core/data/Unit_SortText.h"
#include "core/platform/zPlatform.h"
#include "core/platform/zSystemServices.h"
#include "core/util/xFile.h"
#include "core/util/xStr.h"
#include "gui/common/Unit_Procedure_UI.h"
#include "gui/common/zWidgetHandle.h"
#include "gui/knowledge/Unit_QuickSendButton.h"

namespace {

// Also the side of the square send button, so that the button fits exactly on one row.
constexpr int RowHeight = 18;

constexpr int HintMs = 1500;

constexpr int StopIcon = 16;

// Keeps the width the style asks for and fixes the height. With uniform row heights the tree
// measures one row and uses that height for the rest.
class TRowHeightDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  QSize sizeHint(const QStyleOptionViewItem& AOption, const QModelIndex& AIndex) const override {
    return {QStyledItemDelegate::sizeHint(AOption, AIndex).width(), RowHeight};
  }
};

// Opens the row before its children. setExpanded acts through the view, so the row must already be
// in a tree; outside one the call has no effect.
void ExpandWithDescendants(QTreeWidgetItem* ANode) {
  ANode->setExpanded(true);
  for (int I = 0; I < ANode->childCount(); ++I) ExpandWithDescendants(ANode->child(I));
}

// Closes the deepest rows first. Call it with FIsFullCollapsing set, or the itemCollapsed handler
// opens each row again at once.
void CollapseWithDescendants(QTreeWidgetItem* ANode) {
  for (int I = 0; I < ANode->childCount(); ++I) CollapseWithDescendants(ANode->child(I));
  ANode->setExpanded(false);
}

}  // namespace

// FFileIcons is built from FImages, which works because the header declares FImages first; keep
// that order. FButtonSend starts as null and is made near the end, while the scroll and mouse
// handlers use it without a check, so it has to exist before the first such event.
TFrameKnowledge::TFrameKnowledge(QWidget* AParent, std::int32_t ABoardID, TKnowledgeCommands& ACommands,
                                 TBoardHost& AHost)
    : QWidget(AParent),
      FBoardID(ABoardID),
      pnlToolbar(new QWidget(this)),
      btnCollopseOrExpand(nullptr),
      btnPublicPhrases(nullptr),
      btnPublicImages(nullptr),
      btnPublicAttachments(nullptr),
      btnAdd(nullptr),
      btnModify(nullptr),
      btnDelete(nullptr),
      tvMain(new QTreeWidget(this)),
      FButtonSend(nullptr),
      FCommands(ACommands),
      FHost(AHost),
      FFileIcons(std::make_unique<TImageListExtForShell>(FImages)) {
  setObjectName(QStringLiteral("FrameKnowledge"));
  CreateToolbar();

  tvMain->setObjectName(QStringLiteral("tvMain"));
  tvMain->setHeaderHidden(true);
  tvMain->setFrameShape(QFrame::NoFrame);
  tvMain->setRootIsDecorated(false);
  // Folders open on a press and close only through the toolbar's toggle.
  tvMain->setItemsExpandable(false);
  tvMain->setExpandsOnDoubleClick(false);
  tvMain->setIndentation(19);
  tvMain->setUniformRowHeights(true);
  tvMain->setSelectionMode(QAbstractItemView::SingleSelection);
  tvMain->setSelectionBehavior(QAbstractItemView::SelectRows);
  tvMain->setEditTriggers(QAbstractItemView::NoEditTriggers);
  tvMain->setContextMenuPolicy(Qt::NoContextMenu);
  tvMain->setMouseTracking(true);
  tvMain->viewport()->setMouseTracking(true);
  tvMain->viewport()->installEventFilter(this);
  // Esc gives a drag up.
  tvMain->installEventFilter(this);
  tvMain->header()->setStretchLastSection(true);
  connect(tvMain, &QTreeWidget::itemExpanded, this, [](QTreeWidgetItem* ANode) {
    if (TFace_Folder* Face = FolderFace(ANode)) Face->DisplayImage();
  });
  // Outside a full collapse, a closing row is opened again, which in turn raises itemExpanded.
  // Only Sub_CollapseOrExpand sets the flag that lets a row stay closed.
  connect(tvMain, &QTreeWidget::itemCollapsed, this, [this](QTreeWidgetItem* ANode) {
    if (!FIsFullCollapsing) {
      ANode->setExpanded(true);
      return;
    }
    if (TFace_Folder* Face = FolderFace(ANode)) Face->DisplayImage();
  });
  // The button would no longer stand on its row.
  for (QScrollBar* Bar : {tvMain->verticalScrollBar(), tvMain->horizontalScrollBar()})
    connect(Bar, &QScrollBar::valueChanged, this, [this] { FButtonSend->hide(); });

  auto* Layout = new QVBoxLayout(this);
  Layout->setContentsMargins(0, 0, 0, 0);
  Layout->setSpacing(0);
  Layout->addWidget(pnlToolbar);
  Layout->addWidget(tvMain, 1);

  // A child of the frame and not of the viewport, so it does not scroll with the rows, has to be
  // raised above the tree, and has its geometry in frame coordinates.
  FButtonSend = new TQuickSendButton(this);
  FButtonSend->setGeometry(3, 1, RowHeight, RowHeight);
  FButtonSend->hide();
  FButtonSend->raise();
  FButtonSend->OnClick = [this] { OnSendButtonClick(); };
  FButtonSend->OnPress = [] { TKnowledgeSend::ReadyToSend(); };
  FButtonSend->OnRightClick = [this](const QPoint& AGlobalPos) {
    // itemAt expects viewport coordinates, hence the mapping from the frame. The row is made
    // current before OpenMenuAt because that method picks its menu from the current row.
    QTreeWidgetItem* Node = NodeAt(tvMain->viewport()->mapFrom(this, FButtonSend->geometry().center()));
    if (Node != nullptr) tvMain->setCurrentItem(Node);
    OpenMenuAt(Node, AGlobalPos);
  };

  // Asks the system for the keys held at this moment, where keyboardModifiers() would give the
  // state as of the last event received.
  IsCtrlDown = [] { return (QGuiApplication::queryKeyboardModifiers() & Qt::ControlModifier) != 0; };
  // The toolbar's click handlers read the menu members only when clicked, so the menus may be made
  // after the toolbar.
  CreateActionsAndMenus();
  ApplyTeamReadOnly();
}

// The tree is a child widget, so QWidget's destructor would delete it only after the members,
// FFileIcons among them, are gone. Clearing it here makes the rows end while the icons still
// exist.
TFrameKnowledge::~TFrameKnowledge() {
  // Rows go before the icon cache they draw from.
  tvMain->clear();
}

void TFrameKnowledge::FocusTree() { tvMain->setFocus(); }

// Places everything by fixed coordinates, without a layout. Buttons fill y 4 to 28 and the line
// fills y 30 and 31, the last two pixels of the 32 high panel.
void TFrameKnowledge::CreateToolbar() {
  pnlToolbar->setObjectName(QStringLiteral("pnlToolbar"));
  pnlToolbar->setFixedHeight(32);
  QStyle* Style = QApplication::style();
  // Takes the member pointer by reference, so the call fills the member itself. Buttons are 25
  // wide and start 28 apart: the first covers x 4 to 28, the second starts at 32 - 4 = 28 further
  // on, which leaves 3 pixels between them.
  auto MakeButton = [&](QToolButton*& AButton, const char* AName, int AX, const QString& AHint, QIcon AIcon) {
    AButton = new QToolButton(pnlToolbar);
    AButton->setObjectName(QString::fromLatin1(AName));
    AButton->setGeometry(AX, 4, 25, 25);
    AButton->setAutoRaise(true);
    AButton->setCursor(Qt::PointingHandCursor);
    AButton->setToolTip(AHint);
    AButton->setIcon(AIcon);
  };
  MakeButton(btnCollopseOrExpand, "btnCollopseOrExpand", 4, QStringLiteral("收缩/展开"),
             Style->standardIcon(QStyle::SP_TitleBarShadeButton));
  MakeButton(btnPublicPhrases, "btnPublicPhrases", 32, QStringLiteral("常用短语，一键回复"),
             Style->standardIcon(QStyle::SP_FileDialogContentsView));
  MakeButton(btnPublicImages, "btnPublicImages", 60, QStringLiteral("常用图片表情"),
             Style->standardIcon(QStyle::SP_DesktopIcon));
  MakeButton(btnPublicAttachments, "btnPublicAttachments", 88, QStringLiteral("常用附件，一键发送文件"),
             Style->standardIcon(QStyle::SP_DirLinkIcon));
  MakeButton(btnAdd, "btnAdd", 116, QStringLiteral("添加"), Style->standardIcon(QStyle::SP_FileDialogNewFolder));
  MakeButton(btnModify, "btnModify", 144, QStringLiteral("修改"), Style->standardIcon(QStyle::SP_FileDialogInfoView));
  MakeButton(btnDelete, "btnDelete", 172, QStringLiteral("删除"), Style->standardIcon(QStyle::SP_TrashIcon));
  auto* Line = new QFrame(pnlToolbar);
  Line->setFrameShape(QFrame::HLine);
  Line->setFrameShadow(QFrame::Sunken);
  // Far wider than the panel is likely to be; the parent clips the rest, so the line needs no
  // resizing.
  Line->setGeometry(0, 30, 4000, 2);

  connect(btnCollopseOrExpand, &QToolButton::clicked, this, &TFrameKnowledge::Sub_CollapseOrExpand);
  connect(btnPublicPhrases, &QToolButton::clicked, this, [this] {
    FillMenu_PublicPhrases();
    ShowMenuBelow(PopupMenuPublicPhrases, btnPublicPhrases);
  });
  connect(btnPublicImages, &QToolButton::clicked, this, [this] {
    FillMenu_PublicImages();
    ShowMenuBelow(PopupMenuPublicImages, btnPublicImages);
  });
  connect(btnPublicAttachments, &QToolButton::clicked, this, [this] {
    FillMenu_PublicAttachments();
    ShowMenuBelow(PopupMenuPublicAttachments, btnPublicAttachments);
  });
  connect(btnAdd, &QToolButton::clicked, this, [this] { ShowMenuBelow(PopupMenuAdd, btnAdd); });
  // The kind is read once: a deleted row is gone after the first command.
  connect(btnModify, &QToolButton::clicked, this, [this] {
    QTreeWidgetItem* Node = SelectedNode();
    // With a splitter row or no row selected neither branch runs and the button does nothing.
    const TNodeKind Kind = NodeKind(Node);
    if (Kind == TNodeKind::nkFolder)
      Sub_Folder_Modify(Node);
    else if (Kind == TNodeKind::nkKnowledge)
      Sub_Knowledge_Modify(Node);
  });
  connect(btnDelete, &QToolButton::clicked, this, [this] {
    QTreeWidgetItem* Node = SelectedNode();
    const TNodeKind Kind = NodeKind(Node);
    if (Kind == TNodeKind::nkFolder)
      Sub_Folder_DeleteAsked(Node);
    else if (Kind == TNodeKind::nkKnowledge)
      Sub_Knowledge_DeleteAsked(Node);
  });
}

// Installs the row delegate on the first show only; later shows return early. setItemDelegate does
// not take ownership, so the delegate gets the tree as its parent and is deleted with it.
void TFrameKnowledge::showEvent(QShowEvent* AEvent) {
  QWidget::showEvent(AEvent);
  if (!FIsFirstShow) return;
  tvMain->setItemDelegate(new TRowHeightDelegate(tvMain));
  FIsFirstShow = false;
}

std::uintptr_t TFrameKnowledge::OwnerHandle() const { return WidgetHandle(DialogOwner()); }

void TFrameKnowledge::ShowStopHint(const char* AText) {
  TProcedure_UI::ShowHintText(tvMain, QString::fromUtf8(AText), StopIcon, HintMs);
}

// ---------------------------------------------------------------- building

void TFrameKnowledge::ClearNodes() {
  FButtonSend->hide();
  FDragging = nullptr;
  FMouseDownInfoForDrag = {};
  tvMain->clear();
}

QTreeWidgetItem* TFrameKnowledge::AddFolderNode(std::int32_t AFolderID) {
  auto Face = std::make_unique<TFace_Folder>(FFileIcons.get(), &FImages, AFolderID);
  // Face is empty once it has been moved into AddToChild, so Raw is taken beforehand to call the
  // face afterwards. AddKnowledgeNode and AddOneSplitterNode follow the same pattern.
  TFace_Folder* Raw = Face.get();
  QTreeWidgetItem* Node = Raw->AddToChild(tvMain, nullptr, std::move(Face));
  Raw->Display();
  return Node;
}

QTreeWidgetItem* TFrameKnowledge::AddKnowledgeNode(QTreeWidgetItem* AFolderNode, std::int32_t AKnowledgeID) {
  auto Face = std::make_unique<TFace_Knowledge>(FFileIcons.get(), &FImages, AKnowledgeID);
  TFace_Knowledge* Raw = Face.get();
  QTreeWidgetItem* Node = Raw->AddToChild(tvMain, AFolderNode, std::move(Face));
  Raw->Display();
  return Node;
}

// Appends to whatever the tree already holds. For a rebuild call ClearNodes first, or the board's
// folders would stand in the tree twice.
void TFrameKnowledge::BuildNodes_All() {
  FButtonSend->hide();
  // Without a board record both sorts below are skipped and rows keep the order in which the
  // global lists give them.
  const TBoard* Board = BoardList != nullptr ? BoardList->Find_ByBoardID(FBoardID) : nullptr;
  std::vector<TFolder*> Folders = FolderList->PickFolderList_ByBoardID(FBoardID);
  if (Board != nullptr)
    SortByText(Folders, Board->FolderSortText, TSortTextVariant::stvFolders, [](TFolder* F) { return F->FolderID; });
  // Rows are put together outside the tree and handed over in one go: a
  // row added to a shown tree costs a model update each.
  QList<QTreeWidgetItem*> FolderNodes;
  // Finds the folder row for each reply by folder ID, without searching the tree, which is still
  // empty at this point.
  std::unordered_map<std::int32_t, QTreeWidgetItem*> NodeOfFolder;
  for (TFolder* Folder : Folders) {
    QTreeWidgetItem* Node =
        TFaceForTreeNode::MakeNode(std::make_unique<TFace_Folder>(FFileIcons.get(), &FImages, Folder->FolderID));
    FolderNodes.push_back(Node);
    NodeOfFolder.emplace(Folder->FolderID, Node);
  }
  // Only replies whose folder belongs to this board are taken, so the at() below cannot throw. All
  // of them are sorted as one list and then dealt out to their folders: with the order 12, 5, 8,
  // where 5 lies in another folder, the first folder shows 12, 8.
  std::vector<TKnowledge*> Items;
  for (const auto& Item : KnowledgeList->Items())
    if (NodeOfFolder.contains(Item->FolderID)) Items.push_back(Item.get());
  if (Board != nullptr)
    SortByText(Items, Board->KnowledgeSortText, TSortTextVariant::stvKnowledge,
               [](TKnowledge* K) { return K->KnowledgeID; });
  for (TKnowledge* Item : Items) {
    auto Face = std::make_unique<TFace_Knowledge>(FFileIcons.get(), &FImages, Item->KnowledgeID);
    TFace_Knowledge* Raw = Face.get();
    NodeOfFolder.at(Item->FolderID)->addChild(TFaceForTreeNode::MakeNode(std::move(Face)));
    Raw->DisplayItem(Item);
  }
  // Runs after all replies have been added, which makes the splitter the last child. A folder
  // without replies gets one too.
  for (QTreeWidgetItem* Folder : FolderNodes) {
    auto Face = std::make_unique<TFace_Splitter>(FFileIcons.get(), &FImages);
    TFace_Splitter* Raw = Face.get();
    Folder->addChild(TFaceForTreeNode::MakeNode(std::move(Face)));
    Raw->Display();
  }
  // Rows must be in the tree before they are expanded, since the expanded state belongs to the
  // view.
  tvMain->addTopLevelItems(FolderNodes);
  // The folders added above already end in a splitter and gain nothing here; this only serves
  // top-level rows that lack one.
  BuildNodes_InsertSplitter();
  // Only folders have rows below them.
  for (QTreeWidgetItem* Folder : FolderNodes) Folder->setExpanded(true);
  // The folder faces were made without being displayed. Doing it now means their children are
  // already in place.
  RefreshFolderNodes();
  if (tvMain->topLevelItemCount() > 0) {
    tvMain->setCurrentItem(tvMain->topLevelItem(0));
    tvMain->scrollToItem(tvMain->topLevelItem(0));
  }
}

// Looks at the last child only, so calling it twice adds nothing. A splitter higher up does not
// count: for reply, splitter, reply it would add a second one, so run Sort_ForBottomSpliter first
// after appending replies.
void TFrameKnowledge::BuildNodes_InsertSplitter() {
  for (int I = 0; I < tvMain->topLevelItemCount(); ++I) {
    QTreeWidgetItem* Folder = tvMain->topLevelItem(I);
    if (Folder->childCount() == 0 || NodeKind(Folder->child(Folder->childCount() - 1)) != TNodeKind::nkSplitter)
      AddOneSplitterNode(Folder);
  }
}

QTreeWidgetItem* TFrameKnowledge::AddOneSplitterNode(QTreeWidgetItem* AFolderNode) {
  auto Face = std::make_unique<TFace_Splitter>(FFileIcons.get(), &FImages);
  TFace_Splitter* Raw = Face.get();
  QTreeWidgetItem* Node = Raw->AddToChild(tvMain, AFolderNode, std::move(Face));
  Raw->Display();
  return Node;
}

// Moves splitters below the replies and leaves the replies in their order: A, splitter, B becomes
// A, B, splitter. Nothing is created or deleted, since removeChild only detaches the row.
void TFrameKnowledge::Sort_ForBottomSpliter() {
  for (int I = 0; I < tvMain->topLevelItemCount(); ++I) {
    QTreeWidgetItem* Folder = tvMain->topLevelItem(I);
    // Collected first because taking a child out during the walk would shift the indexes of those
    // after it.
    std::vector<QTreeWidgetItem*> Splitters;
    for (int J = 0; J < Folder->childCount(); ++J)
      if (NodeKind(Folder->child(J)) == TNodeKind::nkSplitter) Splitters.push_back(Folder->child(J));
    for (QTreeWidgetItem* Splitter : Splitters) {
      Folder->removeChild(Splitter);
      Folder->addChild(Splitter);
    }
  }
}

// Walks the children of the top-level rows; KnowledgeFace gives null for a splitter, which is
// passed over.
void TFrameKnowledge::RefreshKnowledgeRows() {
  for (int I = 0; I < tvMain->topLevelItemCount(); ++I) {
    QTreeWidgetItem* Folder = tvMain->topLevelItem(I);
    for (int J = 0; J < Folder->childCount(); ++J)
      if (TFace_Knowledge* Face = KnowledgeFace(Folder->child(J))) Face->Display();
  }
}

void TFrameKnowledge::RefreshFolderNodes() {
  for (int I = 0; I < tvMain->topLevelItemCount(); ++I)
    if (TFace_Folder* Face = FolderFace(tvMain->topLevelItem(I))) Face->Display();
}

QTreeWidgetItem* TFrameKnowledge::FindNode_ByFolderID(std::int32_t AFolderID) const {
  for (int I = 0; I < tvMain->topLevelItemCount(); ++I) {
    const TFace_Folder* Face = FolderFace(tvMain->topLevelItem(I));
    if (Face != nullptr && Face->FFolderID == AFolderID) return tvMain->topLevelItem(I);
  }
  return nullptr;
}

// Looks only at direct children of top-level rows, since replies do not nest. Returns null when no
// row carries the ID, for instance when the reply belongs to another board.
QTreeWidgetItem* TFrameKnowledge::FindNode_ByKnowledgeID(std::int32_t AKnowledgeID) const {
  for (int I = 0; I < tvMain->topLevelItemCount(); ++I) {
    QTreeWidgetItem* Folder = tvMain->topLevelItem(I);
    for (int J = 0; J < Folder->childCount(); ++J) {
      const TFace_Knowledge* Face = KnowledgeFace(Folder->child(J));
      if (Face != nullptr && Face->FKnowledgeID == AKnowledgeID) return Folder->child(J);
    }
  }
  return nullptr;
}

// When the folder has no row the result is false and the current selection stays as it was.
bool TFrameKnowledge::SelectNode_ByFolderID(std::int32_t AFolderID) {
  QTreeWidgetItem* Node = FindNode_ByFolderID(AFolderID);
  if (Node == nullptr) return false;
  tvMain->setCurrentItem(Node);
  tvMain->scrollToItem(Node);
  return true;
}

bool TFrameKnowledge::SelectNode_ByKnowledgeID(std::int32_t AKnowledgeID) {
  QTreeWidgetItem* Node = FindNode_ByKnowledgeID(AKnowledgeID);
  if (Node == nullptr) return false;
  tvMain->setCurrentItem(Node);
  tvMain->scrollToItem(Node);
  return true;
}

TFrameKnowledge* TFrameKnowledge::FindFrame_ByOtherBoardID(std::int32_t AOtherBoardID) const {
  return FHost.FrameOfBoard(AOtherBoardID);
}

// The result is true for every ID; it does not tell whether the host switched boards.
bool TFrameKnowledge::SetActiveButton(std::int32_t ABoardID) {
  FHost.MakeBoardActive(ABoardID);
  return true;
}

// The current item, which eventFilter sets on a press of either button. A press on empty space
// leaves the previous row current, so this does not mean the mouse is over it.
QTreeWidgetItem* TFrameKnowledge::SelectedNode() const { return tvMain->currentItem(); }

// The type is checked before the cast because ImageIndex exists only on TTreeNode; null and rows
// of another type give KnowledgeImage::None.
int TFrameKnowledge::NodeImageIndex(const QTreeWidgetItem* ANode) {
  return ANode != nullptr && ANode->type() == TTreeNode::NodeType ? static_cast<const TTreeNode*>(ANode)->ImageIndex
                                                                  : KnowledgeImage::None;
}

std::string TFrameKnowledge::MakeSortText_Folders() const {
  std::vector<std::int32_t> IDs;
  for (int I = 0; I < tvMain->topLevelItemCount(); ++I)
    if (const TFace_Folder* Face = FolderFace(tvMain->topLevelItem(I))) IDs.push_back(Face->FFolderID);
  return MakeSortText(IDs);
}

// One flat list for the whole board, folder after folder, with splitters left out. Replies 12 and
// 8 in the first folder and 5 in the second give 12, 8, 5. Folder borders are not recorded, as
// BuildNodes_All takes the folder from each reply.
std::string TFrameKnowledge::MakeSortText_Knowledges() const {
  std::vector<std::int32_t> IDs;
  for (int I = 0; I < tvMain->topLevelItemCount(); ++I) {
    const QTreeWidgetItem* Folder = tvMain->topLevelItem(I);
    for (int J = 0; J < Folder->childCount(); ++J)
      if (const TFace_Knowledge* Face = KnowledgeFace(Folder->child(J))) IDs.push_back(Face->FKnowledgeID);
  }
  return MakeSortText(IDs);
}

// Both texts are read from the rows as they stand, so move the rows first and save afterwards.
bool TFrameKnowledge::SaveSortText() {
  return FCommands.SaveBoardOrder(OwnerHandle(), FBoardID, MakeSortText_Folders(), MakeSortText_Knowledges());
}

// ------------------------------------------------------------ mouse, menus

QTreeWidgetItem* TFrameKnowledge::NodeAt(const QPoint& AViewportPos) const { return tvMain->itemAt(AViewportPos); }

// Folders, splitters and empty space have no reply, so the button is hidden over them. Only
// attachments get their own style; every other content type uses the phrase style.
void TFrameKnowledge::PlaceSendButton(QTreeWidgetItem* ANode) {
  const TKnowledge* Item = ItemOf(ANode);
  if (Item == nullptr) {
    FButtonSend->hide();
    return;
  }
  FButtonSend->PinToTreeNode(ANode);
  FButtonSend->SetButtonStyle(Item->ContentTypeT() == TKnowledgeContentType::ctAttachment ? TButtonStyle::bsAttachment
                                                                                          : TButtonStyle::bsPhrase);
  FButtonSend->show();
  FButtonSend->raise();
}

// ANode only decides between the empty-tree menu and a row's menu. Which row's menu is opened
// depends on the current row, so the caller must have made ANode current.
void TFrameKnowledge::OpenMenuAt(QTreeWidgetItem* ANode, const QPoint& AGlobalPos) {
  FButtonSend->hide();
  QMenu* Menu = ANode == nullptr ? PopupMenuEmpty : PopupMenuFor(SelectedNode());
  if (Menu != nullptr) Menu->popup(AGlobalPos);
}

void TFrameKnowledge::OnSendButtonClick() {
  // The row under the button is the row under the mouse.
  const QPoint Centre = FButtonSend->geometry().center();
  Sub_SendButtonClick(NodeAt(tvMain->viewport()->mapFrom(this, Centre)));
}

// The pressed row is forgotten along with the drag. If it were kept while the left button is still
// down, the next mouse move could start the same drag again.
void TFrameKnowledge::CancelDrag() {
  FDragging = nullptr;
  FMouseDownInfoForDrag = {};
  tvMain->viewport()->unsetCursor();
}

// Returning true keeps the event from the tree, so presses, releases and double clicks have only
// the effects written here. Keys arrive at the tree itself and mouse events at its viewport, which
// is why both are filtered. A left drag runs from press (candidate) through move (FDragging set)
// to release (drop).
bool TFrameKnowledge::eventFilter(QObject* AWatched, QEvent* AEvent) {
  if (AWatched == tvMain) {
    if (AEvent->type() == QEvent::KeyPress && FDragging != nullptr &&
        static_cast<QKeyEvent*>(AEvent)->key() == Qt::Key_Escape) {
      CancelDrag();
      return true;
    }
    return QWidget::eventFilter(AWatched, AEvent);
  }
  if (AWatched != tvMain->viewport()) return QWidget::eventFilter(AWatched, AEvent);
  switch (AEvent->type()) {
    case QEvent::MouseButtonPress: {
      const auto* Mouse = static_cast<QMouseEvent*>(AEvent);
      // Another button during a drag gives it up (its release does nothing
      // more); a left press after a lost release starts afresh.
      if (FDragging != nullptr) {
        // A left press goes on below as a new press. For another button the press is consumed and
        // its release is remembered; without that, a right click meant to end the drag would also
        // open a menu on release.
        CancelDrag();
        if (Mouse->button() != Qt::LeftButton) {
          FSwallowRelease = Mouse->button();
          return true;
        }
      }
      const QPoint Pos = Mouse->position().toPoint();
      FMouseDownInfoForDrag = {};
      FDragging = nullptr;
      QTreeWidgetItem* Node = NodeAt(Pos);
      const TNodeKind Kind = NodeKind(Node);
      const bool Left = Mouse->button() == Qt::LeftButton;
      // Splitters never become a drag candidate, and neither does a row pressed with another
      // button.
      if (Left && (Kind == TNodeKind::nkFolder || Kind == TNodeKind::nkKnowledge)) FMouseDownInfoForDrag = {Node, Pos};
      // The tree does not see the press, so the selection is set by hand. A right press needs it
      // too, for the menu that opens on release.
      if (Node != nullptr) tvMain->setCurrentItem(Node);
      if (Left && Kind == TNodeKind::nkFolder && !Node->isExpanded()) ExpandWithDescendants(Node);
      tvMain->setFocus();
      return true;
    }
    case QEvent::MouseMove: {
      const auto* Mouse = static_cast<QMouseEvent*>(AEvent);
      const QPoint Pos = Mouse->position().toPoint();
      // Hovering is enough to take the focus, so keys, Esc during a drag among them, reach the
      // tree.
      if (!tvMain->hasFocus() && tvMain->isVisible() && tvMain->isEnabled()) tvMain->setFocus();
      // The release went elsewhere (another window took the mouse): the drag ends.
      if (FDragging != nullptr && !(Mouse->buttons() & Qt::LeftButton)) CancelDrag();
      // A pressed row becomes a drag only when DragStarts accepts the way from the press point to
      // the current one. Until then the press remains a plain click.
      if ((Mouse->buttons() & Qt::LeftButton) && FMouseDownInfoForDrag.Node != nullptr && FDragging == nullptr &&
          DragStarts({FMouseDownInfoForDrag.CursorPosition.x(), FMouseDownInfoForDrag.CursorPosition.y()},
                     {Pos.x(), Pos.y()}))
        FDragging = FMouseDownInfoForDrag.Node;
      if (FDragging != nullptr) {
        FButtonSend->hide();
        // Nothing moves yet: the cursor only shows whether the row kinds would allow a drop here.
        const bool Accepts = AcceptsDrop(NodeKind(FDragging), NodeKind(NodeAt(Pos)));
        tvMain->viewport()->setCursor(Accepts ? Qt::DragMoveCursor : Qt::ForbiddenCursor);
        return true;
      }
      PlaceSendButton(NodeAt(Pos));
      // The tree still receives moves outside a drag, for its own hover handling.
      return false;
    }
    case QEvent::MouseButtonRelease: {
      const auto* Mouse = static_cast<QMouseEvent*>(AEvent);
      // Ends the pair begun by the press that gave up a drag. It comes before the right-button
      // test, which would otherwise open the menu.
      if (FSwallowRelease != Qt::NoButton && Mouse->button() == FSwallowRelease) {
        FSwallowRelease = Qt::NoButton;
        return true;
      }
      const QPoint Pos = Mouse->position().toPoint();
      if (Mouse->button() == Qt::RightButton) {
        OpenMenuAt(NodeAt(Pos), Mouse->globalPosition().toPoint());
        return true;
      }
      if (Mouse->button() == Qt::LeftButton && FDragging != nullptr) {
        // The drag state is cleared before the drop runs, so an event arriving in the meantime
        // finds no drag in progress. The local copy keeps the row for the call.
        QTreeWidgetItem* Dragged = FDragging;
        FDragging = nullptr;
        FMouseDownInfoForDrag = {};
        tvMain->viewport()->unsetCursor();
        Sub_Node_Drop(Dragged, NodeAt(Pos));
        return true;
      }
      FMouseDownInfoForDrag = {};
      return true;
    }
    case QEvent::MouseButtonDblClick: {
      // Qt sends this in place of the second press, so no drag candidate is recorded for it.
      // SendItemOf ignores rows that are not replies.
      if (static_cast<QMouseEvent*>(AEvent)->button() == Qt::LeftButton) Sub_Send_NodeDblClick(SelectedNode());
      return true;
    }
    // The scroll bar handlers hide the button only when the value changes; this hides it at the
    // end of the range too. Returning false lets the tree scroll.
    case QEvent::Wheel: FButtonSend->hide(); return false;
    default: return false;
  }
}

// ----------------------------------------------------------------- sending

void TFrameKnowledge::SendItemOf(QTreeWidgetItem* ANode, TSendHow AHow) {
  const TFace_Knowledge* Face = KnowledgeFace(ANode);
  if (Face == nullptr) return;
  std::string Refusal;
  TKnowledgeSend::SendItem(Face->FKnowledgeID, AHow, Refusal);
  if (!Refusal.empty()) ShowStopHint(Refusal.c_str());
}

void TFrameKnowledge::Sub_SendButtonClick(QTreeWidgetItem* ANode) { SendItemOf(ANode, TSendHow::shSend); }

void TFrameKnowledge::Sub_Send_NodeDblClick(QTreeWidgetItem* ANode) { SendItemOf(ANode, TSendHow::shDoubleClick); }

// Handles one path per line, trimmed of surrounding blanks. Files that do not exist are passed
// over without a message, and each one found is shown by its own call.
void TFrameKnowledge::Sub_LocateFiles(QTreeWidgetItem* ANode) {
  const TKnowledge* Item = ItemOf(ANode);
  if (Item == nullptr || Item->ContentTypeT() != TKnowledgeContentType::ctAttachment) return;
  for (const std::string& Line : AttachmentLines(Item->AttachmentFilePath)) {
    const std::string Path = TxStr::Trim(Line);
    if (TxFile::FileExists(Path)) TPlatform::System().ShowFileInFolder(Path);
  }
}

// A single open row is enough to close everything: with one of three folders open, the first click
// closes all and the next opens all.
void TFrameKnowledge::Sub_CollapseOrExpand() {
  FButtonSend->hide();
  bool AnyExpanded = false;
  for (QTreeWidgetItemIterator It(tvMain); *It != nullptr && !AnyExpanded; ++It)
    AnyExpanded = (*It)->childCount() > 0 && (*It)->isExpanded();
  if (AnyExpanded) {
    // itemCollapsed is handled inside setExpanded, so the flag has to cover the whole loop and be
    // taken back straight after it.
    FIsFullCollapsing = true;
    for (int I = tvMain->topLevelItemCount() - 1; I >= 0; --I) CollapseWithDescendants(tvMain->topLevelItem(I));
    FIsFullCollapsing = false;
  } else {
    for (int I = 0; I < tvMain->topLevelItemCount(); ++I) ExpandWithDescendants(tvMain->topLevelItem(I));
  }
  // A reply that was current may now be hidden in a closed folder, so the first folder becomes
  // current.
  if (tvMain->topLevelItemCount() > 0) {
    tvMain->setCurrentItem(tvMain->topLevelItem(0));
    tvMain->scrollToItem(tvMain->topLevelItem(0));
  }
}
