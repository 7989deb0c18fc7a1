#pragma once
#include "detection/Unit_ChatAssistant.h"

class TChatAssistant_QQCRM : public TChatAssistant {
 public:
  static const TChatWindowRule& Rule() {
    static const TChatWindowRule Value{
        .ClassName = "TXGuiFoundation",
        .ExcludedCaptions = "远程桌面",
        .Style = 0x960E0000u,  // as QQ, without the maximise box
        .StyleEx = 0x00000300u,  // client edge, window edge
    };
    return Value;
  }
  bool CheckIsChatWindow(const TForegroundWindowParams& AParams) const override {
    return Rule().Accepts(AParams);
  }
  TAssistantName AssistantName() const override { return TAssistantName::anQQCRM; }
  std::string ClassName() const override { return "TChatAssistant_QQCRM"; }
};
