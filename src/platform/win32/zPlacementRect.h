#pragma once
// Where a window placement's restored rectangle lies on the screen. Free of
// <windows.h>, so that the rule is tested natively.
#include "core/platform/zGeometry.h"

namespace win32 {

// What the coordinates of GetWindowPlacement are relative to.
enum class TPlacementFrame {
  // A top-level window without WS_EX_TOOLWINDOW: workspace coordinates, which
  // leave out a taskbar or desk band at the left or top of its monitor.
  Workspace,
  // A top-level tool window: the screen.
  Screen,
  // A child window: its parent's client area.
  ParentClient,
};

struct TPlacementFacts {
  TPlacementFrame Frame = TPlacementFrame::Workspace;
  TRect NormalPosition;       // rcNormalPosition
  TRect Monitor;              // the window's monitor (Workspace only)
  TRect WorkArea;             // that monitor's work area (Workspace only)
  TPoint ParentClientOrigin;  // the parent's client origin on the screen (ParentClient only)
};

inline TRect RestoredScreenRect(const TPlacementFacts& AFacts) {
  TPoint Shift;
  switch (AFacts.Frame) {
    case TPlacementFrame::Workspace:
      Shift = {AFacts.WorkArea.Left - AFacts.Monitor.Left, AFacts.WorkArea.Top - AFacts.Monitor.Top};
      break;
    case TPlacementFrame::ParentClient: Shift = AFacts.ParentClientOrigin; break;
    case TPlacementFrame::Screen: break;
  }
  const TRect& R = AFacts.NormalPosition;
  return {R.Left + Shift.X, R.Top + Shift.Y, R.Right + Shift.X, R.Bottom + Shift.Y};
}

}  // namespace win32
