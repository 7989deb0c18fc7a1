#include "platform/win32/zWindowSystem_Win32.h"

#include <dwmapi.h>

#include <vector>

#include "platform/win32/zPlacementRect.h"
#include "platform/win32/zWin32Util.h"

using win32::FromHwnd;
using win32::ToHwnd;

namespace {
constexpr int ClassNameCapacity = 128;    // the NUL included
constexpr int WindowTextCapacity = 4000;  // the NUL included
// More dialogs than this at once means a runaway program; stop counting.
constexpr int MaxTopLevelWindows = 4096;
// Long paths (\\?\ and the like) fit; anything longer is not a program we know.
constexpr DWORD ImageNameCapacity = 32768;
// DWMWA_CLOAKED (Windows 8 and later; older systems refuse the question).
constexpr DWORD DwmCloakedAttribute = 14;
}  // namespace

TWnd TWindowSystem_Win32::GetForegroundWindow() { return FromHwnd(::GetForegroundWindow()); }

TWnd TWindowSystem_Win32::GetParent(TWnd AWnd) { return FromHwnd(::GetParent(ToHwnd(AWnd))); }

bool TWindowSystem_Win32::IsWindow(TWnd AWnd) { return AWnd != 0 && ::IsWindow(ToHwnd(AWnd)) != FALSE; }

bool TWindowSystem_Win32::IsIconic(TWnd AWnd) { return AWnd != 0 && ::IsIconic(ToHwnd(AWnd)) != FALSE; }

bool TWindowSystem_Win32::IsWindowVisible(TWnd AWnd) { return AWnd != 0 && ::IsWindowVisible(ToHwnd(AWnd)) != FALSE; }

std::string TWindowSystem_Win32::GetClassName(TWnd AWnd) {
  wchar_t Buffer[ClassNameCapacity] = {};
  const int Length = ::GetClassNameW(ToHwnd(AWnd), Buffer, ClassNameCapacity);
  if (Length <= 0) return {};
  return win32::NarrowBuffer(Buffer, static_cast<std::size_t>(Length));
}

std::string TWindowSystem_Win32::GetWindowText(TWnd AWnd) {
  if (AWnd == 0) return {};
  std::vector<wchar_t> Buffer(WindowTextCapacity, L'\0');
  DWORD_PTR Copied = 0;
  // A window that does not answer in time (or is hung) gives an empty caption.
  const LRESULT Ok =
      ::SendMessageTimeoutW(ToHwnd(AWnd), WM_GETTEXT, WindowTextCapacity, reinterpret_cast<LPARAM>(Buffer.data()),
                            SMTO_ABORTIFHUNG | SMTO_BLOCK, TextTimeoutMs, &Copied);
  if (Ok == 0) return {};
  Buffer.back() = L'\0';
  const std::size_t Length = Copied < WindowTextCapacity ? static_cast<std::size_t>(Copied) : WindowTextCapacity - 1;
  return win32::NarrowBuffer(Buffer.data(), Length);
}

std::uint32_t TWindowSystem_Win32::GetStyle(TWnd AWnd) {
  if (AWnd == 0) return 0;
  return static_cast<std::uint32_t>(::GetWindowLongW(ToHwnd(AWnd), GWL_STYLE));
}

std::uint32_t TWindowSystem_Win32::GetStyleEx(TWnd AWnd) {
  if (AWnd == 0) return 0;
  return static_cast<std::uint32_t>(::GetWindowLongW(ToHwnd(AWnd), GWL_EXSTYLE));
}

std::optional<TRect> TWindowSystem_Win32::GetScreenRect(TWnd AWnd) {
  if (AWnd == 0) return std::nullopt;
  const HWND Wnd = ToHwnd(AWnd);
  // The placement's restored rectangle is not where a maximised or snapped
  // window stands, and it leaves out a taskbar at the left or top.
  if (!::IsIconic(Wnd)) {
    RECT R{};
    if (!::GetWindowRect(Wnd, &R)) return std::nullopt;
    return TRect{R.left, R.top, R.right, R.bottom};
  }
  WINDOWPLACEMENT Placement{};
  Placement.length = sizeof Placement;
  if (!::GetWindowPlacement(Wnd, &Placement)) return std::nullopt;
  const RECT& N = Placement.rcNormalPosition;
  win32::TPlacementFacts Facts;
  Facts.NormalPosition = {N.left, N.top, N.right, N.bottom};
  if (::GetWindowLongW(Wnd, GWL_STYLE) & WS_CHILD) {
    Facts.Frame = win32::TPlacementFrame::ParentClient;
    POINT Origin{0, 0};
    ::ClientToScreen(::GetParent(Wnd), &Origin);
    Facts.ParentClientOrigin = {Origin.x, Origin.y};
  } else if (::GetWindowLongW(Wnd, GWL_EXSTYLE) & WS_EX_TOOLWINDOW) {
    Facts.Frame = win32::TPlacementFrame::Screen;
  } else {
    Facts.Frame = win32::TPlacementFrame::Workspace;
    MONITORINFO Info{};
    Info.cbSize = sizeof Info;
    // For a minimised window this is the monitor of its restored rectangle.
    if (::GetMonitorInfoW(::MonitorFromWindow(Wnd, MONITOR_DEFAULTTONEAREST), &Info)) {
      Facts.Monitor = {Info.rcMonitor.left, Info.rcMonitor.top, Info.rcMonitor.right, Info.rcMonitor.bottom};
      Facts.WorkArea = {Info.rcWork.left, Info.rcWork.top, Info.rcWork.right, Info.rcWork.bottom};
    }
  }
  return win32::RestoredScreenRect(Facts);
}

