#include "knowledge/FrameKnowledge_Unit.h"

#include <QActionGroup>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFrame>
#include <QGuiApplication>
#include <QHeaderView>
#include <QMenu>
#include <QMouseEvent>
#include <QScreen>
#include <QScrollBar>
#include <QStandardPaths>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <filesystem>
#include <unordered_map>
#include <vector>

#include "app/Unit_Procedure.h"
#include "common/Unit_Procedure_UI.h"
#include "common/zQtText.h"
#include "common/zWidgetHandle.h"
#include "data/Unit_AttachmentText.h"
#include "data/Unit_Board.h"
#include "data/Unit_DataGlobals.h"
#include "data/Unit_Folder.h"
#include "data/Unit_SortText.h"
#include "data/Unit_Sys.h"
#include "dialogs/DlgFolder_Unit.h"
#include "dialogs/DlgPhrase_Unit.h"
#include "knowledge/Unit_QuickSendButton.h"
#include "lists/DlgPublicLists_Unit.h"
#include "panel/FormRightAssistant_Unit.h"
#include "platform/zPlatform.h"
#include "platform/zSystemServices.h"
#include "platform/zUserDialogs.h"
#include "ui/Unit_KnowledgeSearch.h"
#include "util/xFile.h"
#include "util/xStr.h"

namespace {

constexpr int RowHeight = 18;
constexpr int HintMs = 1500;
constexpr int StopIcon = 16;
constexpr const char* HintSelectReply = "请先选择一个回复短语！";
constexpr const char* HintFolderNotEmpty = "文件夹非空，不能删除！";

class TRowHeightDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  QSize sizeHint(const QStyleOptionViewItem& AOption, const QModelIndex& AIndex) const override {
    return {QStyledItemDelegate::sizeHint(AOption, AIndex).width(), RowHeight};
  }
};

const TKnowledge* ItemOf(const QTreeWidgetItem* ANode) {
  const TFace_Knowledge* Face = KnowledgeFace(ANode);
  return Face != nullptr && KnowledgeList != nullptr ? KnowledgeList->Find_ByKnowledgeID(Face->FKnowledgeID) : nullptr;
}

const TFolder* FolderOf(const QTreeWidgetItem* ANode) {
  const TFace_Folder* Face = FolderFace(ANode);
  return Face != nullptr && FolderList != nullptr ? FolderList->Find_ByFolderID(Face->FFolderID) : nullptr;
}

int ItemNodeCount(const QTreeWidgetItem* AFolderNode) {
  int Count = 0;
  for (int I = 0; I < AFolderNode->childCount(); ++I)
    if (NodeKind(AFolderNode->child(I)) == TNodeKind::nkKnowledge) ++Count;
  return Count;
}

// The folder row of a row: itself for a folder, its parent otherwise.
QTreeWidgetItem* FolderNodeOf(QTreeWidgetItem* ANode) {
  if (ANode == nullptr) return nullptr;
  return ANode->parent() != nullptr ? ANode->parent() : ANode;
}

int IndexInParent(const QTreeWidgetItem* ANode) {
  return ANode->parent() != nullptr ? ANode->parent()->indexOfChild(const_cast<QTreeWidgetItem*>(ANode))
                                    : ANode->treeWidget()->indexOfTopLevelItem(const_cast<QTreeWidgetItem*>(ANode));
}

QTreeWidgetItem* SiblingAt(const QTreeWidgetItem* ANode, int AIndex) {
  if (AIndex < 0) return nullptr;
  if (ANode->parent() != nullptr)
    return AIndex < ANode->parent()->childCount() ? ANode->parent()->child(AIndex) : nullptr;
  QTreeWidget* Tree = ANode->treeWidget();
  return AIndex < Tree->topLevelItemCount() ? Tree->topLevelItem(AIndex) : nullptr;
}

QTreeWidgetItem* NextSibling(const QTreeWidgetItem* ANode) { return SiblingAt(ANode, IndexInParent(ANode) + 1); }

// Takes ANode out and puts it under AParent (top level when none) right
// before ABefore, or last when ABefore is none; keeps its expanded state.
void MoveBefore(QTreeWidget* ATree, QTreeWidgetItem* ANode, QTreeWidgetItem* AParent, QTreeWidgetItem* ABefore) {
  const bool Expanded = ANode->isExpanded();
  if (ANode->parent() != nullptr)
    ANode->parent()->removeChild(ANode);
  else
    ATree->takeTopLevelItem(ATree->indexOfTopLevelItem(ANode));
  if (AParent != nullptr)
    AParent->insertChild(ABefore != nullptr ? AParent->indexOfChild(ABefore) : AParent->childCount(), ANode);
  else
    ATree->insertTopLevelItem(ABefore != nullptr ? ATree->indexOfTopLevelItem(ABefore) : ATree->topLevelItemCount(),
                              ANode);
  ANode->setExpanded(Expanded);
}

void ExpandWithDescendants(QTreeWidgetItem* ANode) {
  ANode->setExpanded(true);
  for (int I = 0; I < ANode->childCount(); ++I) ExpandWithDescendants(ANode->child(I));
}

void CollapseWithDescendants(QTreeWidgetItem* ANode) {
  for (int I = 0; I < ANode->childCount(); ++I) CollapseWithDescendants(ANode->child(I));
  ANode->setExpanded(false);
}

QIcon MenuIcon(int AIndex) {
  QStyle* Style = QApplication::style();
  switch (AIndex) {
    case KnowledgeMenuImage::NewFolder: return Style->standardIcon(QStyle::SP_FileDialogNewFolder);
    case KnowledgeMenuImage::SendPhrase: return QIcon(QuickSendPicture("QuickSend_Green_bmp"));
    case KnowledgeMenuImage::SendFile: return QIcon(QuickSendPicture("QuickSend_Yellow_bmp"));
    case KnowledgeMenuImage::MissingFile: return Style->standardIcon(QStyle::SP_MessageBoxWarning);
    case KnowledgeMenuImage::AddReply: return Style->standardIcon(QStyle::SP_FileDialogDetailedView);
    default: return {};
  }
}

bool HasDriveD() {
#ifdef _WIN32
  std::error_code Error;
  return std::filesystem::exists("D:\\", Error);
#else
  return false;
#endif
}

}  // namespace

TFrameKnowledge::TFrameKnowledge(QWidget* AParent)
    : QWidget(AParent),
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
  tvMain->header()->setStretchLastSection(true);
  connect(tvMain, &QTreeWidget::itemExpanded, this, [](QTreeWidgetItem* ANode) {
    if (TFace_Folder* Face = FolderFace(ANode)) Face->DisplayImage();
  });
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

  FButtonSend = new TQuickSendButton(this);
  FButtonSend->setGeometry(3, 1, RowHeight, RowHeight);
  FButtonSend->hide();
  FButtonSend->raise();
  FButtonSend->OnClick = [this] { OnSendButtonClick(); };

  IsCtrlDown = [] { return (QGuiApplication::queryKeyboardModifiers() & Qt::ControlModifier) != 0; };
  CreateActionsAndMenus();
}

