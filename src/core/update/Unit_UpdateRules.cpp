#include "core/update/Unit_UpdateRules.h"

#include "core/settings/zMemIniDoc.h"
#include "core/util/xStr.h"

std::string TUpdateRules::Format(const std::string& AFormat, const std::string& AValue) {
  std::string Text = AFormat;
  const std::size_t At = Text.find("%s");
  if (At != std::string::npos) Text.replace(At, 2, AValue);
  return Text;
}

namespace {
std::string ServerBase(std::string AServerUrl) {
  while (!AServerUrl.empty() && (AServerUrl.back() == '/' || AServerUrl.back() == ' ')) AServerUrl.pop_back();
  return AServerUrl;
}
}  // namespace

std::string TUpdateRules::ServerUrl(const std::string& ASetting, const std::string& AWebsite) {
  const std::string Setting = TxStr::Trim(ASetting);
  return Setting.empty() ? AWebsite : Setting;
}

std::string TUpdateRules::VersionFileUrl(const std::string& AServerUrl) {
  return ServerBase(AServerUrl) + "/update/Quillet/exe/Quillet_Update.txt";
}

std::string TUpdateRules::PackageUrl(const std::string& AServerUrl) {
  return ServerBase(AServerUrl) + "/update/Quillet/exe/Quillet_Update.zip";
}

bool TUpdateRules::ReadVersionFile(const std::string& AText, std::string& AVersion) {
  // Editors on the server side like to start a UTF-8 file with its mark.
  const std::string_view Text =
      AText.rfind("\xEF\xBB\xBF", 0) == 0 ? std::string_view(AText).substr(3) : std::string_view(AText);
  const TMemIniDoc Ini(Text);
  // A key that is missing reads as one of two different defaults, so it
  // can never pass as equal.
  const std::string Version1 = Ini.ReadString("Version", "Version1", "\x01");
  const std::string Version2 = Ini.ReadString("Version", "Version2", "\x02");
  if (Version1.empty() || Version1 != Version2) return false;
  AVersion = Version1;
  return true;
}

TUpdateAskMode TUpdateRules::JoinRequest(TUpdateAskMode ARunning, TUpdateAskMode ARequested) {
  return ARunning == TUpdateAskMode::amWebAsk ? ARequested : ARunning;
}
