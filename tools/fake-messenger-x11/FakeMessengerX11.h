#pragma once
// What the fake messenger and the end-to-end tests agree on.
#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace fakemsg {

// A log field: backslash, line breaks and tabs written as escapes, so one
// event stays one tab-separated line.
inline std::string Escape(const std::string& AText) {
  std::string Out;
  for (char C : AText) {
    if (C == '\\')
      Out += "\\\\";
    else if (C == '\n')
      Out += "\\n";
    else if (C == '\r')
      Out += "\\r";
    else if (C == '\t')
      Out += "\\t";
    else
      Out += C;
  }
  return Out;
}

struct TWindowInfo {
  const char* Tag;       // the name in the log and the ready file
  const char* Instance;  // WM_CLASS instance
  const char* Class;     // WM_CLASS class
  const char* Title;
  int X, Y, Width, Height;
  bool Dialog;           // _NET_WM_WINDOW_TYPE_DIALOG, transient for the first window
  const char* Expected;  // the adapter that should take it, "" for none
};

// Built like the Linux clients' windows: WeChat's main window holds the chat;
// its login window is small; QQ opens a window per chat.
inline constexpr std::array<TWindowInfo, 7> Windows{{
    {"wechat-main", "wechat", "WeChat", "微信", 40, 40, 820, 600, false, "TChatAssistant_WeChat"},
    {"wechat-login", "wechat", "WeChat", "微信", 900, 40, 280, 380, false, ""},
    {"wechat-viewer", "wechat", "WeChat", "图片查看", 900, 440, 640, 480, false, ""},
    {"wechat-dialog", "wechat", "WeChat", "微信", 200, 200, 520, 420, true, ""},
    {"qq-chat", "qq", "QQ", "客户甲", 120, 120, 760, 560, false, "TChatAssistant_QQ"},
    {"qq-login", "qq", "QQ", "QQ", 1000, 100, 320, 448, false, ""},
    {"other-program", "gedit", "Gedit", "无标题文档 1", 300, 300, 700, 500, false, ""},
}};

// The fingerprint the dump writes for a picture's bytes.
inline std::string Fnv(const std::vector<unsigned char>& AData) {
  std::uint64_t H = 1469598103934665603ull;
  for (unsigned char C : AData) H = (H ^ C) * 1099511628211ull;
  char Buffer[32];
  std::snprintf(Buffer, sizeof Buffer, "%016llx", static_cast<unsigned long long>(H));
  return Buffer;
}

}  // namespace fakemsg
