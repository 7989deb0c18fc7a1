#pragma once
#include "gui/lists/FrameListBase_Unit.h"

// The file list editor of the public attachments.
class TFrameAttachments : public TFrameFileListBase {
  Q_OBJECT
 public:
  explicit TFrameAttachments(QWidget* AParent);

  void AddOneAttachment(const std::string& APath) { AddFiles({APath}); }
  void InsertOneAttachment(const std::string& APath) { InsertFiles({APath}); }

  void Sub_Add() override;
  void Sub_Insert() override;

  // Asks for files to add; tests answer instead of a file dialog.
  std::function<std::vector<std::string>()> AskFiles;


 protected:
  std::unique_ptr<TFaceForListItem> MakeFace(const TListRow& ARow) const override;
  const char* NoSelectionHint() const override { return "请选择一个文件！"; }
  const char* DeleteAllQuestion() const override { return "真的要删除全部文件吗？"; }

 private:
  // The chosen files, or none after "文件不存在！".
  std::vector<std::string> ChooseFiles();
};
