#pragma once
#include <QTreeWidgetItem>
#include <memory>
#include <string>

class QTreeWidget;

// What a list row shows and which entry it stands for. A row owns its face;
// separator rows carry none.
class TFaceForListItem {
 public:
  virtual ~TFaceForListItem() = default;
  QTreeWidgetItem* FListItem = nullptr;

  // Each makes a row that owns this face; the list owns the row.
  void AddToListView(QTreeWidget* AListView, std::unique_ptr<TFaceForListItem> ASelf);
  void InsertToBefore(QTreeWidget* AListView, int ABeforeIndex, std::unique_ptr<TFaceForListItem> ASelf);
  virtual void Display() {}
  void SelectItemAndMakeVisible();
};

class TFace_Phrase : public TFaceForListItem {
 public:
  explicit TFace_Phrase(std::string AText) : FText(std::move(AText)) {}
  std::string FText;
  void Display() override;
};

class TFace_ImageFile : public TFaceForListItem {
 public:
  explicit TFace_ImageFile(std::string AFilePath) : FFilePath(std::move(AFilePath)) {}
  std::string FFilePath;
  void Display() override;
};

class TFace_Attachment : public TFace_ImageFile {
 public:
  using TFace_ImageFile::TFace_ImageFile;
};

// A list row with its face (nullptr for a separator).
class TListRowItem : public QTreeWidgetItem {
 public:
  explicit TListRowItem(std::unique_ptr<TFaceForListItem> AFace);
  TFaceForListItem* Face() const { return FFace.get(); }

 private:
  std::unique_ptr<TFaceForListItem> FFace;
};
