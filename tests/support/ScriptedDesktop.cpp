/*
 * Answers window queries from an in-memory map keyed by handle, which the test fills and may edit
 * between calls. Queries about one window go through Find, which counts them and turns an unknown
 * handle into null, so the callers fall back to zero, false or an empty value. Queries leave the
 * action list alone; activation and clicks write to it, so a test can compare actions without
 * noise.
 */
#include "support/ScriptedDesktop.h"

#include <stdexcept>

#include "core/util/xStr.h"

namespace {
bool IsChild(const TScriptedWindow& AWindow) { return (AWindow.Style & WindowStyle::Child) != 0; }

// Decimal, so the first window, 0x10010, is recorded as "$65552".
std::string HandleName(TWnd AWnd) { return "$" + std::to_string(AWnd); }
}  // namespace

TWnd TScriptedDesktop::AddWindow(const TScriptedWindow& AWindow) {
  const TWnd Handle = FNextHandle;
  // Handles only go up and are not reused after destruction, so a stale one stays unknown.
  FNextHandle += 0x10;
  FWindows.emplace(Handle, AWindow);
  return Handle;
}

// Not counted as a query. The reference survives adding or removing other windows, but not the
// destruction of this one.
TScriptedWindow& TScriptedDesktop::Window(TWnd AWnd) {
  auto It = FWindows.find(AWnd);
  if (It == FWindows.end()) throw std::out_of_range("no such scripted window");
  return It->second;
}

void TScriptedDesktop::DestroyWindow(TWnd AWnd) {
  FWindows.erase(AWnd);
  // Children go with their parent, as on a real desktop.
  std::vector<TWnd> Children;
  for (const auto& [Handle, W] : FWindows)
    if (IsChild(W) && W.Parent == AWnd) Children.push_back(Handle);
  // The handles were collected first because each recursive call erases from the map that the loop
  // above walks.
  for (TWnd Child : Children) DestroyWindow(Child);
}

const TScriptedWindow* TScriptedDesktop::Find(TWnd AWnd) {
  ++FQueries;
  auto It = FWindows.find(AWnd);
  return It == FWindows.end() ? nullptr : &It->second;
}

TWnd TScriptedDesktop::GetForegroundWindow() {
  ++FQueries;
  return FForeground;
}

TWnd TScriptedDesktop::GetParent(TWnd AWnd) {
  const auto* W = Find(AWnd);
  return W ? W->Parent : 0;
}

bool TScriptedDesktop::IsWindow(TWnd AWnd) { return Find(AWnd) != nullptr; }

bool TScriptedDesktop::IsIconic(TWnd AWnd) {
  const auto* W = Find(AWnd);
  return W && W->Minimised;
}

bool TScriptedDesktop::IsWindowVisible(TWnd AWnd) {
  const auto* W = Find(AWnd);
  return W && W->Visible;
}

std::string TScriptedDesktop::GetClassName(TWnd AWnd) {
  const auto* W = Find(AWnd);
  // The class name is read into 128 characters, the NUL included.
  return W ? W->ClassName.substr(0, 127) : std::string();
}

std::string TScriptedDesktop::GetWindowText(TWnd AWnd) {
  const auto* W = Find(AWnd);
  return (W && !W->Hung) ? W->Text : std::string();
}

std::uint32_t TScriptedDesktop::GetStyle(TWnd AWnd) {
  const auto* W = Find(AWnd);
  return W ? W->Style : 0;
}

std::uint32_t TScriptedDesktop::GetStyleEx(TWnd AWnd) {
  const auto* W = Find(AWnd);
  return W ? W->StyleEx : 0;
}

std::optional<TRect> TScriptedDesktop::GetScreenRect(TWnd AWnd) {
  const auto* W = Find(AWnd);
  if (!W) return std::nullopt;
  if (W->ScreenRect && !W->Minimised) return *W->ScreenRect;
  if (!IsChild(*W)) return W->NormalRect;
  // A child's corners are relative to the parent's client area: with ClientOrigin 100,50 a child
  // from 10,20 to 30,40 gives 110,70 to 130,90. Both conversions count as queries too, so this
  // path costs three.
  const TPoint TopLeft = ClientToScreen(W->Parent, W->NormalRect.TopLeft());
  const TPoint BottomRight = ClientToScreen(W->Parent, W->NormalRect.BottomRight());
  return TRect{TopLeft.X, TopLeft.Y, BottomRight.X, BottomRight.Y};
}

TPoint TScriptedDesktop::ClientToScreen(TWnd AWnd, TPoint APoint) {
  const auto* W = Find(AWnd);
  if (!W) return APoint;
  return {APoint.X + W->ClientOrigin.X, APoint.Y + W->ClientOrigin.Y};
}

TWnd TScriptedDesktop::FindChildWindow(TWnd AParent, const std::string& AClassName, const std::string& AText) {
  ++FQueries;
  // The map is walked in handle order, so the window added first wins among several matches.
  for (const auto& [Handle, W] : FWindows)
    if (IsChild(W) && W.Parent == AParent && TxStr::SameText(W.ClassName, AClassName) && W.Text == AText) return Handle;
  return 0;
}

std::vector<TWnd> TScriptedDesktop::FindTopLevelWindows(const std::string& AClassName) {
  ++FQueries;
  std::vector<TWnd> Result;
  for (const auto& [Handle, W] : FWindows)
    if (!IsChild(W) && TxStr::SameText(W.ClassName, AClassName)) Result.push_back(Handle);
  return Result;
}

std::string TScriptedDesktop::GetProcessImageName(TWnd AWnd) {
  const auto* W = Find(AWnd);
  return W ? W->ProcessImageName : std::string();
}

bool TScriptedDesktop::IsCloaked(TWnd AWnd) {
  const auto* W = Find(AWnd);
  return W && W->Cloaked;
}

void TScriptedDesktop::SetForegroundWindow(TWnd AWnd) {
  Record("activate " + HandleName(AWnd));
  // An unknown handle is still recorded above but leaves the foreground window as it was.
  if (Find(AWnd)) FForeground = AWnd;
}

void TScriptedDesktop::ClickClientPoint(TWnd AWnd, TPoint APoint) {
  Record("click " + HandleName(AWnd) + " " + std::to_string(APoint.X) + "," + std::to_string(APoint.Y));
}