TFrameKnowledge::~TFrameKnowledge() {
  // Rows go before the icon cache they draw from.
  tvMain->clear();
}

void TFrameKnowledge::CreateToolbar() {
  pnlToolbar->setObjectName(QStringLiteral("pnlToolbar"));
  pnlToolbar->setFixedHeight(32);
  QStyle* Style = QApplication::style();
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
  connect(btnModify, &QToolButton::clicked, this, [this] {
    QTreeWidgetItem* Node = SelectedNode();
    if (NodeKind(Node) == TNodeKind::nkFolder) Sub_Folder_Modify(Node);
    if (NodeKind(Node) == TNodeKind::nkKnowledge) Sub_Knowledge_Modify(Node);
  });
  connect(btnDelete, &QToolButton::clicked, this, [this] {
    QTreeWidgetItem* Node = SelectedNode();
    if (NodeKind(Node) == TNodeKind::nkFolder) Sub_Folder_DeleteAsked(Node);
    if (NodeKind(Node) == TNodeKind::nkKnowledge) Sub_Knowledge_DeleteAsked(Node);
  });
}

void TFrameKnowledge::CreateActionsAndMenus() {
  auto MakeAction = [this](const char* AName, const QString& ACaption, int AImage = -1) {
    auto* Action = new QAction(ACaption, this);
    Action->setObjectName(QString::fromLatin1(AName));
    if (AImage >= 0) Action->setIcon(MenuIcon(AImage));
    return Action;
  };
  ActionFolder_Add = MakeAction("ActionFolder_Add", QStringLiteral("新建文件夹"), KnowledgeMenuImage::NewFolder);
  ActionFolder_Modify = MakeAction("ActionFolder_Modify", QStringLiteral("修改文件夹"));
  ActionFolder_Delete = MakeAction("ActionFolder_Delete", QStringLiteral("删除文件夹"));
  ActionFolder_MoveToOtherBoard =
      MakeAction("ActionFolder_MoveToOtherBoard", QStringLiteral("移动整个文件夹到其它版块"));
  ActionFolder_CopyToOtherBoard =
      MakeAction("ActionFolder_CopyToOtherBoard", QStringLiteral("复制整个文件夹到其它版块"));
  ActionKnowledge_AddPhrase =
      MakeAction("ActionKnowledge_AddPhrase", QStringLiteral("添加回复(文字短语)"), KnowledgeMenuImage::AddReply);
  ActionKnowledge_AddImage = MakeAction("ActionKnowledge_AddImage", QStringLiteral("添加回复(图片表情)"));
  ActionKnowledge_AddAttachment = MakeAction("ActionKnowledge_AddAttachment", QStringLiteral("添加文件"));
  ActionKnowledge_Modify = MakeAction("ActionKnowledge_Modify", QStringLiteral("修改"));
  ActionKnowledge_Delete = MakeAction("ActionKnowledge_Delete", QStringLiteral("删除"));
  ActionKnowledge_MoveToOtherBoard =
      MakeAction("ActionKnowledge_MoveToOtherBoard", QStringLiteral("移动到其它版块..."));
  ActionKnowledge_CopyToOtherBoard =
      MakeAction("ActionKnowledge_CopyToOtherBoard", QStringLiteral("复制到其它版块..."));
  ActionNode_MoveUp = MakeAction("ActionNode_MoveUp", QStringLiteral("上移"));
  ActionNode_MoveDown = MakeAction("ActionNode_MoveDown", QStringLiteral("下移"));
  ActionSendPhrase = MakeAction("ActionSendPhrase", QStringLiteral("立即发送"), KnowledgeMenuImage::SendPhrase);
  ActionPastePhrase = MakeAction("ActionPastePhrase", QStringLiteral("模拟输入，不发送"));
  ActionSendAttachment = MakeAction("ActionSendAttachment", QStringLiteral("立即发送"), KnowledgeMenuImage::SendFile);
  ActionLocateFile = MakeAction("ActionLocateFile", QStringLiteral("定位文件"));

  connect(ActionFolder_Add, &QAction::triggered, this, [this] { Sub_Folder_Add(); });
  connect(ActionFolder_Modify, &QAction::triggered, this, [this] {
    if (NodeKind(SelectedNode()) == TNodeKind::nkFolder) Sub_Folder_Modify(SelectedNode());
  });
  connect(ActionFolder_Delete, &QAction::triggered, this, [this] { Sub_Folder_DeleteAsked(SelectedNode()); });
  connect(ActionKnowledge_AddPhrase, &QAction::triggered, this,
          [this] { Sub_Knowledge_AddPhrase(TargetFolderOfFrame()); });
  connect(ActionKnowledge_AddImage, &QAction::triggered, this,
          [this] { Sub_Knowledge_AddImage(TargetFolderOfFrame()); });
  connect(ActionKnowledge_AddAttachment, &QAction::triggered, this,
          [this] { Sub_Knowledge_AddAttachment(TargetFolderOfFrame()); });
  connect(ActionKnowledge_Modify, &QAction::triggered, this, [this] {
    if (NodeKind(SelectedNode()) == TNodeKind::nkKnowledge)
      Sub_Knowledge_Modify(SelectedNode());
    else
      ShowStopHint(HintSelectReply);
  });
  connect(ActionKnowledge_Delete, &QAction::triggered, this, [this] { Sub_Knowledge_DeleteAsked(SelectedNode()); });
  connect(ActionNode_MoveUp, &QAction::triggered, this, [this] { Sub_Node_MoveUp(SelectedNode()); });
  connect(ActionNode_MoveDown, &QAction::triggered, this, [this] { Sub_Node_MoveDown(SelectedNode()); });
  connect(ActionSendPhrase, &QAction::triggered, this, [this] { Sub_SendButtonClick(SelectedNode()); });
  connect(ActionPastePhrase, &QAction::triggered, this, [this] { Sub_Send_NodeDblClick(SelectedNode()); });
  connect(ActionSendAttachment, &QAction::triggered, this, [this] { Sub_SendButtonClick(SelectedNode()); });
  connect(ActionLocateFile, &QAction::triggered, this, [this] { Sub_LocateFiles(SelectedNode()); });

  auto MakeMenu = [this](const char* AName) {
    auto* Menu = new QMenu(this);
    Menu->setObjectName(QString::fromLatin1(AName));
    return Menu;
  };
  auto MakeSubMenu = [this](const char* AName, QAction* AMod) {
    auto* Menu = new QMenu(AMod->text(), this);
    Menu->setObjectName(QString::fromLatin1(AName));
    return Menu;
  };
  SubMenuKnowledgeMove = MakeSubMenu("SubMenuKnowledgeMove", ActionKnowledge_MoveToOtherBoard);
  SubMenuKnowledgeCopy = MakeSubMenu("SubMenuKnowledgeCopy", ActionKnowledge_CopyToOtherBoard);
  SubMenuKnowledgeFolderMove = MakeSubMenu("SubMenuKnowledgeFolderMove", ActionFolder_MoveToOtherBoard);
  SubMenuKnowledgeFolderCopy = MakeSubMenu("SubMenuKnowledgeFolderCopy", ActionFolder_CopyToOtherBoard);
  SubMenuFolderMove = MakeSubMenu("SubMenuFolderMove", ActionFolder_MoveToOtherBoard);
  SubMenuFolderCopy = MakeSubMenu("SubMenuFolderCopy", ActionFolder_CopyToOtherBoard);

  PopupMenuKnowledge = MakeMenu("PopupMenuKnowledge");
  PopupMenuKnowledge->addActions({ActionSendPhrase, ActionPastePhrase, ActionSendAttachment, ActionLocateFile});
  PopupMenuKnowledge->addSeparator();
  PopupMenuKnowledge->addSeparator();
  PopupMenuKnowledge->addActions({ActionKnowledge_Modify, ActionKnowledge_Delete});
  PopupMenuKnowledge->addSeparator();
  PopupMenuKnowledge->addActions({ActionNode_MoveUp, ActionNode_MoveDown});
  PopupMenuKnowledge->addSeparator();
  PopupMenuKnowledge->addActions({ActionKnowledge_AddPhrase, ActionKnowledge_AddImage, ActionKnowledge_AddAttachment});
  PopupMenuKnowledge->addSeparator();
  PopupMenuKnowledge->addMenu(SubMenuKnowledgeMove);
  PopupMenuKnowledge->addMenu(SubMenuKnowledgeCopy);
  PopupMenuKnowledge->addSeparator();
  PopupMenuKnowledge->addMenu(SubMenuKnowledgeFolderMove);
  PopupMenuKnowledge->addMenu(SubMenuKnowledgeFolderCopy);

  PopupMenuFolder = MakeMenu("PopupMenuFolder");
  PopupMenuFolder->addAction(ActionFolder_Add);
  PopupMenuFolder->addSeparator();
  PopupMenuFolder->addActions({ActionFolder_Modify, ActionFolder_Delete});
  PopupMenuFolder->addSeparator();
  PopupMenuFolder->addActions({ActionNode_MoveUp, ActionNode_MoveDown});
  PopupMenuFolder->addSeparator();
  PopupMenuFolder->addActions({ActionKnowledge_AddPhrase, ActionKnowledge_AddImage, ActionKnowledge_AddAttachment});
  PopupMenuFolder->addSeparator();
  PopupMenuFolder->addMenu(SubMenuFolderMove);
  PopupMenuFolder->addMenu(SubMenuFolderCopy);

  for (QMenu** Menu : {&PopupMenuEmpty, &PopupMenuSpliter, &PopupMenuAdd}) {
    *Menu = MakeMenu(Menu == &PopupMenuEmpty     ? "PopupMenuEmpty"
                     : Menu == &PopupMenuSpliter ? "PopupMenuSpliter"
                                                 : "PopupMenuAdd");
    (*Menu)->addAction(ActionFolder_Add);
    (*Menu)->addSeparator();
    (*Menu)->addActions({ActionKnowledge_AddPhrase, ActionKnowledge_AddImage, ActionKnowledge_AddAttachment});
  }
  PopupMenuPublicPhrases = MakeMenu("PopupMenuPublicPhrases");
  PopupMenuPublicImages = MakeMenu("PopupMenuPublicImages");
  PopupMenuPublicAttachments = MakeMenu("PopupMenuPublicAttachments");
}

