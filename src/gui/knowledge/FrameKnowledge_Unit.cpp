#include "knowledge/FrameKnowledge_Unit.h"

#include <QTreeWidget>
#include <QVBoxLayout>
#include <vector>

#include "common/zQtText.h"
#include "data/Unit_DataGlobals.h"
#include "data/Unit_Folder.h"
#include "data/Unit_Knowledge.h"
#include "data/Unit_SortText.h"

namespace {
// Where a row's entity is kept: its kind and identifier.
constexpr int KindRole = Qt::UserRole;
constexpr int IDRole = Qt::UserRole + 1;
constexpr int FolderKind = 1;
constexpr int KnowledgeKind = 2;
}  // namespace

TFrameKnowledge::TFrameKnowledge(QWidget* AParent) : QWidget(AParent), tvMain(new QTreeWidget(this)) {
  setObjectName(QStringLiteral("FrameKnowledge"));
  tvMain->setObjectName(QStringLiteral("tvMain"));
  tvMain->setHeaderHidden(true);
  auto* Layout = new QVBoxLayout(this);
  Layout->setContentsMargins(0, 0, 0, 0);
  Layout->addWidget(tvMain);
}

void TFrameKnowledge::BuildNodes_All() {
  tvMain->clear();
  FolderList->SortItems_InOneBoard(FBoardID);
  KnowledgeList->SortItems_InOneBoard(FBoardID);
  const std::vector<TKnowledge*> Items = KnowledgeList->PickKnowledgeList_ByBoardID(FBoardID);
  for (TFolder* Folder : FolderList->PickFolderList_ByBoardID(FBoardID)) {
    auto* FolderNode = new QTreeWidgetItem(tvMain);
    FolderNode->setData(0, KindRole, FolderKind);
    FolderNode->setData(0, IDRole, Folder->FolderID);
    int Count = 0;
    for (TKnowledge* Item : Items) {
      if (Item->FolderID != Folder->FolderID) continue;
      auto* ItemNode = new QTreeWidgetItem(FolderNode);
      ItemNode->setData(0, KindRole, KnowledgeKind);
      ItemNode->setData(0, IDRole, Item->KnowledgeID);
      ItemNode->setText(
          0, Q(Item->Phrase).replace(QLatin1Char('\r'), QString()).replace(QLatin1Char('\n'), QLatin1Char(' ')));
      ++Count;
    }
    FolderNode->setText(0, QStringLiteral("%1 (%2)").arg(Q(Folder->FolderName)).arg(Count));
  }
  tvMain->expandAll();
}

std::string TFrameKnowledge::MakeSortText_Folders() const {
  std::vector<std::int32_t> IDs;
  for (int I = 0; I < tvMain->topLevelItemCount(); ++I) IDs.push_back(tvMain->topLevelItem(I)->data(0, IDRole).toInt());
  return MakeSortText(IDs);
}

std::string TFrameKnowledge::MakeSortText_Knowledges() const {
  std::vector<std::int32_t> IDs;
  for (int I = 0; I < tvMain->topLevelItemCount(); ++I) {
    const QTreeWidgetItem* Folder = tvMain->topLevelItem(I);
    for (int J = 0; J < Folder->childCount(); ++J) IDs.push_back(Folder->child(J)->data(0, IDRole).toInt());
  }
  return MakeSortText(IDs);
}
