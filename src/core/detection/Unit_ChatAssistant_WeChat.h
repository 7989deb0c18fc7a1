#pragma once
#include "detection/Unit_ChatAssistant.h"

class TChatAssistant_WeChat : public TChatAssistant {
 public:
  static const TChatWindowRule& Rule() {
    static const TChatWindowRule Value{
        .ClassName = "WeChatMainWndForPC",
        .ExcludedCaptions = ",,,,",
        .ExcludedEndings = ",,,,",
    };
    return Value;
  }
  bool CheckIsChatWindow(const TForegroundWindowParams& AParams) const override {
    return Rule().Accepts(AParams);
  }
  // A click near the lower right corner gives WeChat's input box the focus.
  void FocusInputBox() override;
  TAssistantName AssistantName() const override { return TAssistantName::anWeChat; }
  std::string ClassName() const override { return "TChatAssistant_WeChat"; }
};
