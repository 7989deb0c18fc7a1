#pragma once
#include "core/detection/Unit_ChatAssistant.h"

class TChatAssistant_QQCRM : public TChatAssistant_ByRule {
 public:
  TChatAssistant_QQCRM() : TChatAssistant_ByRule({&Rule()}, TAssistantName::anQQCRM, "TChatAssistant_QQCRM") {}
  static const TChatWindowRule& Rule() {
    static const TChatWindowRule Value{
        .ClassName = "TXGuiFoundation",
        .ExcludedCaptions = "远程桌面",
        .Style = 0x960E0000u,    // as QQ, without the maximise box
        .StyleEx = 0x00000300u,  // client edge, window edge
    };
    return Value;
  }
};
