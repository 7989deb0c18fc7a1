#include "settings/Unit_SettingField.h"

TSettingField::TSettingField()
    : General(CreatePartByClass<TSettingPart_General>()),
      QQ(CreatePartByClass<TSettingPart_Software_QQ>()),
      QQCRM(CreatePartByClass<TSettingPart_Software_QQCRM>()),
      WeChat(CreatePartByClass<TSettingPart_Software_WeChat>()),
      AliIM(CreatePartByClass<TSettingPart_Software_AliIM>()),
      AliWorkBench(CreatePartByClass<TSettingPart_Software_AliWorkBench>()) {}

namespace {
TSettingField* GActiveSetting = nullptr;
}

TSettingField& ActiveSetting() {
  if (GActiveSetting != nullptr) return *GActiveSetting;
  static TSettingField Defaults;
  return Defaults;
}

void SetActiveSetting(TSettingField* ASetting) { GActiveSetting = ASetting; }
