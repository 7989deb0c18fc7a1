#pragma once
#include <string>

#include "util/xStr.h"

// Board name as it fits a board button: 8 GBK bytes (4 Chinese characters
// or 8 Latin letters); a split double-byte character becomes one blank.
inline std::string MakeBoardName8(const std::string& ABoardName) {
  return TxStr::AnsiCopyLeft(ABoardName, 8);
}
