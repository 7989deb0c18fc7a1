#include "util/xUrl.h"

#include "util/xStr.h"

std::string TxUrl::AppendValue(const std::string& AUrl, const std::string& AName, const std::string& AValue) {
  if (TxStr::LowerCaseAscii(AUrl).find(TxStr::LowerCaseAscii(AName + "=")) != std::string::npos) return AUrl;
  const char Joiner = AUrl.find('?') == std::string::npos ? '?' : '&';
  return AUrl + Joiner + AName + "=" + AValue;
}
