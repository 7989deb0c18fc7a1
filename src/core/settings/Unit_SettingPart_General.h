#pragma once
#include "settings/zIniField.h"

// Section "General" of the settings. IsAutoStartup is not kept in the text:
// the operating system's autostart entry is the lasting record of it.
class TSettingPart_General : public TIniPart {
 public:
  bool IsAutoStartup = false;

  static constexpr const char* SectionName = "General";
  void ExchangeWithIni(TMemIniDoc& /*AIni*/, TIniOperation /*AOp*/) override {}
};
