#pragma once
#include <QWidget>
#include <cstdint>
#include <string>

class QTreeWidget;

// The knowledge tree of one board: its folders and their replies in the
// board's order.
class TFrameKnowledge : public QWidget {
  Q_OBJECT
 public:
  explicit TFrameKnowledge(QWidget* AParent);

  std::int32_t FBoardID = 0;
  QTreeWidget* tvMain;

  // Rebuilds the tree from the in-memory lists.
  void BuildNodes_All();
  // The order of the folders and of the items as the tree shows them.
  std::string MakeSortText_Folders() const;
  std::string MakeSortText_Knowledges() const;
};
