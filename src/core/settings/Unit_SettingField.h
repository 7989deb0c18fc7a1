#pragma once
#include "settings/Unit_SettingPart_General.h"
#include "settings/Unit_SettingPart_Software.h"
#include "settings/zIniField.h"

// The agent's settings, the typed view of the system record's SettingText.
class TSettingField : public TIniField {
 public:
  TSettingField();

  TSettingPart_General* General;
  TSettingPart_Software_QQ* QQ;
  TSettingPart_Software_QQCRM* QQCRM;
  TSettingPart_Software_WeChat* WeChat;
  TSettingPart_Software_AliIM* AliIM;
  TSettingPart_Software_AliWorkBench* AliWorkBench;
};

// The settings in force for this process: those of the system record once it
// is loaded, a field at its defaults before that.
TSettingField& ActiveSetting();
void SetActiveSetting(TSettingField* ASetting);
