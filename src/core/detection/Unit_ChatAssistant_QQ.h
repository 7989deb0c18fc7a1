#pragma once
#include "detection/Unit_ChatAssistant.h"

class TChatAssistant_QQ : public TChatAssistant {
 public:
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
  bool CheckIsChatWindow(const TForegroundWindowParams& AParams) const override {
    return Rule().Accepts(AParams);
  }
  TAssistantName AssistantName() const override { return TAssistantName::anQQ; }
  std::string ClassName() const override { return "TChatAssistant_QQ"; }
};
