#pragma once
#include "core/settings/Unit_SettingPart_ChatWindows.h"
#include "core/settings/Unit_SettingPart_General.h"
#include "core/settings/Unit_SettingPart_Software.h"
#include "core/settings/Unit_SettingPart_Team.h"
#include "core/settings/Unit_SettingPart_Update.h"
#include "core/settings/zIniField.h"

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
  TSettingPart_Update* Update;
  TSettingPart_Team* Team;
  TSettingPart_ChatWindows* ChatWindows;
};

// The settings in force for this process: those of the system record,
// installed by the owner of the globals and withdrawn when the record is
// freed. Nothing stands in for them: without the record there are none.
TSettingField* FindActiveSetting();
// The installed settings; std::logic_error when there are none.
TSettingField& ActiveSetting();
void SetActiveSetting(TSettingField* ASetting);
