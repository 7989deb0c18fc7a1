/*
 * Declares the editor for one phrase with its picture and the static calls that open it. A dialog
 * is prepared with one of the two Init methods before it runs, and read through PhraseText and
 * ImageFilePath afterwards.
 */
#pragma once
#include <string>

#include "gui/dialogs/BaseDlgOKCancel_Unit.h"

class QLabel;
class QMenu;
class QPlainTextEdit;
class QPushButton;

class TKnowledgeCommands;

// Writes a phrase and chooses the picture sent after it.
class TDlgPhrase : public TBaseDlgOKCancel {
  Q_OBJECT
 public:
  // The picture rename goes through ACommands.
  TDlgPhrase(QWidget* AOwner, TKnowledgeCommands& ACommands);
  void Init_ForAdd();
  void Init_ForModify(const std::string& APhraseText, const std::string& AImageFilePath);

  const std::string& ImageFilePath() const { return FImageFilePath; }
  void SetImageFilePath(const std::string& AValue);
  std::string PhraseText() const;

  void Sub_SelectImage();
  void Sub_DeleteImage();
  void Sub_RenameImage();
  void Sub_OpenImageLocation();

 protected:
  bool event(QEvent* AEvent) override;
  bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

 private:
  QPlainTextEdit* Memo1;
  QLabel* Image1;
  QLabel* lblFileName;
  QPushButton* btnSelectImage;
  QPushButton* btnDeleteImage;
  QPushButton* btnRename;
  QMenu* PopupMenuFileName;

  // Held by reference and not owned, so it must outlive the dialog.
  TKnowledgeCommands& FCommands;
  // UTF-8 path of the chosen picture, empty when there is none.
  std::string FImageFilePath;
};

class TDlgPhrase_UI {
 public:
  static bool Show_Add(QWidget* AOwner, TKnowledgeCommands& ACommands, std::string& APhraseText,
                       std::string& AImageFilePath);
  // Both strings carry the old values in and, only when the result is true, the new ones out.
  static bool Show_Modify(QWidget* AOwner, TKnowledgeCommands& ACommands, std::string& APhraseText,
                          std::string& AImageFilePath);
};
