/*
 * Describes a window as name and content rows, and merges such rows into a list that may already
 * hold older ones. Handles, rectangles and style words are turned into text by one small
 * formatting helper.
 */
#include "core/detection/Unit_WindowInfo.h"

#include <cinttypes>
#include <cstdio>

#include "core/platform/zPlatform.h"
#include "core/platform/zWindowSystem.h"
#include "core/util/xStr.h"
#include "core/util/xWnd.h"

namespace {

template <class... TArgs>
std::string Format(const char* AFormat, TArgs... AArgs) {
  char Buffer[128];
  // snprintf cuts longer text to 127 characters plus the terminator, so this suits only short
  // numeric formats like those below.
  std::snprintf(Buffer, sizeof Buffer, AFormat, AArgs...);
  return Buffer;
}

// Hexadecimal padded to eight digits, then decimal: handle 255 gives "$000000FF, 255".
std::string HandleText(TWnd AWnd) { return Format("$%08" PRIXPTR ", %" PRIuPTR, AWnd, AWnd); }

}  // namespace

std::vector<TWindowInfoRow> MakeWindowInfoRows(const std::string& AWindowName, TWnd AWnd) {
  if (AWnd == 0 || !TPlatform::Windows().IsWindow(AWnd)) return {};
  const TRect Rect = TxWnd::GetNormalWindowRect(AWnd);
  const auto Row = [&](const char* ALabel, std::string AContent) {
    return TWindowInfoRow{AWindowName + "." + ALabel, std::move(AContent)};
  };
  return {
      Row("Caption", TxWnd::GetWindowCaption(AWnd)),
      Row("ClassName", TxWnd::GetWindowClassName(AWnd)),
      Row("Handle", HandleText(AWnd)),
      Row("Rect", Format("(%d,%d) - (%d,%d)", Rect.Left, Rect.Top, Rect.Right, Rect.Bottom)),
      Row("W,H", Format("%d,%d", Rect.Width(), Rect.Height())),
      Row("Style", Format("$%08" PRIX32, TxWnd::GetWindowLong_Style(AWnd))),
      Row("StyleEx", Format("$%08" PRIX32, TxWnd::GetWindowLong_StyleEx(AWnd))),
      Row("Parent", HandleText(TPlatform::Windows().GetParent(AWnd))),
  };
}

void MergeWindowInfoRows(std::vector<TWindowInfoRow>& ARows, const std::vector<TWindowInfoRow>& ANew) {
  for (const TWindowInfoRow& New : ANew) {
    const std::string Key = TxStr::Trim(New.Name);
    bool Updated = false;
    for (TWindowInfoRow& Row : ARows) {
      if (TxStr::SameText(TxStr::Trim(Row.Name), Key)) {
        // Only the content changes; the row keeps its position and the spelling of its name.
        Row.Content = New.Content;
        Updated = true;
        break;
      }
    }
    // An appended row is visible to the following passes, so a name repeated in ANew ends as one
    // row with the last content.
    if (!Updated) ARows.push_back(New);
  }
}
