#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/zWindowSystem.h"

// A window of the scripted desktop, as a test describes it.
struct TScriptedWindow {
  std::string ClassName;
  std::string Text;
  std::uint32_t Style = 0;
  std::uint32_t StyleEx = 0;
  // Parent of a child window (WS_CHILD in Style), owner of a top-level one.
  TWnd Parent = 0;
  // Restored rectangle: screen coordinates for a top-level window, client
  // coordinates of the parent for a child.
  TRect NormalRect;
  // Screen position of the client area's top-left corner.
  TPoint ClientOrigin;
  bool Visible = true;
  bool Minimised = false;
  // Does not answer messages: its text cannot be read.
  bool Hung = false;
};

// An in-memory desktop for tests: windows are described by the test, the
// foreground window is set by the test, and every action that changes the
// desktop is recorded in order.
class TScriptedDesktop : public TWindowSystem {
 public:
  TWnd AddWindow(const TScriptedWindow& AWindow);
  TScriptedWindow& Window(TWnd AWnd);
  void DestroyWindow(TWnd AWnd);
  // Test-side change of the foreground window (not recorded).
  void SetForeground(TWnd AWnd) { FForeground = AWnd; }

  void Record(const std::string& AAction) { FActions.push_back(AAction); }
  const std::vector<std::string>& Actions() const { return FActions; }
  void ClearActions() { FActions.clear(); }
  // Number of window-system queries answered so far.
  std::uint64_t QueryCount() const { return FQueries; }

  TWnd GetForegroundWindow() override;
  TWnd GetParent(TWnd AWnd) override;
  bool IsWindow(TWnd AWnd) override;
  bool IsIconic(TWnd AWnd) override;
  bool IsWindowVisible(TWnd AWnd) override;
  std::string GetClassName(TWnd AWnd) override;
  std::string GetWindowText(TWnd AWnd) override;
  std::uint32_t GetStyle(TWnd AWnd) override;
  std::uint32_t GetStyleEx(TWnd AWnd) override;
  std::optional<TRect> GetNormalPlacement(TWnd AWnd) override;
  TPoint ClientToScreen(TWnd AWnd, TPoint APoint) override;
  TWnd FindChildWindow(TWnd AParent, const std::string& AClassName,
                       const std::string& AText) override;
  std::vector<TWnd> FindTopLevelWindows(const std::string& AClassName) override;
  void SetForegroundWindow(TWnd AWnd) override;
  void ClickClientPoint(TWnd AWnd, TPoint APoint) override;

 private:
  const TScriptedWindow* Find(TWnd AWnd);

  std::map<TWnd, TScriptedWindow> FWindows;
  TWnd FNextHandle = 0x10010;
  TWnd FForeground = 0;
  std::vector<std::string> FActions;
  std::uint64_t FQueries = 0;
};
