/*
 * Extends web addresses by query values; the tick value takes the same route, so an address that
 * already has one stays unchanged.
 */
#include "core/util/xUrl.h"

#include <chrono>

#include "core/util/xStr.h"

std::string TxUrl::AppendValue(const std::string& AUrl, const std::string& AName, const std::string& AValue) {
  if (TxStr::LowerCaseAscii(AUrl).find(TxStr::LowerCaseAscii(AName + "=")) != std::string::npos) return AUrl;
  const char Joiner = AUrl.find('?') == std::string::npos ? '?' : '&';
  return AUrl + Joiner + AName + "=" + AValue;
}

std::string TxUrl::AppendRandom(const std::string& AUrl) {
  // The steady clock has an arbitrary starting point, so this number is not a date.
  const auto Ticks =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch());
  return AppendValue(AUrl, "rand", std::to_string(Ticks.count()));
}
