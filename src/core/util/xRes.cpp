/*
 * Copies an embedded resource into a new string with uniform line breaks; an unknown name gives
 * empty text.
 */
#include "core/util/xRes.h"

std::string TxRes::ReadText(std::string_view AName) {
  const auto Data = Find(AName);
  if (!Data) return {};
  std::string_view Text = *Data;
  if (Text.substr(0, 3) == "\xEF\xBB\xBF") Text.remove_prefix(3);
  std::string Result;
  Result.reserve(Text.size());
  for (std::size_t i = 0; i < Text.size(); ++i) {
    if (Text[i] == '\r' || Text[i] == '\n') {
      Result += "\r\n";
      // Skips the LF of a pair, so CR LF gives one break.
      if (Text[i] == '\r' && i + 1 < Text.size() && Text[i + 1] == '\n') ++i;
    } else {
      Result += Text[i];
    }
  }
  return Result;
}
