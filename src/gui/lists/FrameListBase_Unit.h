#pragma once
#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/Unit_ListTexts.h"

class QMenu;
class QPushButton;
class QTreeWidget;
class QVBoxLayout;
class TFaceForListItem;

// The common part of the three list editors: the list on the left, a column
// of buttons on the right, and the row commands. The rows and the selection
// live in FEdit; the list view shows them.
class TFrameListBase : public QWidget {
  Q_OBJECT
 public:
  explicit TFrameListBase(QWidget* AParent);

  QTreeWidget* lvMain;
  TListRowsEdit FEdit;

  virtual std::string StringsText() const = 0;
  virtual void SetStringsText(const std::string& AText) = 0;

  void Sub_Delete();
  void Sub_MoveUp();
  void Sub_MoveDown();
  void Sub_InsertSpliter();

  // Shows FEdit's rows and selection again.
  void Render();

 protected:
  QPushButton* AddButton(const char* AName, const QString& ACaption, std::function<void()> AAction,
                         bool AVisible = true);
  virtual std::unique_ptr<TFaceForListItem> MakeFace(const TListRow& ARow) const = 0;
  void ShowHint(const char* AText);

 private:
  void TakeSelection();
  QVBoxLayout* FButtons;
  bool FRendering = false;
};

// Pictures and files: rows are paths; locate, delete all and drops.
class TFrameFileListBase : public TFrameListBase {
  Q_OBJECT
 public:
  explicit TFrameFileListBase(QWidget* AParent);

  std::string StringsText() const override;
  void SetStringsText(const std::string& AText) override;

  // Appends a row for each path; the last one selected.
  void AddFiles(const std::vector<std::string>& APaths);
  void InsertFiles(const std::vector<std::string>& APaths);
  // Files dragged from the file manager onto the list are added.
  void Init_ForDragFiles();
  // What a drop of these paths adds.
  void DropFiles(const std::vector<std::string>& APaths);

  void Sub_LocateFile();
  void Sub_DeleteAll();

  QPushButton* btnMore;
  QMenu* MenuMore;

 protected:
  bool eventFilter(QObject* AWatched, QEvent* AEvent) override;
  // "请选择一个图片文件！" or "请选择一个文件！".
  virtual const char* NoSelectionHint() const = 0;
  virtual const char* DeleteAllQuestion() const = 0;
  void MakeMoreMenu(const QString& ALocateCaption, const QString& ADeleteAllCaption);
};
