#pragma once
#include <cstdint>
#include <string>

#include "core/settings/Unit_MessageKey.h"
#include "core/settings/zIniField.h"

// One messenger's section: whether the assistant serves it and its send key.
class TSettingPart_Software : public TIniPart {
 public:
  bool IsUsed = true;
  std::int32_t MessageKey = 0;

  // Only the messengers' own keys: a stored ordinal beyond them presses
  // nothing, as it always did.
  TMessageKey MessageKeyT() const {
    return MessageKey >= 0 && MessageKey <= static_cast<std::int32_t>(TMessageKey::mkNone)
               ? static_cast<TMessageKey>(MessageKey)
               : TMessageKey::mkNone;
  }
  void SetMessageKeyT(TMessageKey AKey) { MessageKey = static_cast<std::int32_t>(AKey); }

  virtual std::string SectionName() const = 0;
  void ExchangeWithIni(TMemIniDoc& AIni, TIniOperation AOp) override;
};

// The five messengers' sections; each only names its section.
class TSettingPart_Software_QQ : public TSettingPart_Software {
 public:
  std::string SectionName() const override { return "QQ"; }
};
class TSettingPart_Software_QQCRM : public TSettingPart_Software {
 public:
  std::string SectionName() const override { return "QQCRM"; }
};
class TSettingPart_Software_AliIM : public TSettingPart_Software {
 public:
  std::string SectionName() const override { return "AliIM"; }
};
class TSettingPart_Software_AliWorkBench : public TSettingPart_Software {
 public:
  std::string SectionName() const override { return "AliWorkBench"; }
};
class TSettingPart_Software_WeChat : public TSettingPart_Software {
 public:
  std::string SectionName() const override { return "WeChat"; }
};
