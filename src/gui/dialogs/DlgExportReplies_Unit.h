#pragma once
#include <cstdint>
#include <string>

#include "gui/dialogs/BaseDlgOKCancel_Unit.h"

class QLineEdit;
class QRadioButton;
enum class TExportFormat;

// What to export and where: the current board or all, a workbook to look
// at here or an archive with pictures and files for another machine.
class TDlgExportReplies : public TBaseDlgOKCancel {
  Q_OBJECT
 public:
  TDlgExportReplies(QWidget* AOwner, const std::string& ACurrentBoardName, const std::string& AFolder);
  bool AllBoards() const;
  TExportFormat Format() const;
  std::string FilePath() const;

 protected:
  bool CanAccept() override;

 private:
  void FormatChanged();
  void Browse();

  QRadioButton* rbCurrentBoard;
  QRadioButton* rbAllBoards;
  QRadioButton* rbXlsx;
  QRadioButton* rbZip;
  QLineEdit* edtFile;
  std::string FFolder;
};

class TDlgExportReplies_UI {
 public:
  struct TChoice {
    bool AllBoards = false;
    TExportFormat Format;
    std::string FilePath;
  };
  static bool Show(QWidget* AOwner, const std::string& ACurrentBoardName, const std::string& AFolder, TChoice& AChoice);
};
