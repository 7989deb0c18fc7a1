#pragma once
#include "gui/dialogs/BaseDlgOKCancel_Unit.h"

class QLabel;
class QTreeWidget;
struct TImportPlan;

// Shows what an import will add before anything is written: where the rows
// come from, the boards and folders made or used, the count of replies and
// every row left out with the reason.
class TDlgImportReplies : public TBaseDlgOKCancel {
  Q_OBJECT
 public:
  TDlgImportReplies(QWidget* AOwner, const TImportPlan& APlan);

 private:
  QLabel* lblSource;
  QLabel* lblCounts;
  QTreeWidget* tvPlan;
  QTreeWidget* lvSkipped;
};

class TDlgImportReplies_UI {
 public:
  // True when the agent chose to import.
  static bool Show(QWidget* AOwner, const TImportPlan& APlan);
};
