#pragma once
#include "detection/Unit_ChatAssistant.h"

class TChatAssistant_WeChat : public TChatAssistant_ByRule {
 public:
  TChatAssistant_WeChat()
      : TChatAssistant_ByRule({&Rule(), &LinuxRule()}, TAssistantName::anWeChat, "TChatAssistant_WeChat") {}
  static const TChatWindowRule& Rule() {
    static const TChatWindowRule Value{
        .ClassName = "WeChatMainWndForPC",
        .ExcludedCaptions = ",,,,",
        .ExcludedEndings = ",,,,",
    };
    return Value;
  }
  // WeChat for Linux (Qt); its login window is small, its main window the chat.
  static const TChatWindowRule& LinuxRule() {
    static const TChatWindowRule Value{
        .ClassName = "WeChat",
        .ExcludedCaptions = "图片查看,视频查看,设置,朋友圈",
        .MinWidth = 500,
        .MinHeight = 400,
        .ExcludeOwned = true,
        .DefaultKey = TMessageKey::mkEnter,
    };
    return Value;
  }
  // A click near the lower right corner gives WeChat's input box the focus.
  void FocusInputBox() override;
};
