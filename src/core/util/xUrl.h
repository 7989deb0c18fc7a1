#pragma once
#include <string>

// Web address helpers.
class TxUrl {
 public:
  // Appends "?" (or "&" when the address has a query already), AName, "="
  // and AValue; nothing when the address already carries AName= (ASCII case
  // ignored).
  static std::string AppendValue(const std::string& AUrl, const std::string& AName, const std::string& AValue);
  // Appends "rand" with the millisecond tick count, so no cache between us
  // and the server answers in the server's stead.
  static std::string AppendRandom(const std::string& AUrl);
};