void TFrameKnowledge::showEvent(QShowEvent* AEvent) {
  QWidget::showEvent(AEvent);
  if (!FIsFirstShow) return;
  tvMain->setItemDelegate(new TRowHeightDelegate(tvMain));
  FIsFirstShow = false;
}

TFormRightAssistant* TFrameKnowledge::Panel() const {
  for (QWidget* W = parentWidget(); W != nullptr; W = W->parentWidget())
    if (auto* Found = qobject_cast<TFormRightAssistant*>(W)) return Found;
  return nullptr;
}

std::uintptr_t TFrameKnowledge::OwnerHandle() const {
  return WidgetHandle(Panel() != nullptr ? static_cast<const QWidget*>(Panel()) : this);
}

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

void TFrameKnowledge::BuildNodes_All() {
  FButtonSend->hide();
  const TBoard* Board = BoardList != nullptr ? BoardList->Find_ByBoardID(FBoardID) : nullptr;
  std::vector<TFolder*> Folders = FolderList->PickFolderList_ByBoardID(FBoardID);
  if (Board != nullptr)
    SortByText(Folders, Board->FolderSortText, TSortTextVariant::stvFolders, [](TFolder* F) { return F->FolderID; });
  // Rows are put together outside the tree and handed over in one go: a
  // row added to a shown tree costs a model update each.
  QList<QTreeWidgetItem*> FolderNodes;
  std::unordered_map<std::int32_t, QTreeWidgetItem*> NodeOfFolder;
  for (TFolder* Folder : Folders) {
    QTreeWidgetItem* Node =
        TFaceForTreeNode::MakeNode(std::make_unique<TFace_Folder>(FFileIcons.get(), &FImages, Folder->FolderID));
    FolderNodes.push_back(Node);
    NodeOfFolder.emplace(Folder->FolderID, Node);
  }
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
  for (QTreeWidgetItem* Folder : FolderNodes) {
    auto Face = std::make_unique<TFace_Splitter>(FFileIcons.get(), &FImages);
    TFace_Splitter* Raw = Face.get();
    Folder->addChild(TFaceForTreeNode::MakeNode(std::move(Face)));
    Raw->Display();
  }
  tvMain->addTopLevelItems(FolderNodes);
  BuildNodes_InsertSplitter();
  // Only folders have rows below them.
  for (QTreeWidgetItem* Folder : FolderNodes) Folder->setExpanded(true);
  RefreshFolderNodes();
  if (tvMain->topLevelItemCount() > 0) {
    tvMain->setCurrentItem(tvMain->topLevelItem(0));
    tvMain->scrollToItem(tvMain->topLevelItem(0));
  }
}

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

