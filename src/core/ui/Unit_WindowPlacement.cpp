/*
 * Computes top-left points for windows from the work area and the window's size. Each function
 * starts from the area's own Left and Top, so an area that does not begin at 0 works too.
 */
#include "core/ui/Unit_WindowPlacement.h"

#include <cmath>

namespace {
// Rounds halves away from zero, where a plain cast would cut the fraction.
std::int32_t Round(double AValue) { return static_cast<std::int32_t>(std::lround(AValue)); }
}  // namespace

TPoint TWindowPlacement::MainForm(const TRect& AWorkArea, int AWidth, int AHeight) {
  return {AWorkArea.Left + AWorkArea.Width() - AWidth - 1, AWorkArea.Top + AWorkArea.Height() - AHeight - 2};
}

TPoint TWindowPlacement::PanelAtCreation(const TRect& AWorkArea, int AWidth, int AHeight) {
  return {AWorkArea.Left + AWorkArea.Width() - AWidth - 100, AWorkArea.Top + (AWorkArea.Height() - AHeight) / 2};
}

TPoint TWindowPlacement::PanelFree(const TRect& AWorkArea, int AWidth, int AHeight) {
  // An area 1920 wide and a window of 400 give 0.7 * 1520 = 1064 from the left.
  return {AWorkArea.Left + Round(0.7 * (AWorkArea.Width() - AWidth)),
          AWorkArea.Top + Round(0.5 * (AWorkArea.Height() - AHeight))};
}

TPoint TWindowPlacement::Dialog(const TRect& AWorkArea, int AWidth, int AHeight) {
  return {AWorkArea.Left + (AWorkArea.Width() - AWidth) / 2,
          AWorkArea.Top + Round((AWorkArea.Height() - AHeight) * 2.0 / 5.0)};
}
