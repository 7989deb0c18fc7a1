/*
 * Compares two rectangles through the equality of TRect itself.
 */
#pragma once
#include "core/platform/zGeometry.h"

class TxMath {
 public:
  // Both corners equal.
  static bool SameRect(const TRect& A, const TRect& B) { return A == B; }
};
