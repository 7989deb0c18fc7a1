#pragma once
#include <cstdint>
#include <string>

#include "core/ui/Unit_KnowledgeChanges.h"
#include "gui/dialogs/BaseDlgOKCancel_Unit.h"

class QLabel;
class TFrameListBase;
class TFramePhrases;
class TFrameImages;
class TFrameAttachments;
class TKnowledgeCommands;

// A list editor over the dialog's client area; OK stores the list's text
// through the commands. A failed write is told and the dialog stays open
// with the agent's edits.
class TDlgListBase : public TBaseDlgOKCancel {
  Q_OBJECT
 public:
  TDlgListBase(QWidget* AOwner, TKnowledgeCommands& ACommands, TListKind AKind, int AClientWidth, int AClientHeight,
               const QString& ACaption);
  void Init_(std::int32_t ACurrentBoardID);

 protected:
  // Places the frame above the buttons and loads the list's text into it.
  void SetFrame(TFrameListBase* AFrame);
  bool CanAccept() override;
  // The hidden green note of the phrase dialogs.
  QLabel* AddGroupNote();

  TKnowledgeCommands& FCommands;

 private:
  TFrameListBase* FFrame = nullptr;
  TListKind FKind;
};

class TDlgPublicPhrases : public TDlgListBase {
  Q_OBJECT
 public:
  TDlgPublicPhrases(QWidget* AOwner, TKnowledgeCommands& ACommands);

 private:
  TFramePhrases* frmPhrases;
  QLabel* lblNote;
};

class TDlgPublicImages : public TDlgListBase {
  Q_OBJECT
 public:
  TDlgPublicImages(QWidget* AOwner, TKnowledgeCommands& ACommands);
  // A picture file got a new name here (the disk changed, whatever OK or
  // Cancel does).
  bool IsPictureRenamed() const;

 private:
  TFrameImages* frmImages;
};

class TDlgPublicAttachments : public TDlgListBase {
  Q_OBJECT
 public:
  TDlgPublicAttachments(QWidget* AOwner, TKnowledgeCommands& ACommands);

 private:
  TFrameAttachments* frmAttachments;
};

class TDlgQuickPhrases : public TDlgListBase {
  Q_OBJECT
 public:
  TDlgQuickPhrases(QWidget* AOwner, TKnowledgeCommands& ACommands);

 private:
  TFramePhrases* frmPhrases;
  QLabel* lblNote;
};

// Each shows its dialog modally: true when the list was stored (for the
// pictures also when a file got a new name, since the disk changed).
class TDlgPublicPhrases_UI {
 public:
  static bool Show(QWidget* AOwner, TKnowledgeCommands& ACommands, std::int32_t ACurrentBoardID = 0);
};
class TDlgPublicImages_UI {
 public:
  static bool Show(QWidget* AOwner, TKnowledgeCommands& ACommands, std::int32_t ACurrentBoardID = 0);
};
class TDlgPublicAttachments_UI {
 public:
  static bool Show(QWidget* AOwner, TKnowledgeCommands& ACommands, std::int32_t ACurrentBoardID = 0);
};
class TDlgQuickPhrases_UI {
 public:
  static bool Show(QWidget* AOwner, TKnowledgeCommands& ACommands);
};
