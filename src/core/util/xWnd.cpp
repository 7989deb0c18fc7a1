/*
 * Answers questions about windows by asking the platform's window system afresh on every call;
 * nothing is cached. Most readers check the handle first and give an empty or zero value for an
 * invalid one. Ancestry is found by climbing GetParent with a limit on the steps, and the dialog
 * search builds on that.
 */
#include "core/util/xWnd.h"

#include "core/platform/zPlatform.h"
#include "core/platform/zWindowSystem.h"
#include "core/util/xStr.h"

namespace {
TWindowSystem& Ws() { return TPlatform::Windows(); }

// A parent chain longer than this is a loop in a misbehaving window tree.
constexpr int MaxChainLength = 256;
}  // namespace

TWnd TxWnd::GetRootWindow(TWnd AWnd) {
  TWnd Last = AWnd;
  TWnd W = AWnd;
  // Last moves only to handles confirmed as windows, so an invalid parent ends the climb with the
  // child below it as the result.
  for (int i = 0; i < MaxChainLength && W != 0 && Ws().IsWindow(W); ++i) {
    Last = W;
    W = Ws().GetParent(W);
  }
  return Last;
}

TRect TxWnd::GetNormalWindowRect(TWnd AWnd) {
  if (AWnd == 0 || !Ws().IsWindow(AWnd)) return {};
  return Ws().GetScreenRect(AWnd).value_or(TRect{});
}

std::string TxWnd::GetWindowCaption(TWnd AWnd) {
  if (AWnd == 0 || !Ws().IsWindow(AWnd)) return {};
  return TxStr::Trim(Ws().GetWindowText(AWnd));
}

std::string TxWnd::GetWindowClassName(TWnd AWnd) {
  if (AWnd == 0 || !Ws().IsWindow(AWnd)) return {};
  return TxStr::Trim(Ws().GetClassName(AWnd));
}

std::uint32_t TxWnd::GetWindowLong_Style(TWnd AWnd) {
  return (AWnd != 0 && Ws().IsWindow(AWnd)) ? Ws().GetStyle(AWnd) : 0;
}

std::uint32_t TxWnd::GetWindowLong_StyleEx(TWnd AWnd) {
  return (AWnd != 0 && Ws().IsWindow(AWnd)) ? Ws().GetStyleEx(AWnd) : 0;
}

bool TxWnd::IsParentWindow(TWnd AWnd, TWnd AParent) {
  // A climb ends at 0, so without this test a zero AParent would match the top of a chain.
  if (AParent == 0) return false;
  TWnd W = AWnd;
  for (int i = 0; i < MaxChainLength && W != 0; ++i) {
    // Steps up before comparing, which is why a window does not count as its own parent.
    W = Ws().GetParent(W);
    if (W == AParent) return true;
  }
  return false;
}

TWnd TxWnd::Get32770Handle(TWnd AOwner) {
  // If several dialogs qualify, the order of the list decides. A zero AOwner matches none, as
  // IsParentWindow refuses it.
  for (TWnd Dialog : Ws().FindTopLevelWindows("#32770"))
    if (IsParentWindow(Dialog, AOwner)) return Dialog;
  return 0;
}

bool TxWnd::IsExistChildWindow(TWnd AParentWindow, const std::string& AClassName, const std::string& ACaption) {
  if (AParentWindow == 0) return false;
  return Ws().FindChildWindow(AParentWindow, AClassName, ACaption) != 0;
}

std::string TxWnd::GetWindowProcessFileName(TWnd AWnd) {
  if (AWnd == 0 || !Ws().IsWindow(AWnd)) return {};
  const std::string Path = Ws().GetProcessImageName(AWnd);
  // Either separator: the backends give their own system's paths.
  const auto Separator = Path.find_last_of("\\/");
  return Separator == std::string::npos ? Path : Path.substr(Separator + 1);
}

bool TxWnd::IsWindowCloaked(TWnd AWnd) { return AWnd != 0 && Ws().IsWindow(AWnd) && Ws().IsCloaked(AWnd); }
