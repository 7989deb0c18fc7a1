#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "core/util/xStr.h"

// Files carried inside the program, found by name (letter case ignored).
class TxRes {
 public:
  static std::optional<std::string_view> Find(std::string_view AName);
  // The resource as UTF-8 text: a byte-order mark is dropped and every line
  // break becomes CR LF.
  static std::string ReadText(std::string_view AName);
};
