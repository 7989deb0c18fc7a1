#pragma once
// What the fake messenger and the end-to-end driver agree on. Plain Win32
// types only, so that both sides include it without the core.
#include <windows.h>

namespace fakemsg {

// The hidden window that takes the driver's commands. Its caption names the
// process: "classic", or the program file a copy of the fake runs as.
inline constexpr const wchar_t* ControlClassName = L"QuilletFakeMessengerControl";
inline constexpr const wchar_t* ClassicControlCaption = L"classic";
// Second argument of a copy that poses as one of today's clients.
inline constexpr const wchar_t* ClientsSwitch = L"--clients";

// Commands, sent with SendMessageTimeoutW to the control window.
enum : UINT {
  CmdWindowHandle =
      WM_APP + 1,    // wParam: window index (of Windows[] or ClientWindows[]); result: its HWND (0 when gone)
  CmdLockClipboard,  // wParam: milliseconds the clipboard stays open; result: 1 if opened
  CmdHang,           // wParam: milliseconds the hung window's thread stops answering
  CmdDestroy,        // wParam: window index; result: 1 when destroyed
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

// Windows built like today's clients: no child windows (keys and pastes
// reach the frame itself), each opened by the copy of the fake that runs
// under the client's program file name.
enum TClientIndex : int {
  ciWeixinMain,
  ciWeixinChat,
  ciWeixinLogin,
  ciWeixinPopover,
  ciQQMain,
  ciQQChat,
  ciOtherChromium,
  ciQianniuReception,
  ciQianniuNotice,
  ciHelpDeskChat,
  ciHelpDeskSettings,
  ciHelpDeskTickets,
  ciHelpDeskWeb,
  ciBrowserHelpDesk,
  ciCount,
};

struct TClientWindow {
  const char* Tag;  // the name used in the log
  const wchar_t* Program;
  const wchar_t* ClassName;
  const wchar_t* Caption;
  DWORD Style;
  DWORD StyleEx;
  int X, Y, Width, Height;  // outer rectangle at creation
};

// A frameless Qt or Chromium top-level window.
inline constexpr DWORD FramelessStyle =
    WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;

// The programs the copies run as. Browser.exe is a Chromium program that is
// no messenger; HelpDesk.exe is no messenger either, its chat window docks
// only through a row the agent adds.
inline constexpr const wchar_t* ClientPrograms[] = {L"Weixin.exe", L"QQ.exe", L"Browser.exe", L"AliWorkbench.exe",
                                                    L"HelpDesk.exe"};

inline constexpr TClientWindow ClientWindows[ciCount] = {
    {"wxmain", L"Weixin.exe", L"Qt51514QWindowIcon", L"微信", FramelessStyle, WS_EX_APPWINDOW, 60, 60, 900, 650},
    {"wxchat", L"Weixin.exe", L"Qt51514QWindowIcon", L"客户丙", FramelessStyle, WS_EX_APPWINDOW, 120, 100, 700, 600},
    // The login window as it stands on a display scaled to 150 %.
    {"wxlogin", L"Weixin.exe", L"Qt51514QWindowIcon", L"微信", FramelessStyle, WS_EX_APPWINDOW, 200, 150, 420, 570},
    {"wxpopover", L"Weixin.exe", L"Qt51514QWindowToolSaveBits", L"", FramelessStyle, 0, 240, 160, 600, 500},
    {"qqmain", L"QQ.exe", L"Chrome_WidgetWin_1", L"QQ", FramelessStyle, WS_EX_APPWINDOW, 80, 80, 880, 640},
    {"qqchat", L"QQ.exe", L"Chrome_WidgetWin_1", L"客户丁", FramelessStyle, WS_EX_APPWINDOW, 140, 120, 720, 600},
    {"browser", L"Browser.exe", L"Chrome_WidgetWin_1", L"QQ", FramelessStyle, WS_EX_APPWINDOW, 100, 90, 800, 600},
    {"qnreception", L"AliWorkbench.exe", L"StandardFrame", L"小店-接待中心", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
     WS_EX_WINDOWEDGE, 160, 100, 800, 640},
    {"qnnotice", L"AliWorkbench.exe", L"StandardFrame", L"新消息通知", WS_POPUP | WS_VISIBLE,
     WS_EX_TOOLWINDOW | WS_EX_TOPMOST, 1180, 780, 380, 380},
    // A class and captions no messenger's row knows.
    {"helpdesk", L"HelpDesk.exe", L"HelpDeskChatFrame", L"在线会话 - 客户戊", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
     WS_EX_WINDOWEDGE, 180, 120, 760, 620},
    {"helpdesksetup", L"HelpDesk.exe", L"HelpDeskChatFrame", L"帮助台设置", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
     WS_EX_WINDOWEDGE, 220, 140, 700, 600},
    {"helpdesktickets", L"HelpDesk.exe", L"HelpDeskTicketFrame", L"工单 1024", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
     WS_EX_WINDOWEDGE, 260, 160, 700, 600},
    {"helpdeskweb", L"HelpDesk.exe", L"HelpDeskWebFrame", L"客户己 - 网页版", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
     WS_EX_WINDOWEDGE, 340, 200, 720, 600},
    // The chat window's class and caption, in another program.
    {"browserhelpdesk", L"Browser.exe", L"HelpDeskChatFrame", L"在线会话 - 客户戊", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
     WS_EX_WINDOWEDGE, 300, 180, 700, 600},
};

// The WeChat window has no border: its client area is its outer rectangle,
// and its input box fills the lower part, where the focus click lands.
inline constexpr int WeChatInputHeight = 200;

}  // namespace fakemsg
