#pragma once
#include "gui/lists/FrameListBase_Unit.h"

// The phrase list editor: public phrases and quick phrases.
class TFramePhrases : public TFrameListBase {
  Q_OBJECT
 public:
  explicit TFramePhrases(QWidget* AParent);

  std::string StringsText() const override;
  void SetStringsText(const std::string& AText) override;
  bool BuildAllItems(const std::string& AStringsText);
  // A phrase row appended, or inserted before the selected row.
  void AddOne(const std::string& AText);
  void InsertOne(const std::string& AText);

  void Sub_Add();
  void Sub_Insert();
  void Sub_Modify();

 protected:
  std::unique_ptr<TFaceForListItem> MakeFace(const TListRow& ARow) const override;

 private:
  QPushButton* btnAdd1;
  QPushButton* btnAdd2;
  QPushButton* btnModify;
  QPushButton* btnDelete;
  QPushButton* btnMoveUp;
  QPushButton* btnMoveDown;
  QPushButton* btnInsertSpliter;
  QPushButton* btnMore;
};
