#pragma once
#include "settings/Unit_SettingPart_General.h"
#include "settings/Unit_SettingPart_Software.h"
#include "settings/zIniField.h"

class TEntity_Sys;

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

  // Parses the system record's SettingText as loaded.
  void ReadFromSys(const TEntity_Sys& ASys);
  // Writes the composed text into the system row; the record's own copy of
  // the text is not refreshed. False when the statement failed.
  bool SaveToDB();
};

// The settings in force for this process: those of the system record once it
// is loaded, a field at its defaults before that.
TSettingField& ActiveSetting();
void SetActiveSetting(TSettingField* ASetting);
