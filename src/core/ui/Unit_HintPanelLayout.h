#pragma once
#include <cstdint>
#include <string>

#include "core/platform/zGeometry.h"

// Size and time of a notice for a text over a control of the given width.
struct THintTextSize {
  int Width = 350;
  int Height = 70;
  std::uint32_t MilliSeconds = 0;
  bool operator==(const THintTextSize&) const = default;
};
// Longer texts (over 20 characters) get a wider box over wide controls, and
// the usual 1500 ms become 2000; other times stay as they are.
THintTextSize HintTextSize(const std::string& AText, int ABaseWidth, std::uint32_t AMilliSeconds);

// The rectangle of a notice box of about AWidth x AHeight centred over a
// control. AInParent: the box lives in the control's parent, over the
// control at ABase; otherwise it lives inside the control (ABase gives its
// client size, AReservedBottom the height of a visible OK/Cancel strip).
// AColumnsWidth: the total width of a report list's columns, or 0.
TRect HintPanelRect(const TRect& ABase, bool AInParent, int AWidth, int AHeight, int AReservedBottom,
                    int AColumnsWidth);

// The bitmap of a notice's icon flag, or "" for none.
std::string HintPanelIconResource(int AIconFlag);
