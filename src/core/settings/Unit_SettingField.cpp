/*
 * Builds the settings from their parts and keeps one process-wide pointer to those in force, which
 * SetActiveSetting installs or, given null, withdraws.
 */
#include "core/settings/Unit_SettingField.h"

#include <stdexcept>

TSettingField::TSettingField()
    : General(CreatePartByClass<TSettingPart_General>()),
      QQ(CreatePartByClass<TSettingPart_Software_QQ>()),
      QQCRM(CreatePartByClass<TSettingPart_Software_QQCRM>()),
      WeChat(CreatePartByClass<TSettingPart_Software_WeChat>()),
      AliIM(CreatePartByClass<TSettingPart_Software_AliIM>()),
      AliWorkBench(CreatePartByClass<TSettingPart_Software_AliWorkBench>()),
      Update(CreatePartByClass<TSettingPart_Update>()),
      Team(CreatePartByClass<TSettingPart_Team>()),
      ChatWindows(CreatePartByClass<TSettingPart_ChatWindows>()) {}

namespace {
// Not owned: nothing here frees it, so it must be withdrawn before the settings object goes, or
// ActiveSetting would return a dangling reference.
TSettingField* GActiveSetting = nullptr;
}

TSettingField* FindActiveSetting() { return GActiveSetting; }

TSettingField& ActiveSetting() {
  if (GActiveSetting == nullptr) throw std::logic_error("no settings installed");
  return *GActiveSetting;
}

void SetActiveSetting(TSettingField* ASetting) { GActiveSetting = ASetting; }
