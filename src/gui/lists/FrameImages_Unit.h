/*
 * Declares the list editor for picture paths. The calls that take one path and those that take a
 * text of paths all end in the base class's AddFiles or InsertFiles, which change the rows and
 * redraw the list.
 */
#pragma once
#include "gui/lists/FrameListBase_Unit.h"

// The picture list editor of the public pictures.
class TKnowledgeCommands;

class TFrameImages : public TFrameFileListBase {
  Q_OBJECT
 public:
  TFrameImages(QWidget* AParent, TKnowledgeCommands& ACommands);

  // The braces make a list of one path, so the base class's test for an empty list does not stop
  // an empty string here.
  void AddOneImage(const std::string& AImageFilePath) { AddFiles({AImageFilePath}); }
  void AddImages(const std::string& AImages) { AddFiles(PathsOf(AImages)); }
  void InsertOneImage(const std::string& AImageFilePath) { InsertFiles({AImageFilePath}); }
  void InsertImages(const std::string& AImages) { InsertFiles(PathsOf(AImages)); }
  void Init_ForDragFile() { Init_ForDragFiles(); }

  void Sub_Add() override;
  void Sub_Insert() override;
  void Sub_Rename();

  // A picture file got a new name in this editor.
  bool IsRenamed() const { return FIsRenamed; }

  static std::vector<std::string> PathsOf(const std::string& AListText);

 protected:
  std::unique_ptr<TFaceForListItem> MakeFace(const TListRow& ARow) const override;
  const char* NoSelectionHint() const override { return "请选择一个图片文件！"; }
  const char* DeleteAllQuestion() const override { return "真的要删除全部图片吗？"; }

 private:
  QPushButton* btnRename = nullptr;
  TKnowledgeCommands& FCommands;
  bool FIsRenamed = false;
};
