// A stand-in for the messengers' windows under Wine: windows with the class
// names, captions, style words and child windows of the five messengers'
// chat windows and of some of their other windows, each with an input box
// that writes what is pasted into it and which send key it gets to a log
// file. The end-to-end driver commands it through a hidden control window.
//
// A copy run under a client's program file name with "--clients" opens
// instead the windows of ClientWindows[] that belong to that program: built
// like today's clients, without child windows.
#include "FakeMessengerProtocol.h"

#include <shellapi.h>
#include <shlobj.h>

#include <cstdio>
#include <string>
#include <thread>
#include <vector>

using namespace fakemsg;

namespace {

// Window property of an input box that keeps the window procedure InputProc replaced.
const wchar_t InputSubclassProp[] = L"QuilletFakeOldProc";
const wchar_t StandardWindowClass[] = L"StandardWindow";
// Posted to the hung window's frame; wParam is the time to sleep in milliseconds.
constexpr UINT HangNow = WM_APP + 50;
constexpr UINT_PTR ClipboardTimer = 1;
constexpr int InputHeight = 200;

HANDLE GLog = INVALID_HANDLE_VALUE;
// Guards GLog, since windows on the main thread and on the hung window's thread both write
// records.
CRITICAL_SECTION GLogLock;
// Slots are indexed by TWindowIndex and stay null when creation fails. The hung thread fills its
// own slot before the main thread goes on, see HungReady in wmain.
HWND GWindows[wiCount] = {};
HWND GInputs[wiCount] = {};
HWND GControl = nullptr;
HWND GClients[ciCount] = {};
DWORD GHungThreadId = 0;
// True from a successful CmdLockClipboard until its timer fires.
bool GClipboardHeld = false;

std::string Utf8(const std::wstring& AText) {
  // WideCharToMultiByte fails for a length of 0, so empty text is answered here.
  if (AText.empty()) return {};
  // The first call only measures. The length is passed explicitly, so no terminator is counted or
  // written into the result.
  const int N =
      WideCharToMultiByte(CP_UTF8, 0, AText.data(), static_cast<int>(AText.size()), nullptr, 0, nullptr, nullptr);
  std::string R(static_cast<size_t>(N), '\0');
  WideCharToMultiByte(CP_UTF8, 0, AText.data(), static_cast<int>(AText.size()), R.data(), N, nullptr, nullptr);
  return R;
}

// Keeps one record on one line: separators and line breaks are escaped.
std::string Escape(const std::string& AText) {
  std::string R;
  for (unsigned char C : AText) {
    // The percent sign is escaped as well, so that a reader can undo it without doubt: "a|b"
    // becomes "a%7Cb" and "%7C" becomes "%257C".
    if (C == '%' || C == '\t' || C == '\n' || C == '\r' || C == '|' || C == ',') {
      char Buf[4];
      std::snprintf(Buf, sizeof Buf, "%%%02X", C);
      R += Buf;
    } else {
      R += static_cast<char>(C);
    }
  }
  return R;
}

void LogLine(const std::string& ALine) {
  EnterCriticalSection(&GLogLock);
  // The line break is added before the single write inside the lock, so records from two threads
  // cannot mix within a line.
  const std::string Line = ALine + "\n";
  DWORD Written = 0;
  WriteFile(GLog, Line.data(), static_cast<DWORD>(Line.size()), &Written, nullptr);
  LeaveCriticalSection(&GLogLock);
}

int IndexOfClient(HWND AWnd) {
  for (int i = 0; i < ciCount; ++i)
    if (GClients[i] == AWnd) return i;
  return -1;
}

// Finds the index from either the frame or its input box, so FrameProc and InputProc can share it.
// It gives -1 while a window is still being created, because its slot is filled only after
// CreateWindowExW returns.
int IndexOfWindow(HWND AWnd) {
  for (int i = 0; i < wiCount; ++i)
    if (GWindows[i] == AWnd || GInputs[i] == AWnd) return i;
  return -1;
}

std::string FormatName(UINT AFormat) {
  switch (AFormat) {
    case CF_TEXT: return "CF_TEXT";
    case CF_BITMAP: return "CF_BITMAP";
    case CF_OEMTEXT: return "CF_OEMTEXT";
    case CF_DIB: return "CF_DIB";
    case CF_UNICODETEXT: return "CF_UNICODETEXT";
    case CF_HDROP: return "CF_HDROP";
    case CF_LOCALE: return "CF_LOCALE";
    case CF_DIBV5: return "CF_DIBV5";
    default: break;
  }
  // Only registered formats have a name to ask for; the rest are logged by number, such as "#130".
  wchar_t Name[256] = {};
  if (GetClipboardFormatNameW(AFormat, Name, 256) > 0) return Utf8(Name);
  return "#" + std::to_string(AFormat);
}

// Needs the clipboard open, as RecordPaste has it. The result is the path encoding, the drop
// effect and the paths, parted by tabs, with "|" between paths. The effect stays 0 when the
// clipboard carries none.
std::string DescribeFiles() {
  HANDLE Data = GetClipboardData(CF_HDROP);
  if (!Data) return "unreadable";
  std::string R;
  auto* Header = static_cast<DROPFILES*>(GlobalLock(Data));
  if (Header) {
    R += Header->fWide ? "wide" : "ansi";
    GlobalUnlock(Data);
  }
  DWORD Effect = 0;
  if (HANDLE E = GetClipboardData(RegisterClipboardFormatW(L"Preferred DropEffect"))) {
    if (auto* P = static_cast<DWORD*>(GlobalLock(E))) {
      Effect = *P;
      GlobalUnlock(E);
    }
  }
  R += "\t" + std::to_string(Effect) + "\t";
  const auto Drop = static_cast<HDROP>(Data);
  const UINT Count = DragQueryFileW(Drop, 0xFFFFFFFF, nullptr, 0);
  for (UINT i = 0; i < Count; ++i) {
    const UINT Length = DragQueryFileW(Drop, i, nullptr, 0);
    // DragQueryFileW reports the length without the terminator but writes one, hence the extra
    // character that is cut off again afterwards.
    std::wstring Path(Length + 1, L'\0');
    DragQueryFileW(Drop, i, Path.data(), Length + 1);
    Path.resize(Length);
    if (i > 0) R += "|";
    R += Escape(Utf8(Path));
  }
  return R;
}

// Gives size and bit depth, and for 24 and 32 bits also the colour of the middle pixel, which lets
// a reader tell pictures of equal size apart. Needs the clipboard open.
std::string DescribePicture() {
  HANDLE Data = GetClipboardData(CF_DIB);
  if (!Data) return "unreadable";
  auto* Info = static_cast<BITMAPINFOHEADER*>(GlobalLock(Data));
  if (!Info) return "unreadable";
  const LONG Width = Info->biWidth;
  // A negative height marks a bitmap stored top row first; its size is the absolute value.
  const LONG Height = Info->biHeight < 0 ? -Info->biHeight : Info->biHeight;
  char Buf[128];
  std::snprintf(Buf, sizeof Buf, "%ldx%ld\t%u", Width, Height, static_cast<unsigned>(Info->biBitCount));
  std::string R = Buf;
  if ((Info->biBitCount == 24 || Info->biBitCount == 32) && Width > 0 && Height > 0) {
    // Rows are padded to a multiple of 4 bytes: 5 pixels at 24 bits are 120 bits, and (120 + 31) /
    // 32 * 4 gives 16 bytes rather than 15.
    const size_t Stride = ((static_cast<size_t>(Width) * Info->biBitCount + 31) / 32) * 4;
    // With BI_BITFIELDS three colour masks of 4 bytes each stand between the header and the
    // pixels.
    size_t Offset = Info->biSize + (Info->biCompression == BI_BITFIELDS ? 12 : 0);
    const LONG Y = Height / 2;
    // A positive height means the bottom row comes first, so the row is counted from the other
    // end: for height 4, Y is 2 and the stored row is 4 - 1 - 2 = 1.
    const LONG Row = Info->biHeight > 0 ? Height - 1 - Y : Y;
    const size_t Bytes = Info->biBitCount / 8;
    // Ends just after the three colour bytes of the middle pixel. If the memory block is shorter,
    // the colour is left out instead of read past the end.
    const size_t Needed = Offset + Stride * static_cast<size_t>(Row) + Bytes * static_cast<size_t>(Width / 2) + 3;
    if (GlobalSize(Data) >= Needed) {
      const auto* P = reinterpret_cast<const BYTE*>(Info) + Offset + Stride * static_cast<size_t>(Row) +
                      Bytes * static_cast<size_t>(Width / 2);
      std::snprintf(Buf, sizeof Buf, "\t%02X%02X%02X", P[2], P[1], P[0]);  // as RRGGBB
      R += Buf;
    }
  }
  GlobalUnlock(Data);
  return R;
}

std::string DescribeText() {
  HANDLE Data = GetClipboardData(CF_UNICODETEXT);
  if (!Data) return "unreadable";
  const auto* Text = static_cast<const wchar_t*>(GlobalLock(Data));
  if (!Text) return "unreadable";
  const std::string R = Escape(Utf8(Text));
  GlobalUnlock(Data);
  return R;
}

// What a messenger's input box (AInput) takes from the clipboard on Ctrl+V.
void RecordPaste(HWND AInput, const std::string& ATag) {
  // How long the key waited in our queue: a diagnosis of slow runs.
  const DWORD Lag = GetTickCount() - static_cast<DWORD>(GetMessageTime());
  // The unsigned difference stays right when the tick count wraps around to 0.
  LogLine("lag\t" + ATag + "\t" + std::to_string(Lag));
  std::string Kind = "none";
  std::string Detail;
  std::string Formats;
  // Fails while another window has the clipboard open; the paste is then logged as "locked" with
  // no detail and no formats.
  if (OpenClipboard(AInput)) {
    for (UINT F = EnumClipboardFormats(0); F != 0; F = EnumClipboardFormats(F)) {
      if (!Formats.empty()) Formats += ",";
      Formats += FormatName(F);
    }
    // The order sets the preference when several kinds are offered at once: files before a
    // picture, a picture before text.
    if (IsClipboardFormatAvailable(CF_HDROP)) {
      Kind = "files";
      Detail = DescribeFiles();
    } else if (IsClipboardFormatAvailable(CF_DIB)) {
      Kind = "picture";
      Detail = DescribePicture();
    } else if (IsClipboardFormatAvailable(CF_UNICODETEXT)) {
      Kind = "text";
      Detail = DescribeText();
    }
    CloseClipboard();
  } else {
    Kind = "locked";
  }
  // The detail holds tabs of its own for files and pictures, so the number of fields depends on
  // the kind. The list of formats comes last in each case.
  LogLine("paste\t" + ATag + "\t" + Kind + "\t" + Detail + "\t" + Formats);
}

// The high bit means down. GetKeyState reports the state that belongs to the message being
// handled, not the state of the keyboard at this instant.
bool KeyDown(int AVirtualKey) { return (GetKeyState(AVirtualKey) & 0x8000) != 0; }

// Ctrl+V pastes what the clipboard holds into ABox; the send keys are logged.
// True when the key was one of these.
bool RecordKey(HWND ABox, const std::string& ATag, UINT AMsg, WPARAM AWParam) {
  // Keys pressed together with Alt arrive as WM_SYSKEYDOWN, so Alt+S has to be looked for here and
  // not among the plain keys below.
  if (AMsg == WM_SYSKEYDOWN) {
    if (AWParam != 'S' || !KeyDown(VK_MENU)) return false;
    LogLine("key\t" + ATag + "\tAlt+S");
    return true;
  }
  if (AWParam == 'V' && KeyDown(VK_CONTROL)) {
    RecordPaste(ABox, ATag);
    return true;
  }
  if (AWParam == 'S' && KeyDown(VK_CONTROL)) {
    LogLine("key\t" + ATag + "\tCtrl+S");
    return true;
  }
  if (AWParam != VK_RETURN) return false;
  LogLine("key\t" + ATag + (KeyDown(VK_CONTROL) ? "\tCtrl+Enter" : "\tEnter"));
  return true;
}

// Stands in front of the EDIT control's own procedure: it swallows the recorded keys and their
// characters and hands on the rest, so ordinary typing still works.
LRESULT CALLBACK InputProc(HWND AWnd, UINT AMsg, WPARAM AWParam, LPARAM ALParam) {
  const auto Old = reinterpret_cast<WNDPROC>(GetPropW(AWnd, InputSubclassProp));
  const int Index = IndexOfWindow(AWnd);
  if (Index >= 0) {
    const std::string Tag = Windows[Index].Tag;
    switch (AMsg) {
      case WM_KEYDOWN:
      case WM_SYSKEYDOWN:
        if (RecordKey(GInputs[Index], Tag, AMsg, AWParam)) return 0;
        break;
      // TranslateMessage has already queued the character when the key message is handled, so
      // swallowing the key does not stop it. Ctrl+V arrives here as character 0x16.
      case WM_CHAR:
      case WM_SYSCHAR:
        // The keys are recorded above; their characters must not edit the box.
        if (AWParam == 0x16 || AWParam == '\r' || AWParam == '\n' || AMsg == WM_SYSCHAR) return 0;
        break;
      default: break;
    }
  }
  return CallWindowProcW(Old, AWnd, AMsg, AWParam, ALParam);
}

LRESULT CALLBACK FrameProc(HWND AWnd, UINT AMsg, WPARAM AWParam, LPARAM ALParam) {
  const int Index = IndexOfWindow(AWnd);
  switch (AMsg) {
    case WM_ACTIVATE:
      // WeChat's input box takes the focus only from a click into it.
      if (LOWORD(AWParam) != WA_INACTIVE && Index >= 0 && Index != wiWeChat && GInputs[Index]) {
        SetFocus(GInputs[Index]);
        return 0;
      }
      break;
    case WM_LBUTTONDOWN:
      if (Index >= 0) {
        // The coordinates are signed 16-bit values; without the cast a negative one would turn
        // into a large positive number.
        const int X = static_cast<short>(LOWORD(ALParam));
        const int Y = static_cast<short>(HIWORD(ALParam));
        LogLine(std::string("click\t") + Windows[Index].Tag + "\t" + std::to_string(X) + "," + std::to_string(Y));
        RECT Box{};
        if (GInputs[Index] && GetWindowRect(GInputs[Index], &Box)) {
          // GetWindowRect answers in screen coordinates while the click is relative to the frame.
          // Passing 2 points converts both corners of the rectangle.
          MapWindowPoints(nullptr, AWnd, reinterpret_cast<POINT*>(&Box), 2);
          const POINT P{X, Y};
          if (PtInRect(&Box, P)) SetFocus(GInputs[Index]);
        }
        return 0;
      }
      break;
    case HangNow:
      // Stops answering, like a program stuck in a long operation.
      Sleep(static_cast<DWORD>(AWParam));
      return 0;
    case WM_CLOSE: return 0;  // the driver decides when windows go
    default: break;
  }
  return DefWindowProcW(AWnd, AMsg, AWParam, ALParam);
}

// Today's clients draw their own input box: the frame has the focus and
// takes the keys.
LRESULT CALLBACK ClientFrameProc(HWND AWnd, UINT AMsg, WPARAM AWParam, LPARAM ALParam) {
  // Is -1 for messages that arrive during creation, before GClients has the handle; those get the
  // default handling.
  const int Index = IndexOfClient(AWnd);
  if (Index >= 0) {
    const std::string Tag = ClientWindows[Index].Tag;
    switch (AMsg) {
      case WM_ACTIVATE:
        if (LOWORD(AWParam) != WA_INACTIVE) SetFocus(AWnd);
        return 0;
      case WM_KEYDOWN:
      case WM_SYSKEYDOWN:
        if (RecordKey(AWnd, Tag, AMsg, AWParam)) return 0;
        break;
      case WM_CHAR:
      // There is no text box to receive characters, and the keys of interest were recorded on
      // WM_KEYDOWN or WM_SYSKEYDOWN.
      case WM_SYSCHAR: return 0;
      case WM_LBUTTONDOWN:
        LogLine("click\t" + Tag + "\t" + std::to_string(static_cast<short>(LOWORD(ALParam))) + "," +
                std::to_string(static_cast<short>(HIWORD(ALParam))));
        return 0;
      case WM_CLOSE: return 0;
      default: break;
    }
  }
  return DefWindowProcW(AWnd, AMsg, AWParam, ALParam);
}

// A failed creation leaves null in the slot, which RunAsClient reports as "failed".
void CreateClientWindow(int AIndex) {
  const TClientWindow& W = ClientWindows[AIndex];
  GClients[AIndex] = CreateWindowExW(W.StyleEx, W.ClassName, W.Caption, W.Style, W.X, W.Y, W.Width, W.Height, nullptr,
                                     nullptr, GetModuleHandleW(nullptr), nullptr);
}

// Must run on the thread that will pump the window's messages, since a window belongs to the
// thread that created it.
void CreateMessengerWindow(int AIndex) {
  const TWindowInfo& W = Windows[AIndex];
  HINSTANCE Instance = GetModuleHandleW(nullptr);
  HWND Frame = CreateWindowExW(W.StyleEx, W.ClassName, W.Caption, W.Style, W.X, W.Y, W.Width, W.Height, nullptr,
                               nullptr, Instance, nullptr);
  GWindows[AIndex] = Frame;
  if (!Frame) return;
  // A layered window is not drawn until its opacity is set.
  if (W.StyleEx & WS_EX_LAYERED) SetLayeredWindowAttributes(Frame, 0, 255, LWA_ALPHA);
  RECT Client{};
  GetClientRect(Frame, &Client);
  if (W.ContactListChild)
    CreateWindowExW(0, StandardWindowClass, L"contactlistpagecontainer", WS_CHILD | WS_VISIBLE, 0, 0, 160,
                    Client.bottom - InputHeight, Frame, nullptr, Instance, nullptr);
  // The box takes the bottom strip of the client area. For the borderless WeChat frame, 620 high,
  // it starts at 620 - 200 = 420.
  const int BoxHeight = AIndex == wiWeChat ? WeChatInputHeight : InputHeight;
  HWND Input = CreateWindowExW(WS_EX_CLIENTEDGE, L"EDIT", L"",
                               WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN, 0,
                               Client.bottom - BoxHeight, Client.right, BoxHeight, Frame, nullptr, Instance, nullptr);
  GInputs[AIndex] = Input;
  // SetWindowLongPtrW returns the procedure it replaces, and InputProc needs that one to pass
  // messages on.
  SetPropW(Input, InputSubclassProp,
           reinterpret_cast<HANDLE>(SetWindowLongPtrW(Input, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(InputProc))));
  // Comes after the children are placed, so the box keeps the position and size worked out from
  // the rectangle in Windows[].
  if (W.Maximised) ShowWindow(Frame, SW_MAXIMIZE);
}

LRESULT CALLBACK ControlProc(HWND AWnd, UINT AMsg, WPARAM AWParam, LPARAM ALParam) {
  switch (AMsg) {
    case CmdWindowHandle:
      // A process fills only one of the two tables, so the same index can serve both: the classic
      // slots are empty in a client copy and the other way round. IsWindow turns a handle that is
      // gone into 0.
      if (AWParam < wiCount && IsWindow(GWindows[AWParam])) return reinterpret_cast<LRESULT>(GWindows[AWParam]);
      if (AWParam < ciCount && IsWindow(GClients[AWParam])) return reinterpret_cast<LRESULT>(GClients[AWParam]);
      return 0;
    case CmdLockClipboard:
      if (GClipboardHeld || !OpenClipboard(AWnd)) return 0;
      GClipboardHeld = true;
      // Returns to the driver at once and leaves the clipboard open; the timer message closes it
      // later from the same thread.
      SetTimer(AWnd, ClipboardTimer, static_cast<UINT>(AWParam), nullptr);
      return 1;
    case WM_TIMER:
      if (AWParam == ClipboardTimer) {
        // A timer set with SetTimer repeats until it is killed.
        KillTimer(AWnd, ClipboardTimer);
        if (GClipboardHeld) CloseClipboard();
        GClipboardHeld = false;
        LogLine("clipboard-released");
      }
      return 0;
    // Posted, not sent: sending would block this thread, and with it the driver's call, for as
    // long as the other one sleeps.
    case CmdHang: return PostMessageW(GWindows[wiHung], HangNow, AWParam, 0) ? 1 : 0;
    case CmdDestroy:
      // DestroyWindow works only on the thread that created the window, so one with its own thread
      // is refused. The input box goes with its frame, hence both slots are cleared.
      if (AWParam < wiCount && !Windows[AWParam].OwnThread && GWindows[AWParam]) {
        DestroyWindow(GWindows[AWParam]);
        GWindows[AWParam] = nullptr;
        GInputs[AWParam] = nullptr;
        return 1;
      }
      return 0;
    case CmdQuit: PostQuitMessage(0); return 1;
    default: break;
  }
  return DefWindowProcW(AWnd, AMsg, AWParam, ALParam);
}

void RegisterClasses(bool AClients) {
  HINSTANCE Instance = GetModuleHandleW(nullptr);
  WNDCLASSEXW C{};
  C.cbSize = sizeof C;
  C.hInstance = Instance;
  C.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  C.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  // Both modes fill the same structure step by step; each RegisterClassExW call takes what stands
  // in it at that moment.
  if (AClients) {
    C.lpfnWndProc = ClientFrameProc;
    for (const auto& W : ClientWindows) {
      C.lpszClassName = W.ClassName;
      RegisterClassExW(&C);  // a class already registered stays as it is
    }
  } else {
    C.lpfnWndProc = FrameProc;
    for (const wchar_t* Name : {L"TXGuiFoundation", L"StandardFrame", L"WeChatMainWndForPC"}) {
      C.lpszClassName = Name;
      RegisterClassExW(&C);
    }
  }
  C.lpfnWndProc = DefWindowProcW;
  C.lpszClassName = StandardWindowClass;
  RegisterClassExW(&C);
  C.lpfnWndProc = ControlProc;
  C.lpszClassName = ControlClassName;
  RegisterClassExW(&C);
}

void RunMessageLoop() {
  MSG Msg;
  // GetMessageW gives 0 for WM_QUIT and -1 for an error; the comparison ends the loop on both.
  while (GetMessageW(&Msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&Msg);
    DispatchMessageW(&Msg);
  }
}

// The file name this copy runs as ("Weixin.exe").
std::wstring OwnProgramName() {
  wchar_t Path[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, Path, MAX_PATH);
  const std::wstring Full = Path;
  const auto Slash = Full.find_last_of(L"\\/");
  return Slash == std::wstring::npos ? Full : Full.substr(Slash + 1);
}

int RunAsClient() {
  const std::wstring Program = OwnProgramName();
  RegisterClasses(true);
  std::string Ready = "ready";
  for (int i = 0; i < ciCount; ++i) {
    // Ignores case, so a copy started as "weixin.exe" still finds its rows. A copy named
    // HelpDesk.exe opens four windows.
    if (lstrcmpiW(ClientWindows[i].Program, Program.c_str()) != 0) continue;
    CreateClientWindow(i);
    Ready += std::string("\t") + ClientWindows[i].Tag + "=" + (GClients[i] ? "ok" : "failed");
  }
  // Created before the "ready" record is written, so a driver that waits for that record finds the
  // control window. Its caption tells the copies apart.
  GControl = CreateWindowExW(0, ControlClassName, Program.c_str(), 0, 0, 0, 0, 0, nullptr, nullptr,
                             GetModuleHandleW(nullptr), nullptr);
  LogLine(Ready);
  RunMessageLoop();
  LogLine("quit");
  CloseHandle(GLog);
  return 0;
}

}  // namespace

