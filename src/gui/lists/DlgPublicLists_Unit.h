#pragma once
#include <cstdint>
#include <string>

#include "dialogs/BaseDlgOKCancel_Unit.h"

class QLabel;
class TFrameListBase;
class TFramePhrases;
class TFrameImages;
class TFrameAttachments;
class TSys;

// A list editor over the dialog's client area; OK stores the list's text in
// its column of the system record and writes that column. A failed write is
// told and the dialog stays open with the agent's edits.
class TDlgListBase : public TBaseDlgOKCancel {
  Q_OBJECT
 public:
  using TColumn = std::string TSys::*;
  using TSave = bool (TSys::*)();

  TDlgListBase(QWidget* AOwner, int AClientWidth, int AClientHeight, const QString& ACaption);
  void Init_(std::int32_t ACurrentBoardID);

 protected:
  // Places the frame above the buttons and loads the column's text into it.
  void SetFrame(TFrameListBase* AFrame, TColumn AColumn, TSave ASave);
  bool CanAccept() override;
  // The hidden green note of the phrase dialogs.
  QLabel* AddGroupNote();

 private:
  TFrameListBase* FFrame = nullptr;
  TColumn FColumn = nullptr;
  TSave FSave = nullptr;
};

class TDlgPublicPhrases : public TDlgListBase {
  Q_OBJECT
 public:
  explicit TDlgPublicPhrases(QWidget* AOwner);
  TFramePhrases* frmPhrases;
  QLabel* lblNote;
};

class TDlgPublicImages : public TDlgListBase {
  Q_OBJECT
 public:
  explicit TDlgPublicImages(QWidget* AOwner);
  TFrameImages* frmImages;
};

class TDlgPublicAttachments : public TDlgListBase {
  Q_OBJECT
 public:
  explicit TDlgPublicAttachments(QWidget* AOwner);
  TFrameAttachments* frmAttachments;
};

class TDlgQuickPhrases : public TDlgListBase {
  Q_OBJECT
 public:
  explicit TDlgQuickPhrases(QWidget* AOwner);
  TFramePhrases* frmPhrases;
  QLabel* lblNote;
};

// Each shows its dialog modally: true when the list was stored (for the
// pictures also when a file got a new name, since the disk changed).
class TDlgPublicPhrases_UI {
 public:
  static bool Show(QWidget* AOwner, std::int32_t ACurrentBoardID = 0);
};
class TDlgPublicImages_UI {
 public:
  static bool Show(QWidget* AOwner, std::int32_t ACurrentBoardID = 0);
};
class TDlgPublicAttachments_UI {
 public:
  static bool Show(QWidget* AOwner, std::int32_t ACurrentBoardID = 0);
};
class TDlgQuickPhrases_UI {
 public:
  static bool Show(QWidget* AOwner);
};