void TFrameKnowledge::Sort_ForBottomSpliter() {
  for (int I = 0; I < tvMain->topLevelItemCount(); ++I) {
    QTreeWidgetItem* Folder = tvMain->topLevelItem(I);
    std::vector<QTreeWidgetItem*> Splitters;
    for (int J = 0; J < Folder->childCount(); ++J)
      if (NodeKind(Folder->child(J)) == TNodeKind::nkSplitter) Splitters.push_back(Folder->child(J));
    for (QTreeWidgetItem* Splitter : Splitters) {
      Folder->removeChild(Splitter);
      Folder->addChild(Splitter);
    }
  }
}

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
  TFormRightAssistant* Owner = Panel();
  return Owner != nullptr ? Owner->frmList.FindFrame_ByBoardID(AOtherBoardID) : nullptr;
}

bool TFrameKnowledge::SetActiveButton(std::int32_t ABoardID) {
  TFormRightAssistant* Owner = Panel();
  if (Owner == nullptr) return false;
  Owner->SetActiveBoardID(ABoardID);
  return true;
}

QTreeWidgetItem* TFrameKnowledge::SelectedNode() const { return tvMain->currentItem(); }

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

std::string TFrameKnowledge::MakeSortText_Knowledges() const {
  std::vector<std::int32_t> IDs;
  for (int I = 0; I < tvMain->topLevelItemCount(); ++I) {
    const QTreeWidgetItem* Folder = tvMain->topLevelItem(I);
    for (int J = 0; J < Folder->childCount(); ++J)
      if (const TFace_Knowledge* Face = KnowledgeFace(Folder->child(J))) IDs.push_back(Face->FKnowledgeID);
  }
  return MakeSortText(IDs);
}

bool TFrameKnowledge::SaveSortText() {
  return TKnowledgeCommands::SaveBoardOrder(OwnerHandle(), FBoardID, MakeSortText_Folders(), MakeSortText_Knowledges());
}

// ------------------------------------------------------------ mouse, menus

QTreeWidgetItem* TFrameKnowledge::NodeAt(const QPoint& AViewportPos) const { return tvMain->itemAt(AViewportPos); }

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

void TFrameKnowledge::OnSendButtonClick() {
  // The row under the button is the row under the mouse.
  const QPoint Centre = FButtonSend->geometry().center();
  Sub_SendButtonClick(NodeAt(tvMain->viewport()->mapFrom(this, Centre)));
}

