#pragma once
#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/ui/Unit_ListTexts.h"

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

  // The row selected (-1 for none), as the rows hold it.
  int SelectedIndex() const { return FEdit.Selected; }

  virtual std::string StringsText() const = 0;
  virtual void SetStringsText(const std::string& AText) = 0;

  void Sub_Delete();
  void Sub_MoveUp();
  void Sub_MoveDown();
  void Sub_InsertSpliter();

  // Shows FEdit's rows and selection again.
  void Render();

 protected:
  QTreeWidget* lvMain;
  TListRowsEdit FEdit;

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

  virtual void Sub_Add() = 0;
  virtual void Sub_Insert() = 0;
  void Sub_LocateFile();
  void Sub_DeleteAll();

 protected:
  bool eventFilter(QObject* AWatched, QEvent* AEvent) override;
  // "请选择一个图片文件！" or "请选择一个文件！".
  virtual const char* NoSelectionHint() const = 0;
  virtual const char* DeleteAllQuestion() const = 0;
  // What differs between the picture and the file list.
  struct TCaptions {
    QString NameColumn;
    QString Add;
    QString Insert;
    QString Delete;
    QString LocateMenu;
    QString DeleteAllMenu;
  };
  // The columns, the buttons and the "更多..." menu; AAfterInsert adds the
  // list's own buttons after the insert button.
  void MakeButtons(const TCaptions& ACaptions, const std::function<void()>& AAfterInsert = {});

 private:
  QPushButton* btnAdd1 = nullptr;
  QPushButton* btnAdd2 = nullptr;
  QPushButton* btnDelete = nullptr;
  QPushButton* btnUp = nullptr;
  QPushButton* btnDown = nullptr;
  QPushButton* btnInsertSpliter = nullptr;
  QPushButton* btnMore = nullptr;
  QPushButton* btnDeleteAll = nullptr;
  QPushButton* btnLocateFile = nullptr;
  QMenu* MenuMore;
};
