#pragma once
#include "detection/Unit_ChatAssistant.h"

class TChatAssistant_QQ : public TChatAssistant_ByRule {
 public:
  TChatAssistant_QQ() : TChatAssistant_ByRule(Rule(), TAssistantName::anQQ, "TChatAssistant_QQ") {}
  static const TChatWindowRule& Rule() {
    static const TChatWindowRule Value{
        .ClassName = "TXGuiFoundation",
        .ExcludedCaptions = "好友管理器,远程桌面",
        .ExcludedEndings = "的资料,消息盒子",
        .Style = 0x960F0000u,  // popup, visible, clip siblings/children, sysmenu, sizing, min/max boxes
        .StyleEx = 0x00080300u,  // layered, client edge, window edge
    };
    return Value;
  }
};
