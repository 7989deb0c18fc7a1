#pragma once
#include <QString>

class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;

// Builds a navigation tree from the pages of a page control. A node's data
// (Qt::UserRole) is the index of its page.
class TPageControlTreeBuilder {
 public:
  explicit TPageControlTreeBuilder(QTreeWidget* ATreeView) : FTreeView(ATreeView) {}
  QTreeWidgetItem* AddNode_Folder(const QString& AText, int APageIndex);
  QTreeWidgetItem* AddNode_Child(QTreeWidgetItem* AFolderNode, const QString& AText, int APageIndex);

 protected:
  QTreeWidget* FTreeView;
};

class TPageControlTreeBuilder_ForRz : public TPageControlTreeBuilder {
 public:
  using TPageControlTreeBuilder::TPageControlTreeBuilder;
  // Folders from the pages' hints (their tooltips here), one node per page
  // whose tab is visible.
  void Build_NoImages(QTabWidget* APageControl);
};
