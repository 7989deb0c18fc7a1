#pragma once
#include <QWidget>
#include <cstdint>
#include <memory>

#include "core/ui/Unit_KnowledgeSearch.h"

class QLineEdit;
class QTreeWidget;
class QTreeWidgetItem;
class TImageListExtForShell;
class TKnowledgeImageList;
class TQuickSendButton;

// The search field at the top of the panel's knowledge area and, while it
// holds text, the result list that stands in for the tree. The keys stay
// in the field: Up and Down move the selection, Enter sends, Shift+Enter
// pastes, Esc clears.
class TFrameSearch : public QWidget {
  Q_OBJECT
 public:
  TFrameSearch(QWidget* AParent, TKnowledgeSearch& ASearch);
  ~TFrameSearch() override;

  bool IsSearching() const;
  // Focuses the field with its text selected.
  void FocusField();
  void ClearSearch();
  // Runs the field's text again, keeping the selected row where it still is.
  void Refresh();
  // Sends the selected row; false when nothing was sent.
  bool SendSelected(TSearchSendHow AHow);
  bool SendRow(QTreeWidgetItem* ARow, TSearchSendHow AHow);
  // The index changed: the rows shown follow.
  void IndexChanged();
  // A notice over the field that closes itself after AMilliSeconds.
  void ShowFieldHint(const QString& AText, int AIconFlag, std::uint32_t AMilliSeconds);

 signals:
  // The list took the tree's place (true) or gave it back.
  void SearchingChanged(bool ASearching);
  // Esc in the field: the tree should take the keys again.
  void Dismissed();

 protected:
  bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

 private:
  void OnTextChanged();
  void MoveSelection(int AStep);
  void PlaceSendButton(QTreeWidgetItem* ARow);
  QTreeWidgetItem* RowAt(const QPoint& AViewportPos) const;

  QLineEdit* edtSearch;
  QTreeWidget* lvSearch;
  TQuickSendButton* FButtonSend;

  TKnowledgeSearch& FSearch;
  std::unique_ptr<TKnowledgeImageList> FImages;
  std::unique_ptr<TImageListExtForShell> FFileIcons;
  bool FSearching = false;
  bool FRefreshing = false;
};
