#pragma once
// What the fake messenger and the end-to-end driver agree on. Plain Win32
// types only, so that both sides include it without the core.
#include <windows.h>

namespace fakemsg {

// The hidden window that takes the driver's commands.
inline constexpr const wchar_t* ControlClassName = L"QuilletFakeMessengerControl";

// Commands, sent with SendMessageTimeoutW to the control window.
enum : UINT {
  CmdWindowHandle = WM_APP + 1,  // wParam: window index; result: its HWND (0 when gone)
  CmdLockClipboard,              // wParam: milliseconds the clipboard stays open; result: 1 if opened
  CmdHang,                       // wParam: milliseconds the hung window's thread stops answering
  CmdDestroy,                    // wParam: window index; result: 1 when destroyed
  CmdQuit,
};

// The windows, by index. Each opens at the rectangle given in Windows[].
enum TWindowIndex : int {
  wiQQ,
  wiQQCRM,
  wiAliIM,
  wiAliWorkBench,
  wiWeChat,
  wiQQProfile,
  wiQQMaximised,
  wiAliIMMain,
  wiQQCRMRemote,
  wiHung,
  wiVanishing,
  wiCount,
};

struct TWindowInfo {
  const char* Tag;  // the name used in the log
  const wchar_t* ClassName;
  const wchar_t* Caption;
  DWORD Style;
  DWORD StyleEx;
  int X, Y, Width, Height;  // outer rectangle at creation
  bool ContactListChild;    // AliIM's "StandardWindow" / "contactlistpagecontainer"
  bool Maximised;
  bool OwnThread;  // created on a thread of its own (to hang it)
};

// A captioned window always gets WS_EX_WINDOWEDGE from the system.
inline constexpr DWORD ChatStyle = WS_OVERLAPPEDWINDOW | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS;

inline constexpr TWindowInfo Windows[wiCount] = {
    {"qq", L"TXGuiFoundation", L"张三", 0x960F0000u, 0x00080300u, 20, 20, 640, 640, false, false, false},
    {"qqcrm", L"TXGuiFoundation", L"李四", 0x960E0000u, 0x00000300u, 60, 40, 660, 620, false, false, false},
    {"aliim", L"StandardFrame", L"王五", ChatStyle, WS_EX_WINDOWEDGE, 100, 60, 700, 640, true, false, false},
    {"aliwb", L"StandardFrame", L"赵六", 0x94030000u, 0x00040000u, 140, 80, 720, 660, false, false, false},
    {"wechat", L"WeChatMainWndForPC", L"微信", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS, 0, 180, 100,
     700, 620, false, false, false},
    {"qqprofile", L"TXGuiFoundation", L"张三的资料", 0x960F0000u, 0x00080300u, 220, 120, 620, 640, false, false, false},
    {"qqmax", L"TXGuiFoundation", L"王小二", 0x960F0000u, 0x00080300u, 260, 140, 640, 640, false, true, false},
    {"alimain", L"StandardFrame", L"阿里旺旺", ChatStyle, WS_EX_WINDOWEDGE, 300, 160, 620, 700, true, false, false},
    {"qqcrmremote", L"TXGuiFoundation", L"远程桌面", 0x960E0000u, 0x00000300u, 340, 180, 640, 640, false, false, false},
    {"hung", L"TXGuiFoundation", L"不响应的窗口", 0x960F0000u, 0x00080300u, 380, 200, 620, 620, false, false, true},
    {"vanishing", L"TXGuiFoundation", L"会消失的窗口", 0x960F0000u, 0x00080300u, 420, 220, 620, 620, false, false,
     false},
};

// The WeChat window has no border: its client area is its outer rectangle,
// and its input box fills the lower part, where the focus click lands.
inline constexpr int WeChatInputHeight = 200;

}  // namespace fakemsg
