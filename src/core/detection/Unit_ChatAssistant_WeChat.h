#pragma once
#include "detection/Unit_ChatAssistant.h"

class TChatAssistant_WeChat : public TChatAssistant_ByRule {
 public:
  TChatAssistant_WeChat() : TChatAssistant_ByRule(Rule(), TAssistantName::anWeChat, "TChatAssistant_WeChat") {}
  static const TChatWindowRule& Rule() {
    static const TChatWindowRule Value{
        .ClassName = "WeChatMainWndForPC",
        .ExcludedCaptions = ",,,,",
        .ExcludedEndings = ",,,,",
    };
    return Value;
  }
  // A click near the lower right corner gives WeChat's input box the focus.
  void FocusInputBox() override;
};