TPoint TWindowSystem_Win32::ClientToScreen(TWnd AWnd, TPoint APoint) {
  if (AWnd == 0) return APoint;
  POINT P{APoint.X, APoint.Y};
  if (!::ClientToScreen(ToHwnd(AWnd), &P)) return APoint;
  return {P.x, P.y};
}

TWnd TWindowSystem_Win32::FindChildWindow(TWnd AParent, const std::string& AClassName, const std::string& AText) {
  if (AParent == 0) return 0;
  const std::wstring ClassName = win32::Widen(AClassName);
  const std::wstring Text = win32::Widen(AText);
  return FromHwnd(::FindWindowExW(ToHwnd(AParent), nullptr, ClassName.c_str(), Text.c_str()));
}

std::vector<TWnd> TWindowSystem_Win32::FindTopLevelWindows(const std::string& AClassName) {
  const std::wstring ClassName = win32::Widen(AClassName);
  std::vector<TWnd> Result;
  HWND After = nullptr;
  for (int i = 0; i < MaxTopLevelWindows; ++i) {
    After = ::FindWindowExW(nullptr, After, ClassName.c_str(), nullptr);
    if (After == nullptr) break;
    Result.push_back(FromHwnd(After));
  }
  return Result;
}

void TWindowSystem_Win32::SetForegroundWindow(TWnd AWnd) {
  if (AWnd == 0) return;
  const HWND Wnd = ToHwnd(AWnd);
  ::SetForegroundWindow(Wnd);
  // Keys pressed next must reach this window, but another program's thread
  // takes the activation when it gets to it; until then they can go nowhere.
  // Wait (bounded) until that thread has made the window its active one.
  const DWORD Thread = ::GetWindowThreadProcessId(Wnd, nullptr);
  if (Thread == 0) return;
  const ULONGLONG Until = ::GetTickCount64() + ActivateWaitMs;
  for (;;) {
    GUITHREADINFO Info{};
    Info.cbSize = sizeof(Info);
    if (::GetGUIThreadInfo(Thread, &Info) && Info.hwndActive == Wnd) return;
    if (::GetTickCount64() >= Until) return;
    ::Sleep(10);
  }
}

void TWindowSystem_Win32::ClickClientPoint(TWnd AWnd, TPoint APoint) {
  if (AWnd == 0) return;
  const HWND Wnd = ToHwnd(AWnd);
  const LPARAM Point = static_cast<LPARAM>((static_cast<std::uint32_t>(APoint.Y) << 16) |
                                           (static_cast<std::uint32_t>(APoint.X) & 0xFFFFu));
  // The button goes up even when the window was slow to take it down, so
  // that it is not left holding a pressed button.
  DWORD_PTR Result = 0;
  ::SendMessageTimeoutW(Wnd, WM_LBUTTONDOWN, 0, Point, SMTO_ABORTIFHUNG | SMTO_BLOCK, ClickTimeoutMs, &Result);
  ::SendMessageTimeoutW(Wnd, WM_LBUTTONUP, 0, Point, SMTO_ABORTIFHUNG | SMTO_BLOCK, ClickTimeoutMs, &Result);
}

std::string TWindowSystem_Win32::GetProcessImageName(TWnd AWnd) {
  if (AWnd == 0) return {};
  DWORD ProcessId = 0;
  if (::GetWindowThreadProcessId(ToHwnd(AWnd), &ProcessId) == 0 || ProcessId == 0) return {};
  // Limited query is granted for other users' and elevated processes too,
  // where reading anything more is not.
  win32::TKernelHandle Process(::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, ProcessId));
  if (!Process) return {};
  std::vector<wchar_t> Buffer(ImageNameCapacity, L'\0');
  DWORD Length = ImageNameCapacity;
  if (!::QueryFullProcessImageNameW(Process.Get(), 0, Buffer.data(), &Length)) return {};
  return win32::NarrowBuffer(Buffer.data(), Length);
}

bool TWindowSystem_Win32::IsCloaked(TWnd AWnd) {
  if (AWnd == 0) return false;
  DWORD Cloaked = 0;
  if (FAILED(::DwmGetWindowAttribute(ToHwnd(AWnd), DwmCloakedAttribute, &Cloaked, sizeof Cloaked))) return false;
  return Cloaked != 0;
}