bool TFrameKnowledge::eventFilter(QObject* AWatched, QEvent* AEvent) {
  if (AWatched != tvMain->viewport()) return QWidget::eventFilter(AWatched, AEvent);
  switch (AEvent->type()) {
    case QEvent::MouseButtonPress: {
      const auto* Mouse = static_cast<QMouseEvent*>(AEvent);
      const QPoint Pos = Mouse->position().toPoint();
      FMouseDownInfoForDrag = {};
      FDragging = nullptr;
      QTreeWidgetItem* Node = NodeAt(Pos);
      const TNodeKind Kind = NodeKind(Node);
      const bool Left = Mouse->button() == Qt::LeftButton;
      if (Left && (Kind == TNodeKind::nkFolder || Kind == TNodeKind::nkKnowledge)) FMouseDownInfoForDrag = {Node, Pos};
      if (Node != nullptr) tvMain->setCurrentItem(Node);
      if (Left && Kind == TNodeKind::nkFolder && !Node->isExpanded()) ExpandWithDescendants(Node);
      tvMain->setFocus();
      return true;
    }
    case QEvent::MouseMove: {
      const auto* Mouse = static_cast<QMouseEvent*>(AEvent);
      const QPoint Pos = Mouse->position().toPoint();
      if (!tvMain->hasFocus() && tvMain->isVisible() && tvMain->isEnabled()) tvMain->setFocus();
      if ((Mouse->buttons() & Qt::LeftButton) && FMouseDownInfoForDrag.Node != nullptr && FDragging == nullptr &&
          DragStarts({FMouseDownInfoForDrag.CursorPosition.x(), FMouseDownInfoForDrag.CursorPosition.y()},
                     {Pos.x(), Pos.y()}))
        FDragging = FMouseDownInfoForDrag.Node;
      if (FDragging != nullptr) {
        FButtonSend->hide();
        const bool Accepts = AcceptsDrop(NodeKind(FDragging), NodeKind(NodeAt(Pos)));
        tvMain->viewport()->setCursor(Accepts ? Qt::DragMoveCursor : Qt::ForbiddenCursor);
        return true;
      }
      PlaceSendButton(NodeAt(Pos));
      return false;
    }
    case QEvent::MouseButtonRelease: {
      const auto* Mouse = static_cast<QMouseEvent*>(AEvent);
      const QPoint Pos = Mouse->position().toPoint();
      if (Mouse->button() == Qt::RightButton) {
        FButtonSend->hide();
        QTreeWidgetItem* Node = NodeAt(Pos);
        QMenu* Menu = Node == nullptr ? PopupMenuEmpty : PopupMenuFor(SelectedNode());
        if (Menu != nullptr) Menu->popup(Mouse->globalPosition().toPoint());
        return true;
      }
      if (Mouse->button() == Qt::LeftButton && FDragging != nullptr) {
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
      QTreeWidgetItem* Node = SelectedNode();
      if (const TKnowledge* Item = ItemOf(Node)) {
        if (Item->ContentTypeT() == TKnowledgeContentType::ctPhrase)
          Sub_Simulate_PasteText(Item->Phrase, Item->ImageFilePath);
        else if (!Item->AttachmentFilePath.empty() && TxFile::FileExists(TxStr::Trim(Item->AttachmentFilePath)))
          Sub_Simulate_SendFile(Item->AttachmentFilePath);
      }
      return true;
    }
    case QEvent::Wheel: FButtonSend->hide(); return false;
    default: return false;
  }
}

QMenu* TFrameKnowledge::PopupMenuFor(QTreeWidgetItem* ANode) {
  switch (NodeKind(ANode)) {
    case TNodeKind::nkKnowledge: PreparePopupMenuKnowledge(ANode); return PopupMenuKnowledge;
    case TNodeKind::nkFolder: PreparePopupMenuFolder(ANode); return PopupMenuFolder;
    case TNodeKind::nkSplitter: return PopupMenuSpliter;
    default: return PopupMenuEmpty;
  }
}

void TFrameKnowledge::PreparePopupMenuKnowledge(QTreeWidgetItem* ANode) {
  const TKnowledge* Item = ItemOf(ANode);
  if (Item == nullptr) {
    for (QAction* A : {ActionSendPhrase, ActionPastePhrase, ActionSendAttachment, ActionLocateFile})
      A->setVisible(false);
    return;
  }
  const bool Phrase = Item->ContentTypeT() == TKnowledgeContentType::ctPhrase;
  ActionSendPhrase->setVisible(Phrase);
  ActionPastePhrase->setVisible(Phrase);
  ActionSendAttachment->setVisible(!Phrase);
  ActionLocateFile->setVisible(!Phrase);
  const TMoveMenuState Move = MoveMenuState(IndexInParent(ANode), NextSibling(ANode) != nullptr);
  ActionNode_MoveUp->setEnabled(Move.UpEnabled);
  ActionNode_MoveDown->setEnabled(Move.DownEnabled);
  const std::int32_t Board = Item->BoardID();
  BuildSubMenuItems_MoveCopyToOtherBoard(SubMenuKnowledgeMove, ActionKnowledge_MoveToOtherBoard, Board);
  BuildSubMenuItems_MoveCopyToOtherBoard(SubMenuKnowledgeCopy, ActionKnowledge_CopyToOtherBoard, Board);
  BuildSubMenuItems_MoveCopyToOtherBoard(SubMenuKnowledgeFolderMove, ActionFolder_MoveToOtherBoard, Board);
  BuildSubMenuItems_MoveCopyToOtherBoard(SubMenuKnowledgeFolderCopy, ActionFolder_CopyToOtherBoard, Board);
}

void TFrameKnowledge::PreparePopupMenuFolder(QTreeWidgetItem* ANode) {
  const TFolder* Folder = FolderOf(ANode);
  if (Folder == nullptr) return;
  const TMoveMenuState Move = MoveMenuState(IndexInParent(ANode), NextSibling(ANode) != nullptr);
  ActionNode_MoveUp->setEnabled(Move.UpEnabled);
  ActionNode_MoveDown->setEnabled(Move.DownEnabled);
  BuildSubMenuItems_MoveCopyToOtherBoard(SubMenuFolderMove, ActionFolder_MoveToOtherBoard, Folder->BoardID);
  BuildSubMenuItems_MoveCopyToOtherBoard(SubMenuFolderCopy, ActionFolder_CopyToOtherBoard, Folder->BoardID);
}

void TFrameKnowledge::BuildSubMenuItems_MoveCopyToOtherBoard(QMenu* AMenu, QAction* AMod,
                                                             std::int32_t ACurrentBoardID) {
  AMenu->clear();
  auto* Group = new QActionGroup(AMenu);
  for (const TBoardMenuEntry& Entry : BoardMenuEntries(ACurrentBoardID)) {
    QAction* Sub = AMenu->addAction(Q(Entry.Caption));
    Sub->setData(Entry.BoardID);
    Sub->setCheckable(true);
    Sub->setActionGroup(Group);
    Sub->setChecked(Entry.IsCurrent);
    Sub->setEnabled(!Entry.IsCurrent);
    const std::int32_t BoardID = Entry.BoardID;
    connect(Sub, &QAction::triggered, this, [this, AMod, BoardID] { Sub_MoveOrCopyToOtherBoard(AMod, BoardID); });
  }
}

void TFrameKnowledge::ShowMenuBelow(QMenu* AMenu, QToolButton* AButton) {
  const QScreen* Screen = AButton->screen();
  const int ScreenWidth = Screen != nullptr ? Screen->geometry().width() : 0;
  const QPoint Left = AButton->mapToGlobal(QPoint(0, AButton->height()));
  if (Left.x() + AButton->width() + 50 > ScreenWidth) {
    const QPoint Right = AButton->mapToGlobal(QPoint(AButton->width(), AButton->height()));
    AMenu->popup(QPoint(Right.x() - AMenu->sizeHint().width(), Right.y()));
    return;
  }
  AMenu->popup(Left);
}

// ---------------------------------------------------------- public lists

void TFrameKnowledge::FillPublicMenu(QMenu* AMenu, TPublicListKind AKind, const std::string& AListText,
                                     const QString& ATemplate) {
  AMenu->clear();
  const int Image =
      AKind == TPublicListKind::plAttachments ? KnowledgeMenuImage::SendFile : KnowledgeMenuImage::SendPhrase;
  for (const TPublicMenuEntry& Entry : PublicMenuEntries(AListText, AKind, &TxFile::FileExists)) {
    if (Entry.IsSeparator) {
      AMenu->addSeparator();
      continue;
    }
    QAction* Item =
        AMenu->addAction(MenuIcon(Entry.FileMissing ? KnowledgeMenuImage::MissingFile : Image), Q(Entry.Caption));
    const std::string Line = Entry.Line;
    connect(Item, &QAction::triggered, this, [this, AKind, Line] { SendPublicEntry(AKind, Line); });
  }
  // The template the entries stand before; never shown.
  QAction* Template = AMenu->addAction(MenuIcon(Image), ATemplate);
  Template->setObjectName(QStringLiteral("TemplateItem"));
  Template->setVisible(false);
}

void TFrameKnowledge::AddListSettingsItem(QMenu* AMenu, const QString& ACaption, std::function<void()> AOpen) {
  AMenu->addSeparator();
  AMenu->addAction(ACaption, this, std::move(AOpen));
}

void TFrameKnowledge::FillMenu_PublicPhrases() {
  FillPublicMenu(PopupMenuPublicPhrases, TPublicListKind::plPhrases, Sys != nullptr ? Sys->PublicPhrasesText : "",
                 QStringLiteral("发送短语"));
  AddListSettingsItem(PopupMenuPublicPhrases, QStringLiteral("常用短语设置"),
                      [this] { TDlgPublicPhrases_UI::Show(this, FBoardID); });
}

void TFrameKnowledge::FillMenu_PublicImages() {
  FillPublicMenu(PopupMenuPublicImages, TPublicListKind::plImages, Sys != nullptr ? Sys->PublicImagesText : "",
                 QStringLiteral("发送图片"));
  AddListSettingsItem(PopupMenuPublicImages, QStringLiteral("常用图片设置"),
                      [this] { TDlgPublicImages_UI::Show(this, FBoardID); });
}

void TFrameKnowledge::FillMenu_PublicAttachments() {
  FillPublicMenu(PopupMenuPublicAttachments, TPublicListKind::plAttachments,
                 Sys != nullptr ? Sys->PublicAttachmentsText : "", QStringLiteral("发送附件"));
  AddListSettingsItem(PopupMenuPublicAttachments, QStringLiteral("常用文件设置"),
                      [this] { TDlgPublicAttachments_UI::Show(this, FBoardID); });
}

void TFrameKnowledge::SendPublicEntry(TPublicListKind AKind, const std::string& ALine) {
  switch (AKind) {
    case TPublicListKind::plPhrases: Sub_Simulate_SendText(PublicPhraseToSend(ALine), ""); break;
    case TPublicListKind::plImages:
      if (TxFile::FileExists(TxStr::Trim(ALine))) Sub_Simulate_SendText("", TxStr::Trim(ALine));
      break;
    case TPublicListKind::plAttachments: Sub_Simulate_SendFile(ALine); break;
  }
}

// ----------------------------------------------------------------- sending

bool TFrameKnowledge::Sub_Simulate_SendText(const std::string& AText, const std::string& AImageFilePath) {
  return TKnowledgeSend::SendText(AText, AImageFilePath);
}

bool TFrameKnowledge::Sub_Simulate_PasteText(const std::string& AText, const std::string& AImageFilePath) {
  return TKnowledgeSend::PasteText(AText, AImageFilePath);
}

bool TFrameKnowledge::Sub_Simulate_SendFile(const std::string& AFilePath) {
  std::string Refusal;
  const bool Sent = TKnowledgeSend::SendFile(AFilePath, Refusal);
  if (!Refusal.empty()) ShowStopHint(Refusal.c_str());
  return Sent;
}

void TFrameKnowledge::Sub_SendButtonClick(QTreeWidgetItem* ANode) {
  const TKnowledge* Item = ItemOf(ANode);
  if (Item == nullptr) return;
  if (Item->ContentTypeT() == TKnowledgeContentType::ctPhrase) {
    Sub_Simulate_SendText(Item->Phrase, Item->ImageFilePath);
    return;
  }
  if (!Item->AttachmentFilePath.empty() && TxFile::FileExists(TxStr::Trim(Item->AttachmentFilePath)))
    Sub_Simulate_SendFile(Item->AttachmentFilePath);
}

void TFrameKnowledge::Sub_Send_NodeDblClick(QTreeWidgetItem* ANode) {
  if (const TKnowledge* Item = ItemOf(ANode)) TKnowledgeSend::PasteText(Item->Phrase, Item->ImageFilePath);
}

void TFrameKnowledge::Sub_LocateFiles(QTreeWidgetItem* ANode) {
  const TKnowledge* Item = ItemOf(ANode);
  if (Item == nullptr || Item->ContentTypeT() != TKnowledgeContentType::ctAttachment) return;
  for (const std::string& Line : AttachmentLines(Item->AttachmentFilePath)) {
    const std::string Path = TxStr::Trim(Line);
    if (TxFile::FileExists(Path)) TPlatform::System().ShowFileInFolder(Path);
  }
}

void TFrameKnowledge::Sub_CollapseOrExpand() {
  FButtonSend->hide();
  bool AnyExpanded = false;
  for (QTreeWidgetItemIterator It(tvMain); *It != nullptr && !AnyExpanded; ++It)
    AnyExpanded = (*It)->childCount() > 0 && (*It)->isExpanded();
  if (AnyExpanded) {
    FIsFullCollapsing = true;
    for (int I = tvMain->topLevelItemCount() - 1; I >= 0; --I) CollapseWithDescendants(tvMain->topLevelItem(I));
    FIsFullCollapsing = false;
  } else {
    for (int I = 0; I < tvMain->topLevelItemCount(); ++I) ExpandWithDescendants(tvMain->topLevelItem(I));
  }
  if (tvMain->topLevelItemCount() > 0) {
    tvMain->setCurrentItem(tvMain->topLevelItem(0));
    tvMain->scrollToItem(tvMain->topLevelItem(0));
  }
}

// ----------------------------------------------------------------- editing

bool TFrameKnowledge::Sub_Folder_Add() {
  std::string Name;
  QWidget* Owner = Panel() != nullptr ? static_cast<QWidget*>(Panel()) : this;
  if (!TDlgFolder_UI::Show_Add(Owner, Name)) return false;
  const std::int32_t FolderID = TKnowledgeCommands::AddFolder(OwnerHandle(), FBoardID, Name);
  if (FolderID <= 0) return false;
  if (TFormRightAssistant* P = Panel()) P->Search().PutFolder(FolderID);
  QTreeWidgetItem* Node = AddFolderNode(FolderID);
  AddOneSplitterNode(Node);
  Node->setExpanded(true);
  tvMain->setCurrentItem(Node);
  tvMain->scrollToItem(Node);
  return true;
}

bool TFrameKnowledge::Sub_Folder_Modify(QTreeWidgetItem* AFolderNode) {
  const TFolder* Folder = FolderOf(AFolderNode);
  if (Folder == nullptr) return false;
  std::string Name = Folder->FolderName;
  QWidget* Owner = Panel() != nullptr ? static_cast<QWidget*>(Panel()) : this;
  if (!TDlgFolder_UI::Show_Modify(Owner, Name)) return false;
  if (!TKnowledgeCommands::RenameFolder(OwnerHandle(), Folder->FolderID, Name)) return false;
  if (TFormRightAssistant* P = Panel()) P->Search().PutFolder(Folder->FolderID);
  FolderFace(AFolderNode)->Display();
  return true;
}

bool TFrameKnowledge::Sub_Folder_Delete(QTreeWidgetItem* AFolderNode) {
  const TFace_Folder* Face = FolderFace(AFolderNode);
  if (Face == nullptr || ItemNodeCount(AFolderNode) > 0) return false;
  if (!TKnowledgeCommands::DeleteFolder(OwnerHandle(), Face->FFolderID)) return false;
  if (TFormRightAssistant* P = Panel()) P->Search().RemoveFolder(Face->FFolderID);
  FButtonSend->hide();
  delete AFolderNode;
  return true;
}

void TFrameKnowledge::Sub_Folder_DeleteAsked(QTreeWidgetItem* AFolderNode) {
  if (NodeKind(AFolderNode) != TNodeKind::nkFolder) return;
  if (ItemNodeCount(AFolderNode) > 0) {
    ShowStopHint(HintFolderNotEmpty);
    return;
  }
  if (!IsCtrlDown() &&
      TProcedure::MsgBox(WidgetHandle(this),
                         "真的要删除这个文件夹吗？#13#10#13#10提示：按住CTRL再点击，软件将不再询问，直接删除。",
                         "删除确认", MsgBoxFlag::YesNo | MsgBoxFlag::IconWarning) != MsgBoxResult::Yes)
    return;
  Sub_Folder_Delete(AFolderNode);
}

QTreeWidgetItem* TFrameKnowledge::TargetFolderOfFrame() const {
  QTreeWidgetItem* Folder = FolderNodeOf(SelectedNode());
  const TTargetFolder Target =
      TargetFolder(true, NodeKind(SelectedNode()), Folder != nullptr ? tvMain->indexOfTopLevelItem(Folder) : -1,
                   tvMain->topLevelItemCount());
  return Target.Create ? nullptr : tvMain->topLevelItem(Target.Position);
}

QTreeWidgetItem* TFrameKnowledge::GetSelectedFolderOrCreate() {
  QTreeWidgetItem* Folder = FolderNodeOf(SelectedNode());
  const TTargetFolder Target =
      TargetFolder(false, NodeKind(SelectedNode()), Folder != nullptr ? tvMain->indexOfTopLevelItem(Folder) : -1,
                   tvMain->topLevelItemCount());
  if (!Target.Create) return tvMain->topLevelItem(Target.Position);
  const std::int32_t FolderID = TKnowledgeCommands::AddFolder(OwnerHandle(), FBoardID, DefaultFolderName);
  if (FolderID <= 0) return nullptr;
  if (TFormRightAssistant* P = Panel()) P->Search().PutFolder(FolderID);
  QTreeWidgetItem* Node = AddFolderNode(FolderID);
  AddOneSplitterNode(Node);
  Node->setExpanded(true);
  return Node;
}

QTreeWidgetItem* TFrameKnowledge::AddItem(QTreeWidgetItem* AFolderNode, const TKnowledgeCommands::TContent& AContent) {
  if (!TKnowledgeCommands::CheckPaths(OwnerHandle(), AContent)) return nullptr;
  QTreeWidgetItem* FolderNode = AFolderNode != nullptr ? AFolderNode : GetSelectedFolderOrCreate();
  const TFace_Folder* Face = FolderFace(FolderNode);
  if (Face == nullptr) return nullptr;
  const std::int32_t KnowledgeID = TKnowledgeCommands::AddItem(OwnerHandle(), Face->FFolderID, AContent);
  if (KnowledgeID <= 0) return nullptr;
  if (TFormRightAssistant* P = Panel()) P->Search().PutItem(KnowledgeID);
  QTreeWidgetItem* Node = AddKnowledgeNode(FolderNode, KnowledgeID);
  Sort_ForBottomSpliter();
  RefreshFolderNodes();
  FolderNode->setExpanded(true);
  tvMain->setCurrentItem(Node);
  tvMain->scrollToItem(Node);
  return Node;
}

QTreeWidgetItem* TFrameKnowledge::Sub_Knowledge_AddPhrase(QTreeWidgetItem* AFolderNode) {
  std::string Text, Image;
  QWidget* Owner = Panel() != nullptr ? static_cast<QWidget*>(Panel()) : this;
  if (!TDlgPhrase_UI::Show_Add(Owner, Text, Image)) return nullptr;
  if (Text.empty() && Image.empty()) return nullptr;
  return AddItem(AFolderNode, {TKnowledgeContentType::ctPhrase, Text, Image, ""});
}

QTreeWidgetItem* TFrameKnowledge::Sub_Knowledge_AddImage(QTreeWidgetItem* AFolderNode) {
  const std::string Image = TProcedure_UI::OpenDialog_SelectImageFile(this, "");
  if (Image.empty()) return nullptr;
  return AddItem(AFolderNode, {TKnowledgeContentType::ctPhrase, "", Image, ""});
}

std::string TFrameKnowledge::ChooseAttachment() {
  const std::string Start = AttachmentStartFolder(
      HasDriveD(), U(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)), U(QDir::homePath()));
  if (AskAttachmentPath) return AskAttachmentPath(Start);
  return U(
      QFileDialog::getOpenFileName(this, QStringLiteral("选择文件"), Q(Start), QStringLiteral("All Files(*.*) (*)")));
}