// Takes the log file's path as first argument. Exit code 2 means that it is missing, 3 that the
// log could not be created.
int wmain(int argc, wchar_t** argv) {
  if (argc < 2) return 2;
  InitializeCriticalSection(&GLogLock);
  // Sharing lets another process read the log while it grows; CREATE_ALWAYS empties one left by an
  // earlier run.
  GLog = CreateFileW(argv[1], GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, CREATE_ALWAYS,
                     FILE_ATTRIBUTE_NORMAL, nullptr);
  if (GLog == INVALID_HANDLE_VALUE) return 3;
  if (argc >= 3 && std::wstring(argv[2]) == ClientsSwitch) return RunAsClient();
  RegisterClasses(false);

  for (int i = 0; i < wiCount; ++i)
    if (!Windows[i].OwnThread) CreateMessengerWindow(i);

  // The hung window lives on its own thread, so that stopping it leaves the
  // other windows answering.
  HANDLE HungReady = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  std::thread HungThread([HungReady] {
    GHungThreadId = GetCurrentThreadId();
    for (int i = 0; i < wiCount; ++i)
      if (Windows[i].OwnThread) CreateMessengerWindow(i);
    SetEvent(HungReady);
    RunMessageLoop();
  });
  // After this wait the hung window's slots and GHungThreadId are filled, so the "ready" record
  // covers that window too and the thread can be reached at the end.
  WaitForSingleObject(HungReady, INFINITE);
  CloseHandle(HungReady);

  GControl = CreateWindowExW(0, ControlClassName, ClassicControlCaption, 0, 0, 0, 0, 0, nullptr, nullptr,
                             GetModuleHandleW(nullptr), nullptr);
  std::string Ready = "ready";
  for (int i = 0; i < wiCount; ++i) Ready += std::string("\t") + Windows[i].Tag + "=" + (GWindows[i] ? "ok" : "failed");
  LogLine(Ready);

  RunMessageLoop();
  // PostQuitMessage in ControlProc ended the main thread's loop only, so the other thread needs a
  // WM_QUIT of its own. If it is sleeping, it takes the message when it wakes, and join waits for
  // that.
  PostThreadMessageW(GHungThreadId, WM_QUIT, 0, 0);
  HungThread.join();
  // Written after the join, so no record of the hung thread can follow it or reach a closed log.
  LogLine("quit");
  CloseHandle(GLog);
  return 0;
}
