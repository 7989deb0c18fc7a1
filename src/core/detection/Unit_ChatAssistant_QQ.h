#pragma once
#include "core/detection/Unit_ChatAssistant.h"

class TChatAssistant_QQ : public TChatAssistant_ByRule {
 public:
  TChatAssistant_QQ()
      : TChatAssistant_ByRule({&Rule(), &LinuxRule(), &NTRule()}, TAssistantName::anQQ, "TChatAssistant_QQ") {}
  static const TChatWindowRule& Rule() {
    static const TChatWindowRule Value{
        .ClassName = "TXGuiFoundation",
        .ExcludedCaptions = "好友管理器,远程桌面",
        .ExcludedEndings = "的资料,消息盒子",
        .Style = 0x960F0000u,    // popup, visible, clip siblings/children, sysmenu, sizing, min/max boxes
        .StyleEx = 0x00080300u,  // layered, client edge, window edge
    };
    return Value;
  }
  // QQ for Linux (Electron, under X11 or XWayland).
  static const TChatWindowRule& LinuxRule() {
    static const TChatWindowRule Value{
        .ClassName = "QQ",
        .ExcludedCaptions = "图片查看器,视频播放器,设置,QQ登录",
        .MinWidth = 500,
        .MinHeight = 400,
        .ExcludeOwned = true,
        .DefaultKey = TMessageKey::mkEnter,
    };
    return Value;
  }
  // QQ NT for Windows (Chromium, "QQ.exe"): the main window ("QQ") holds the
  // chats, and a chat popped out carries the contact's name. The class is
  // Chromium's own, shared with every Chromium-based program.
  static const TChatWindowRule& NTRule() {
    static const TChatWindowRule Value{
        .ClassName = "Chrome_WidgetWin_1",
        .ExcludedCaptions = "图片查看器,视频播放器,设置,QQ登录",
        .ProcessName = "QQ.exe",
        .MinWidth = 500,
        .MinHeight = 400,
        .ExcludeOwned = true,
        .MustBeVisible = true,
        .ExcludeCloaked = true,
        .ExcludeToolWindow = true,
    };
    return Value;
  }
};
