#pragma once
#include <QComboBox>
#include <QWidget>
#include <array>

#include "core/ui/Unit_SettingsRules.h"

class QCheckBox;

// The empty base of the settings pages.
class TFrameBaseSetting : public QWidget {
  Q_OBJECT
 public:
  explicit TFrameBaseSetting(QWidget* AParent) : QWidget(AParent) {}
};

// A send-key list: after its drop-down closes, the window's OK button takes
// the focus, so Enter confirms the window.
class TSendKeyComboBox : public QComboBox {
  Q_OBJECT
 public:
  explicit TSendKeyComboBox(QWidget* AParent);
  void hidePopup() override;
};

// The "常规" page: autostart, and per messenger on/off and send key.
class TFrameGeneralSetting : public TFrameBaseSetting {
  Q_OBJECT
 public:
  // AIsAutoRunEntry: whether the system's autostart entry names this program.
  TFrameGeneralSetting(QWidget* AParent, bool AIsAutoRunEntry);

  // Settings into the controls, or the controls into the settings in memory.
  void AccessControls(TReadOrWriteForAccessControl AOperation, TSettingField& ASetting);
  TGeneralSettings::TValues Values() const;

 private:
  QCheckBox* cbxIsAutoStartup;
  std::array<QCheckBox*, TGeneralSettings::MessengerCount> cbxIsUsed{};
  std::array<TSendKeyComboBox*, TGeneralSettings::MessengerCount> cboSendKey{};
  bool FIsAutoRunEntry;
};

// The QQ page: never shown and never bound.
class TFrameQQSetting : public TFrameBaseSetting {
  Q_OBJECT
 public:
  explicit TFrameQQSetting(QWidget* AParent);

 private:
  QCheckBox* cbxIsUsed;
};
