#pragma once
#include "core/platform/zWindowSystem.h"

// The window system over user32. Captions are read and clicks sent with a
// bounded wait, so that a hung program cannot stall the caller.
class TWindowSystem_Win32 : public TWindowSystem {
 public:
  // How long a window may take to answer the window-text request.
  static constexpr unsigned TextTimeoutMs = 200;
  // How long a window may take to answer each of the two click messages.
  static constexpr unsigned ClickTimeoutMs = 500;
  // How long a window's thread may take to accept the activation.
  static constexpr unsigned ActivateWaitMs = 500;

  TWnd GetForegroundWindow() override;
  TWnd GetParent(TWnd AWnd) override;
  bool IsWindow(TWnd AWnd) override;
  bool IsIconic(TWnd AWnd) override;
  bool IsWindowVisible(TWnd AWnd) override;
  std::string GetClassName(TWnd AWnd) override;
  std::string GetWindowText(TWnd AWnd) override;
  std::uint32_t GetStyle(TWnd AWnd) override;
  std::uint32_t GetStyleEx(TWnd AWnd) override;
  std::optional<TRect> GetScreenRect(TWnd AWnd) override;
  TPoint ClientToScreen(TWnd AWnd, TPoint APoint) override;
  TWnd FindChildWindow(TWnd AParent, const std::string& AClassName, const std::string& AText) override;
  std::vector<TWnd> FindTopLevelWindows(const std::string& AClassName) override;
  std::string GetProcessImageName(TWnd AWnd) override;
  bool IsCloaked(TWnd AWnd) override;
  void SetForegroundWindow(TWnd AWnd) override;
  void ClickClientPoint(TWnd AWnd, TPoint APoint) override;
};
