/*
 * Exchanges a messenger's two values with the section its subclass names, in either direction.
 */
#include "core/settings/Unit_SettingPart_Software.h"

void TSettingPart_Software::ExchangeWithIni(TMemIniDoc& AIni, TIniOperation AOp) {
  const std::string Section = SectionName();
  ExchangeBool(AIni, AOp, Section, "IsUsed", IsUsed, true);
  ExchangeInteger(AIni, AOp, Section, "MessageKey", MessageKey, 0);
}
