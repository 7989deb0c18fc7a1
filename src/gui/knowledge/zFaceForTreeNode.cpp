/*
 * Gives tree rows their text and picture through face objects, one class per kind of row. A row
 * owns its face and the face points back to the row, so MakeNode or AddToChild has to join the two
 * before Display may run. Folder and reply faces hold just an ID and look the entry up in the
 * global lists on display, which lets a row outlive its entry. Pictures come from one shared list,
 * where the icon cache appends file icons behind the fixed ones. The free functions at the end
 * read a row's kind, entry and position back from the tree.
 */
#include "gui/knowledge/zFaceForTreeNode.h"

#include <QApplication>
#include <QFileIconProvider>
#include <QMimeDatabase>
#include <QStyle>
#include <QTreeWidget>

#include "gui/common/zQtText.h"
#include "core/data/Unit_DataGlobals.h"
#include "core/data/Unit_Folder.h"
#include "core/data/Unit_Knowledge.h"
#include "core/util/xFile.h"
#include "core/util/xStr.h"

TKnowledgeImageList::TKnowledgeImageList() {
  // The order of this list is the index used by rows, so the empty icons hold places 2 to 5 and
  // keep the phrase picture at 6.
  QStyle* Style = QApplication::style();
  // 0 closed folder, 1 open folder, 6 phrase; 2 to 5 are not used by rows.
  FIcons = {Style->standardIcon(QStyle::SP_DirClosedIcon),
            Style->standardIcon(QStyle::SP_DirOpenIcon),
            QIcon(),
            QIcon(),
            QIcon(),
            QIcon(),
            Style->standardIcon(QStyle::SP_FileDialogDetailedView)};
}

// An index outside the list gives a null icon, which clears a row's picture instead of failing.
QIcon TKnowledgeImageList::Icon(int AIndex) const {
  return AIndex >= 0 && AIndex < Count() ? FIcons[static_cast<std::size_t>(AIndex)] : QIcon();
}

// Appends, so indices handed out earlier stay valid. The first file icon added after the seven
// fixed entries gets index 7.
int TKnowledgeImageList::Add(const QIcon& AIcon) {
  FIcons.push_back(AIcon);
  return Count() - 1;
}

// The key is the whole path, so two files of the same type at different paths each add a picture.
// The icon is tried from the theme by exact type, then by generic type, then from the system's
// plain file icon. If none is found, None is cached too and the search is not repeated for that
// path.
int TImageListExtForShell::GetImageIndex_ByFilePath(const std::string& AFilePath) {
  const std::string Key = TxStr::LowerCaseAscii(AFilePath);
  if (const auto Found = FIndexByPath.find(Key); Found != FIndexByPath.end()) return Found->second;
  // By the name's type only: the file itself is not read.
  static const QMimeDatabase Mimes;
  const QMimeType Type = Mimes.mimeTypeForFile(Q(AFilePath), QMimeDatabase::MatchExtension);
  QIcon Icon = QIcon::fromTheme(Type.iconName(), QIcon::fromTheme(Type.genericIconName()));
  if (Icon.isNull()) Icon = QFileIconProvider().icon(QFileIconProvider::File);
  const int Index = Icon.isNull() ? KnowledgeImage::None : FImages.Add(Icon);
  FIndexByPath.emplace(Key, Index);
  return Index;
}

// Works on ASelf and touches no member of the object it is called on. ATreeView is used just for a
// top-level row. The new row stays without text until Display is called.
TTreeNode* TFaceForTreeNode::AddToChild(QTreeWidget* ATreeView, QTreeWidgetItem* AParentNode,
                                        std::unique_ptr<TFaceForTreeNode> ASelf) {
  TTreeNode* Node = MakeNode(std::move(ASelf));
  if (AParentNode != nullptr)
    AParentNode->addChild(Node);
  else
    ATreeView->addTopLevelItem(Node);
  return Node;
}

TTreeNode* TFaceForTreeNode::MakeNode(std::unique_ptr<TFaceForTreeNode> AFace) {
  auto* Node = new TTreeNode;
  // The back pointer is set before the move, since AFace is empty afterwards. It stays valid
  // because the row owns the face.
  AFace->FNode = Node;
  Node->SetFace(std::move(AFace));
  return Node;
}