QTreeWidgetItem* TFrameKnowledge::Sub_Knowledge_AddAttachment(QTreeWidgetItem* AFolderNode) {
  const std::string Path = ChooseAttachment();
  if (Path.empty()) return nullptr;
  return AddItem(AFolderNode, {TKnowledgeContentType::ctAttachment, "", "", Path});
}

bool TFrameKnowledge::Sub_Knowledge_Modify(QTreeWidgetItem* ANode) {
  const TKnowledge* Item = ItemOf(ANode);
  if (Item == nullptr) return false;
  return Item->ContentTypeT() == TKnowledgeContentType::ctAttachment ? Sub_Knowledge_ModifyAttachment(ANode)
                                                                     : Sub_Knowledge_ModifyPhrase(ANode);
}

bool TFrameKnowledge::Sub_Knowledge_ModifyPhrase(QTreeWidgetItem* ANode) {
  const TKnowledge* Item = ItemOf(ANode);
  if (Item == nullptr) return false;
  const std::int32_t KnowledgeID = Item->KnowledgeID;
  std::string Text = Item->Phrase;
  std::string Image = Item->ImageFilePath;
  QWidget* Owner = Panel() != nullptr ? static_cast<QWidget*>(Panel()) : this;
  const std::string PictureBefore = Item->ImageFilePath;
  const bool Confirmed = TDlgPhrase_UI::Show_Modify(Owner, Text, Image);
  // A picture renamed in the dialog has changed every phrase that shows it,
  // on any board, whether the dialog was confirmed or not.
  if (ItemOf(ANode) != nullptr && ItemOf(ANode)->ImageFilePath != PictureBefore) {
    if (TFormRightAssistant* PanelForm = Panel())
      for (TFrameKnowledge* Frame : PanelForm->frmList.Items()) Frame->RefreshKnowledgeRows();
    else
      RefreshKnowledgeRows();
  }
  bool Changed = false;
  if (Confirmed)
    Changed = TKnowledgeCommands::UpdateItem(
        OwnerHandle(), KnowledgeID, {TKnowledgeContentType::ctPhrase, Text, Image, ItemOf(ANode)->AttachmentFilePath});
  KnowledgeFace(ANode)->Display();
  // A renamed picture changes every reply that shows it.
  if (TFormRightAssistant* P = Panel(); P != nullptr && ItemOf(ANode) != nullptr) {
    P->Search().PutItem(KnowledgeID);
    P->Search().PutItemsWithPicture(ItemOf(ANode)->ImageFilePath);
  }
  return Changed;
}

