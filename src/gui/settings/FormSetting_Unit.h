#pragma once
#include <functional>
#include <string>

#include "core/ui/Unit_SettingsRules.h"
#include "gui/dialogs/BaseDlgOKCancel_Unit.h"

class QTabWidget;
class QTreeWidget;
class TFrameChatWindowsSetting;
class TFrameGeneralSetting;
class TFrameQQSetting;
class TFrameTeamSetting;

// "参数设置/选项": autostart, the messengers on or off and their send keys.
class TFormSetting : public TBaseDlgOKCancel {
  Q_OBJECT
 public:
  static constexpr int DesignClientWidth = 616;
  static constexpr int DesignClientHeight = 412;
  static constexpr int TreeWidth = 141;

  explicit TFormSetting(QWidget* AOwner);

  void Init_ShowTabs(const std::string& ATabsText);
  void AccessControls_AllFrames(TReadOrWriteForAccessControl AOperation);
  void BuildTree();
  void ShowSelectedSheet();
  // The first activation: the stored settings into the controls, the tree.
  void FormActivate();

 protected:
  bool CanAccept() override;
  void showEvent(QShowEvent* AEvent) override;

 private:
  QWidget* layoutClient;
  QTreeWidget* tvLeft;
  QWidget* pnlSpliter;
  QTabWidget* PageControl1;
  QWidget* SheetGeneral;
  QWidget* SheetTeam;
  QWidget* SheetQQ;
  TFrameGeneralSetting* frmGeneral;
  TFrameTeamSetting* frmTeam;
  TFrameQQSetting* frmQQ;
  QWidget* SheetChatWindows;
  TFrameChatWindowsSetting* frmChatWindows;

  bool FIsActivated = false;
  bool FTeamChanged = false;

  friend class TFormSetting_UI;
};

class TFormSetting_UI {
 public:
  // True when closed with OK (the settings then stored).
  static bool Show(QWidget* AOwner, const std::string& ATabsText = "");
  // Told after an OK that changed the team server's settings.
  static inline std::function<void()> OnTeamChanged;
};
