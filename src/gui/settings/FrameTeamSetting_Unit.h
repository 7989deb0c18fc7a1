#pragma once
#include "core/team/Unit_TeamSettings.h"
#include "gui/settings/FrameGeneralSetting_Unit.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class TSettingField;

// The "团队" page: the team server's address, the agent's login, and a
// connection test that says in plain words how it went.
class TFrameTeamSetting : public TFrameBaseSetting {
  Q_OBJECT
 public:
  explicit TFrameTeamSetting(QWidget* AParent);

  void Display(const TSettingField& ASetting);
  TTeamSettings::TValues Values() const;
  // The test's last answer ("" before any).
  QString TestResult() const;

 private:
  void TestConnection();

  QLineEdit* edtHost;
  QSpinBox* spnPort;
  QLineEdit* edtDatabase;
  QLineEdit* edtUser;
  QLineEdit* edtPassword;
  QPushButton* btnTest;
  QLabel* lblTestResult;
};