bool TFrameKnowledge::Sub_Knowledge_ModifyAttachment(QTreeWidgetItem* ANode) {
  const TKnowledge* Item = ItemOf(ANode);
  if (Item == nullptr) return false;
  const std::int32_t KnowledgeID = Item->KnowledgeID;
  const std::string Path = ChooseAttachment();
  Item = ItemOf(ANode);
  if (Path.empty() || Item == nullptr) return false;
  if (!TKnowledgeCommands::UpdateItem(OwnerHandle(), KnowledgeID,
                                      {TKnowledgeContentType::ctAttachment, Item->Phrase, Item->ImageFilePath, Path}))
    return false;
  if (TFormRightAssistant* P = Panel()) P->Search().PutItem(KnowledgeID);
  KnowledgeFace(ANode)->Display();
  return true;
}

bool TFrameKnowledge::Sub_Knowledge_Delete(QTreeWidgetItem* ANode) {
  const TKnowledge* Item = ItemOf(ANode);
  if (Item == nullptr) return false;
  const std::int32_t KnowledgeID = Item->KnowledgeID;
  if (!TKnowledgeCommands::DeleteItem(OwnerHandle(), KnowledgeID)) return false;
  if (TFormRightAssistant* P = Panel()) P->Search().RemoveItem(KnowledgeID);
  FButtonSend->hide();
  delete ANode;
  RefreshFolderNodes();
  return true;
}

