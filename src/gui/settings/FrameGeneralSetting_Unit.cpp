/*
 * Lays out the general settings page by hand and carries its values between the controls and the
 * settings. The constructor makes a check box and a send-key list per messenger and keeps them in
 * two arrays under one shared index, which the arrays of TGeneralSettings::TValues use as well.
 * Saving collects the controls through Values(); any other operation asks
 * TGeneralSettings::Display for the values and puts them into the controls.
 */
#include "gui/settings/FrameGeneralSetting_Unit.h"

#include <QCheckBox>
#include <QPushButton>

#include "gui/common/zQtText.h"

TSendKeyComboBox::TSendKeyComboBox(QWidget* AParent) : QComboBox(AParent) {
  setEditable(false);
  // The page reads and sets an item's position, not its data, so the order of SendKeyItems() has
  // to agree with what SendKeyIndex means.
  for (const auto& Item : TGeneralSettings::SendKeyItems()) addItem(Q(Item.Text), static_cast<int>(Item.Value));
  setCurrentIndex(0);
}

void TSendKeyComboBox::hidePopup() {
  QComboBox::hidePopup();
  // The button is found by its object name when the list closes; in a window without a btnOK the
  // focus simply stays where it is.
  auto* OK = window()->findChild<QPushButton*>(QStringLiteral("btnOK"));
  if (OK != nullptr && OK->isVisible() && OK->isEnabled() && OK->focusPolicy() != Qt::NoFocus) OK->setFocus();
}

TFrameGeneralSetting::TFrameGeneralSetting(QWidget* AParent, bool AIsAutoRunEntry)
    : TFrameBaseSetting(AParent),
      cbxIsAutoStartup(new QCheckBox(QStringLiteral("电脑开机后自动运行本软件"), this)),
      FIsAutoRunEntry(AIsAutoRunEntry) {
  setObjectName(QStringLiteral("frmGeneral"));
  cbxIsAutoStartup->setObjectName(QStringLiteral("cbxIsAutoStartup"));
  cbxIsAutoStartup->move(32, 24);
  cbxIsAutoStartup->setChecked(AIsAutoRunEntry);
  // Both tables are read by messenger index, so they need MessengerCount entries, in the same
  // order as the settings' arrays.
  static const char* const Names[] = {"QQ", "QQCRM", "AliIM", "AliWorkBench", "WeChat"};
  static const char* const Captions[] = {"启用聊天助手（腾讯QQ）", "启用聊天助手（营销QQ）", "启用聊天助手（阿里旺旺）",
                                         "启用聊天助手（阿里千牛）", "启用聊天助手（微信PC版）"};
  for (int I = 0; I < TGeneralSettings::MessengerCount; ++I) {
    auto* Used = new QCheckBox(QString::fromUtf8(Captions[I]), this);
    Used->setObjectName(QStringLiteral("cbxIsUsed_") + QString::fromUtf8(Names[I]));
    Used->move(32, 72 + 32 * I);
    auto* Key = new TSendKeyComboBox(this);
    Key->setObjectName(QStringLiteral("cboSendKey_") + QString::fromUtf8(Names[I]));
    Key->setGeometry(200, 70 + 32 * I, 217, 21);
    cbxIsUsed[static_cast<std::size_t>(I)] = Used;
    cboSendKey[static_cast<std::size_t>(I)] = Key;
  }
}

TGeneralSettings::TValues TFrameGeneralSetting::Values() const {
  TGeneralSettings::TValues V;
  V.IsAutoStartup = cbxIsAutoStartup->isChecked();
  for (std::size_t I = 0; I < cbxIsUsed.size(); ++I) {
    V.IsUsed[I] = cbxIsUsed[I]->isChecked();
    V.SendKeyIndex[I] = cboSendKey[I]->currentIndex();
  }
  return V;
}

void TFrameGeneralSetting::AccessControls(TReadOrWriteForAccessControl AOperation, TSettingField& ASetting) {
  if (AOperation == TReadOrWriteForAccessControl::rwSaveToMemory) {
    TGeneralSettings::SaveToMemory(Values(), ASetting);
    return;
  }
  // FIsAutoRunEntry dates from the page's construction; a later change to the autostart entry does
  // not show here.
  const TGeneralSettings::TValues V = TGeneralSettings::Display(ASetting, FIsAutoRunEntry);
  cbxIsAutoStartup->setChecked(V.IsAutoStartup);
  for (std::size_t I = 0; I < cbxIsUsed.size(); ++I) {
    cbxIsUsed[I]->setChecked(V.IsUsed[I]);
    // A key no item carries leaves the list as it is.
    if (V.SendKeyIndex[I] >= 0) cboSendKey[I]->setCurrentIndex(V.SendKeyIndex[I]);
  }
}

TFrameQQSetting::TFrameQQSetting(QWidget* AParent)
    : TFrameBaseSetting(AParent), cbxIsUsed(new QCheckBox(QStringLiteral("启用"), this)) {
  setObjectName(QStringLiteral("frmQQ"));
  cbxIsUsed->setObjectName(QStringLiteral("cbxIsUsed"));
  cbxIsUsed->move(32, 24);
}
