#pragma once
#include "core/platform/zGeometry.h"

// Where the program's windows go on the work area, as top-left points.
namespace TWindowPlacement {
// The hidden main form: the lower right corner.
TPoint MainForm(const TRect& AWorkArea, int AWidth, int AHeight);
// The panel as created: 100 pixels from the right, centred vertically.
TPoint PanelAtCreation(const TRect& AWorkArea, int AWidth, int AHeight);
// The free-standing panel: 0.7 and 0.5 of the free width and height.
TPoint PanelFree(const TRect& AWorkArea, int AWidth, int AHeight);
// Dialogs, the about window and the splash: centred across, top at two
// fifths of the free height.
TPoint Dialog(const TRect& AWorkArea, int AWidth, int AHeight);
}  // namespace TWindowPlacement