void TFrameKnowledge::Sub_Knowledge_DeleteAsked(QTreeWidgetItem* ANode) {
  if (NodeKind(ANode) != TNodeKind::nkKnowledge) {
    ShowStopHint(HintSelectReply);
    return;
  }
  if (!IsCtrlDown() &&
      TProcedure::MsgBox(OwnerHandle(),
                         "真的要删除吗？#13#10#13#10提示：按住CTRL再点击鼠标，软件将不再询问，直接删除。", "删除确认",
                         MsgBoxFlag::YesNo | MsgBoxFlag::IconWarning) != MsgBoxResult::Yes)
    return;
  Sub_Knowledge_Delete(ANode);
}

void TFrameKnowledge::Sub_Node_MoveUp(QTreeWidgetItem* ANode) {
  const TNodeKind Kind = NodeKind(ANode);
  if (Kind != TNodeKind::nkFolder && Kind != TNodeKind::nkKnowledge) return;
  const int Index = IndexInParent(ANode);
  if (Index <= 0) return;
  FButtonSend->hide();
  MoveBefore(tvMain, ANode, ANode->parent(), SiblingAt(ANode, Index - 1));
  tvMain->setCurrentItem(ANode);
  SaveSortText();
}

void TFrameKnowledge::Sub_Node_MoveDown(QTreeWidgetItem* ANode) {
  const QTreeWidgetItem* Next = ANode != nullptr ? NextSibling(ANode) : nullptr;
  if (Next == nullptr || !CanMoveDown(NodeKind(ANode), NodeKind(Next))) return;
  FButtonSend->hide();
  MoveBefore(tvMain, ANode, ANode->parent(), SiblingAt(ANode, IndexInParent(ANode) + 2));
  tvMain->setCurrentItem(ANode);
  SaveSortText();
}

bool TFrameKnowledge::Sub_Node_Drop(QTreeWidgetItem* ADragged, QTreeWidgetItem* ATarget) {
  if (ADragged == nullptr || ATarget == nullptr) return false;
  const TNodeKind Dragged = NodeKind(ADragged);
  const TNodeKind Target = NodeKind(ATarget);
  const bool Follows = ADragged->parent() == ATarget->parent() && IndexInParent(ATarget) == IndexInParent(ADragged) + 1;
  const TDropAction Action = DecideDrop(Dragged, Target, ADragged == ATarget, Follows, ADragged->parent() == ATarget);
  if (Action == TDropAction::daNone) return false;
  FButtonSend->hide();
  if (Action == TDropAction::daFolderBefore) {
    MoveBefore(tvMain, ADragged, nullptr, ATarget);
  } else {
    const TFace_Knowledge* Face = KnowledgeFace(ADragged);
    QTreeWidgetItem* NewFolder = Action == TDropAction::daItemToFolderEnd ? ATarget : ATarget->parent();
    const TFace_Folder* FolderFaceOfTarget = FolderFace(NewFolder);
    if (Face == nullptr || FolderFaceOfTarget == nullptr) return false;
    // The database first: a refused write moves nothing.
    const TKnowledge* Item = KnowledgeList->Find_ByKnowledgeID(Face->FKnowledgeID);
    if (Item != nullptr && Item->FolderID != FolderFaceOfTarget->FFolderID &&
        !TKnowledgeCommands::SetItemFolder(OwnerHandle(), Face->FKnowledgeID, FolderFaceOfTarget->FFolderID))
      return false;
    if (TFormRightAssistant* P = Panel()) P->Search().PutItem(Face->FKnowledgeID);
    if (Action == TDropAction::daItemToFolderEnd) {
      MoveBefore(tvMain, ADragged, NewFolder, nullptr);
      Sort_ForBottomSpliter();
    } else {
      MoveBefore(tvMain, ADragged, NewFolder, ATarget);
    }
    RefreshFolderNodes();
  }
  tvMain->setCurrentItem(ADragged);
  SaveSortText();
  return true;
}

void TFrameKnowledge::Sub_MoveOrCopyToOtherBoard(QAction* AMod, std::int32_t ATargetBoardID) {
  QTreeWidgetItem* Node = SelectedNode();
  if (ATargetBoardID <= 0 || Node == nullptr) return;
  const TWnd Owner = OwnerHandle();
  std::int32_t SelectKnowledge = 0;
  std::int32_t SelectFolder = 0;
  if (AMod == ActionKnowledge_MoveToOtherBoard || AMod == ActionKnowledge_CopyToOtherBoard) {
    const TFace_Knowledge* Face = KnowledgeFace(Node);
    if (Face == nullptr) return;
    const bool Move = AMod == ActionKnowledge_MoveToOtherBoard;
    SelectKnowledge = Move ? TKnowledgeCommands::MoveItemToBoard(Owner, Face->FKnowledgeID, ATargetBoardID)
                           : TKnowledgeCommands::CopyItemToBoard(Owner, Face->FKnowledgeID, ATargetBoardID);
    if (SelectKnowledge <= 0) return;
    if (Move) {
      FButtonSend->hide();
      delete Node;
      RefreshFolderNodes();
      SaveSortText();
    }
  } else if (AMod == ActionFolder_MoveToOtherBoard || AMod == ActionFolder_CopyToOtherBoard) {
    QTreeWidgetItem* FolderNode = FolderNodeOf(Node);
    const TFace_Folder* Face = FolderFace(FolderNode);
    if (Face == nullptr) return;
    if (AMod == ActionFolder_MoveToOtherBoard) {
      SelectFolder = TKnowledgeCommands::MoveFolderToBoard(Owner, Face->FFolderID, ATargetBoardID);
      if (SelectFolder <= 0) return;
      FButtonSend->hide();
      delete FolderNode;
      SaveSortText();
    } else {
      std::vector<std::int32_t> Items;
      for (int I = 0; I < FolderNode->childCount(); ++I)
        if (const TFace_Knowledge* Item = KnowledgeFace(FolderNode->child(I))) Items.push_back(Item->FKnowledgeID);
      SelectFolder = TKnowledgeCommands::CopyFolderToBoard(Owner, Face->FFolderID, ATargetBoardID, Items);
      if (SelectFolder <= 0) return;
    }
  } else {
    return;
  }
  if (TFormRightAssistant* P = Panel()) {
    if (SelectKnowledge > 0) P->Search().PutItem(SelectKnowledge);
    if (SelectFolder > 0) P->Search().PutFolder(SelectFolder);
  }
  // The target board's order in memory is current (every reorder is stored
  // at once), so the rebuild keeps it; the new rows come last.
  if (!SetActiveButton(ATargetBoardID)) return;
  TFrameKnowledge* Target = FindFrame_ByOtherBoardID(ATargetBoardID);
  if (Target == nullptr) return;
  Target->ClearNodes();
  Target->BuildNodes_All();
  if (SelectKnowledge > 0) Target->SelectNode_ByKnowledgeID(SelectKnowledge);
  if (SelectFolder > 0) Target->SelectNode_ByFolderID(SelectFolder);
  Target->SaveSortText();
}