void TFaceForMyNode::SetImage(int AIndex) {
  FNode->ImageIndex = AIndex;
  FNode->setIcon(0, FImages->Icon(AIndex));
}

// The text depends on the number of reply rows below, so Display has to run again after replies
// are added or removed. A missing folder is passed on as nullptr together with its ID.
void TFace_Folder::Display() {
  const TFolder* Folder = FolderList != nullptr ? FolderList->Find_ByFolderID(FFolderID) : nullptr;
  FNode->setText(0, Q(FolderNodeText(Folder, FFolderID, ItemNodeCount(FNode))));
  DisplayImage();
}

void TFace_Folder::DisplayImage() {
  // isExpanded is false for a row that is in no tree yet, so such a row gets the closed picture.
  SetImage(FNode->isExpanded() ? KnowledgeImage::FolderOpen : KnowledgeImage::FolderClosed);
}

void TFace_Knowledge::Display() {
  DisplayItem(KnowledgeList != nullptr ? KnowledgeList->Find_ByKnowledgeID(FKnowledgeID) : nullptr);
}

void TFace_Knowledge::DisplayItem(const TKnowledge* AItem) {
  const TNodeDisplay D = KnowledgeNodeDisplay(AItem, FKnowledgeID, &TxFile::FileExists);
  FNode->setText(0, Q(D.Text));
  // A non-empty icon path wins over the fixed picture index and goes through the cache.
  SetImage(D.IconFilePath.empty() ? D.ImageIndex : FIcons->GetImageIndex_ByFilePath(D.IconFilePath));
}

void TFace_Splitter::Display() {
  FNode->setText(0, QString());
  SetImage(KnowledgeImage::None);
}

TNodeKind NodeKind(const QTreeWidgetItem* ANode) {
  // Plain QTreeWidgetItem rows have another type number. Checking it first is what makes the cast
  // to TTreeNode valid.
  if (ANode == nullptr || ANode->type() != TTreeNode::NodeType) return TNodeKind::nkNone;
  const TFaceForTreeNode* Face = static_cast<const TTreeNode*>(ANode)->Face();
  return Face != nullptr ? Face->Kind() : TNodeKind::nkNone;
}

// The cast relies on TFace_Folder being the one class that answers nkFolder; a new face class
// needs a kind of its own. KnowledgeFace depends on nkKnowledge in the same way.
TFace_Folder* FolderFace(const QTreeWidgetItem* ANode) {
  return NodeKind(ANode) == TNodeKind::nkFolder
             ? static_cast<TFace_Folder*>(static_cast<const TTreeNode*>(ANode)->Face())
             : nullptr;
}

TFace_Knowledge* KnowledgeFace(const QTreeWidgetItem* ANode) {
  return NodeKind(ANode) == TNodeKind::nkKnowledge
             ? static_cast<TFace_Knowledge*>(static_cast<const TTreeNode*>(ANode)->Face())
             : nullptr;
}

const TKnowledge* ItemOf(const QTreeWidgetItem* ANode) {
  const TFace_Knowledge* Face = KnowledgeFace(ANode);
  return Face != nullptr && KnowledgeList != nullptr ? KnowledgeList->Find_ByKnowledgeID(Face->FKnowledgeID) : nullptr;
}

const TFolder* FolderOf(const QTreeWidgetItem* ANode) {
  const TFace_Folder* Face = FolderFace(ANode);
  return Face != nullptr && FolderList != nullptr ? FolderList->Find_ByFolderID(Face->FFolderID) : nullptr;
}

// Counts direct children only. Three replies, a splitter and a subfolder with two replies give 3.
// AFolderNode must not be null.
int ItemNodeCount(const QTreeWidgetItem* AFolderNode) {
  int Count = 0;
  for (int I = 0; I < AFolderNode->childCount(); ++I)
    if (NodeKind(AFolderNode->child(I)) == TNodeKind::nkKnowledge) ++Count;
  return Count;
}

// A row without a parent must already be in a tree, since its tree is asked for the index. The
// const_cast is there because Qt's lookups take a non-const pointer; the row is not changed.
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

// For the last row the index equals the sibling count, so SiblingAt returns nullptr.
QTreeWidgetItem* NextSibling(const QTreeWidgetItem* ANode) { return SiblingAt(ANode, IndexInParent(ANode) + 1); }
