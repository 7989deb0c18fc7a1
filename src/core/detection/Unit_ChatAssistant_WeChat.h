#pragma once
#include "core/detection/Unit_ChatAssistant.h"

class TChatAssistant_WeChat : public TChatAssistant_ByRule {
 public:
  TChatAssistant_WeChat()
      : TChatAssistant_ByRule({&Rule(), &LinuxRule(), &Weixin4MainRule(), &Weixin4ChatRule()}, TAssistantName::anWeChat,
                              "TChatAssistant_WeChat") {}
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
  // WeChat 4 for Windows (Qt 5, "Weixin.exe"): the main window, captioned
  // with the product's name. Its login window has the same class and caption
  // but is small; popovers, mini-programs and search panels have other
  // classes; the helper "WeChatAppEx.exe" is another program.
  static const TChatWindowRule& Weixin4MainRule() {
    static const TChatWindowRule Value = [] {
      TChatWindowRule R = Weixin4Window();
      R.Captions = "微信,Weixin";
      return R;
    }();
    return Value;
  }
  // WeChat 4: a chat popped out into its own window, captioned with the
  // contact's or group's name; the process's other windows of the same
  // class are left out by their captions.
  static const TChatWindowRule& Weixin4ChatRule() {
    static const TChatWindowRule Value = [] {
      TChatWindowRule R = Weixin4Window();
      R.ExcludedCaptions =
          "微信,Weixin,设置,朋友圈,图片查看,视频查看,文件管理,聊天文件,语音通话,视频通话,"
          "Settings,Moments";
      return R;
    }();
    return Value;
  }
  // What every WeChat 4 window we dock beside is.
  static TChatWindowRule Weixin4Window() {
    return {
        .ClassName = "Qt5*QWindowIcon",
        .ProcessName = "Weixin.exe",
        .MinWidth = Weixin4MinSide,
        .MinHeight = Weixin4MinSide,
        .ExcludeOwned = true,
        .MustBeVisible = true,
        .ExcludeCloaked = true,
        .ExcludeToolWindow = true,
    };
  }
  // Keeps the login window (about 280 x 380 at 100 %) out up to 175 % scaling.
  static constexpr std::int32_t Weixin4MinSide = 500;

  // A click near the lower right corner gives WeChat's input box the focus.
  void FocusInputBox() override;
};
