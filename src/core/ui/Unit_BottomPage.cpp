#include "core/ui/Unit_BottomPage.h"

#include "core/util/xStr.h"
#include "core/util/xUrl.h"
#include "core/util/xVersion.h"

namespace {
// The version as the decimal number prints: "1.2.0" is 1.20, shown "1.2".
std::string VersionNumberText(const std::string& AVersion) {
  std::string Text = VersionStrToDecimalText(AVersion);
  if (Text.find('.') != std::string::npos) {
    while (Text.back() == '0') Text.pop_back();
    if (Text.back() == '.') Text.pop_back();
  }
  return Text;
}
}  // namespace

std::string BottomPageUrl(const std::string& AWebsiteNoSlash, const std::string& AVersion) {
  return TxUrl::AppendValue(AWebsiteNoSlash + "/_Client/Client_Quillet/bottom.aspx", "Version",
                            VersionNumberText(AVersion));
}

TPageUpdateRequest UpdateRequestOfPage(const std::string& AUrl) {
  const std::string Url = TxStr::LowerCaseAscii(AUrl);
  if (Url.find("updateaction=ask") != std::string::npos) return TPageUpdateRequest::purAsk;
  if (Url.find("updateaction=force") != std::string::npos) return TPageUpdateRequest::purForce;
  return TPageUpdateRequest::purNone;
}
