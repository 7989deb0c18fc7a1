#pragma once
#include <string>

#include "core/settings/zIniField.h"

// Section "General" of the settings. IsAutoStartup is not kept in the text:
// the operating system's autostart entry is the lasting record of it.
class TSettingPart_General : public TIniPart {
 public:
  bool IsAutoStartup = false;
  // The desktop-wide combination that brings up the panel's search field.
  static constexpr const char* DefaultSearchShortcut = "Ctrl+Alt+F";
  std::string SearchShortcut = DefaultSearchShortcut;

  static constexpr const char* SectionName = "General";
  // Written only when the agent chose another combination: the stored
  // default text stays what it always was.
  void ExchangeWithIni(TMemIniDoc& AIni, TIniOperation AOp) override {
    if (AOp == TIniOperation::ioRead)
      SearchShortcut = AIni.ReadString(SectionName, "SearchShortcut", DefaultSearchShortcut);
    else if (SearchShortcut != DefaultSearchShortcut)
      AIni.WriteString(SectionName, "SearchShortcut", SearchShortcut);
  }
};
