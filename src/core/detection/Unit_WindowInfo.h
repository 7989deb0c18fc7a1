#pragma once
#include <string>
#include <vector>

#include "core/platform/zGeometry.h"

// One row of the main window's diagnostic list ("名称", "内容").
struct TWindowInfoRow {
  std::string Name;
  std::string Content;
  bool operator==(const TWindowInfoRow&) const = default;
};

// The eight rows describing a window, named "<AWindowName>.<label>";
// none for a handle that is no window.
std::vector<TWindowInfoRow> MakeWindowInfoRows(const std::string& AWindowName, TWnd AWnd);

// Updates the row of the same name (trimmed, ASCII case ignored) or appends.
void MergeWindowInfoRows(std::vector<TWindowInfoRow>& ARows, const std::vector<TWindowInfoRow>& ANew);
