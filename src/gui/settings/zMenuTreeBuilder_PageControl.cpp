/*
 * Turns the tabs of a page control into tree items. Build_NoImages gathers text, hint and
 * visibility of the tabs, lets BuildPageTree arrange them, and adds the resulting nodes from the
 * roots down. It does not clear the tree, so a second call would append the nodes again.
 */
#include "gui/settings/zMenuTreeBuilder_PageControl.h"

#include <QTabWidget>
#include <QTreeWidget>
#include <functional>

#include "core/ui/Unit_SettingsRules.h"
#include "gui/common/zQtText.h"

QTreeWidgetItem* TPageControlTreeBuilder::AddNode_Folder(const QString& AText, int APageIndex) {
  auto* Node = new QTreeWidgetItem(FTreeView, {AText});
  Node->setData(0, Qt::UserRole, APageIndex);
  return Node;
}

QTreeWidgetItem* TPageControlTreeBuilder::AddNode_Child(QTreeWidgetItem* AFolderNode, const QString& AText,
                                                        int APageIndex) {
  auto* Node = new QTreeWidgetItem(AFolderNode, {AText});
  Node->setData(0, Qt::UserRole, APageIndex);
  return Node;
}

void TPageControlTreeBuilder_ForRz::Build_NoImages(QTabWidget* APageControl) {
  // Hidden tabs go in too, with their flag: an entry carries no index of its own, so its position
  // must equal the tab index. With tab 1 hidden, tab 2 is still entry 2.
  std::vector<TPageInfo> Pages;
  for (int I = 0; I < APageControl->count(); ++I)
    Pages.push_back({U(APageControl->tabText(I)), U(APageControl->tabToolTip(I)), APageControl->isTabVisible(I)});
  // A std::function because the lambda calls itself for the children; a null parent marks a root.
  std::function<void(QTreeWidgetItem*, const TPageTreeNode&)> Add = [&](QTreeWidgetItem* AParent,
                                                                        const TPageTreeNode& ANode) {
    QTreeWidgetItem* Item = AParent == nullptr ? AddNode_Folder(Q(ANode.Text), ANode.PageIndex)
                                               : AddNode_Child(AParent, Q(ANode.Text), ANode.PageIndex);
    for (const TPageTreeNode& Child : ANode.Children) Add(Item, Child);
  };
  for (const TPageTreeNode& Root : BuildPageTree(Pages)) Add(nullptr, Root);
}
