#pragma once
#include <QIcon>
#include <QTreeWidgetItem>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/ui/Unit_KnowledgeTree.h"

class QTreeWidget;
class TFolder;
class TKnowledge;

// The tree's pictures: the fixed ones at their indices, then file icons
// appended by the cache below.
class TKnowledgeImageList {
 public:
  TKnowledgeImageList();
  QIcon Icon(int AIndex) const;
  int Add(const QIcon& AIcon);
  int Count() const { return static_cast<int>(FIcons.size()); }

 private:
  std::vector<QIcon> FIcons;
};

// File icons by path (letter case ignored), fetched once per path from the
// file's type, without reading the file.
class TImageListExtForShell {
 public:
  explicit TImageListExtForShell(TKnowledgeImageList& AImages) : FImages(AImages) {}
  int GetImageIndex_ByFilePath(const std::string& AFilePath);
  int CachedCount() const { return static_cast<int>(FIndexByPath.size()); }

 private:
  TKnowledgeImageList& FImages;
  std::unordered_map<std::string, int> FIndexByPath;
};

class TFaceForTreeNode;

// A tree row that owns the face describing it.
class TTreeNode : public QTreeWidgetItem {
 public:
  static constexpr int NodeType = QTreeWidgetItem::UserType + 1;
  TTreeNode() : QTreeWidgetItem(NodeType) {}
  TFaceForTreeNode* Face() const { return FFace.get(); }
  void SetFace(std::unique_ptr<TFaceForTreeNode> AFace) { FFace = std::move(AFace); }
  int ImageIndex = KnowledgeImage::None;

 private:
  std::unique_ptr<TFaceForTreeNode> FFace;
};

class TFaceForTreeNode {
 public:
  virtual ~TFaceForTreeNode() = default;
  // Appends a new last child of AParentNode (a top-level row when none),
  // owning this face; returns it.
  TTreeNode* AddToChild(QTreeWidget* ATreeView, QTreeWidgetItem* AParentNode, std::unique_ptr<TFaceForTreeNode> ASelf);
  // A row for the face that is in no tree yet (building many rows at once).
  static TTreeNode* MakeNode(std::unique_ptr<TFaceForTreeNode> AFace);
  virtual void Display() {}
  virtual TNodeKind Kind() const { return TNodeKind::nkNone; }
  TTreeNode* FNode = nullptr;
};

class TFaceForMyNode : public TFaceForTreeNode {
 public:
  explicit TFaceForMyNode(TImageListExtForShell* AIcons, TKnowledgeImageList* AImages)
      : FIcons(AIcons), FImages(AImages) {}

 protected:
  void SetImage(int AIndex);
  TImageListExtForShell* FIcons;
  TKnowledgeImageList* FImages;
};

class TFace_Folder : public TFaceForMyNode {
 public:
  TFace_Folder(TImageListExtForShell* AIcons, TKnowledgeImageList* AImages, std::int32_t AFolderID)
      : TFaceForMyNode(AIcons, AImages), FFolderID(AFolderID) {}
  void Display() override;
  TNodeKind Kind() const override { return TNodeKind::nkFolder; }
  // Closed or open folder picture as the row is.
  void DisplayImage();
  std::int32_t FFolderID;
};

class TFace_Knowledge : public TFaceForMyNode {
 public:
  TFace_Knowledge(TImageListExtForShell* AIcons, TKnowledgeImageList* AImages, std::int32_t AKnowledgeID)
      : TFaceForMyNode(AIcons, AImages), FKnowledgeID(AKnowledgeID) {}
  void Display() override;
  // The same with the item already looked up (nullptr: missing).
  void DisplayItem(const TKnowledge* AItem);
  TNodeKind Kind() const override { return TNodeKind::nkKnowledge; }
  std::int32_t FKnowledgeID;
};

class TFace_Splitter : public TFaceForMyNode {
 public:
  using TFaceForMyNode::TFaceForMyNode;
  void Display() override;
  TNodeKind Kind() const override { return TNodeKind::nkSplitter; }
};

// The kind of a row, nkNone for no row.
TNodeKind NodeKind(const QTreeWidgetItem* ANode);
TFace_Folder* FolderFace(const QTreeWidgetItem* ANode);
TFace_Knowledge* KnowledgeFace(const QTreeWidgetItem* ANode);

// The reply or folder a row stands for; nullptr for other rows and for
// entries no longer in the lists.
const TKnowledge* ItemOf(const QTreeWidgetItem* ANode);
const TFolder* FolderOf(const QTreeWidgetItem* ANode);
// The reply rows under a folder row.
int ItemNodeCount(const QTreeWidgetItem* AFolderNode);
// A row's place among its siblings (top-level rows are siblings too).
int IndexInParent(const QTreeWidgetItem* ANode);
QTreeWidgetItem* SiblingAt(const QTreeWidgetItem* ANode, int AIndex);
QTreeWidgetItem* NextSibling(const QTreeWidgetItem* ANode);
