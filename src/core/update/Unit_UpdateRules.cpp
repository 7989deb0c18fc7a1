/*
 * Turns settings and the server's version file into the values an update run decides on: file
 * URLs, the new version, the size limit and the mode. The functions keep no state and show
 * nothing; input they cannot use comes back as false, 0 or a fallback. Both readers skip a leading
 * UTF-8 mark before parsing, so they can be given the same raw text.
 */
#include "core/update/Unit_UpdateRules.h"

#include "core/settings/zMemIniDoc.h"
#include "core/util/xStr.h"

std::string TUpdateRules::Format(const std::string& AFormat, const std::string& AValue) {
  std::string Text = AFormat;
  const std::size_t At = Text.find("%s");
  // Only the first marker is filled, so a "%s" inside AValue stays as text.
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

namespace {
// Editors on the server side like to start a UTF-8 file with its mark.
std::string_view WithoutMark(const std::string& AText) {
  // The view points into AText, which must outlive it.
  return AText.rfind("\xEF\xBB\xBF", 0) == 0 ? std::string_view(AText).substr(3) : std::string_view(AText);
}
}  // namespace

bool TUpdateRules::ReadVersionFile(const std::string& AText, std::string& AVersion) {
  const TMemIniDoc Ini(WithoutMark(AText));
  // A key that is missing reads as one of two different defaults, so it
  // can never pass as equal.
  const std::string Version1 = Ini.ReadString("Version", "Version1", "\x01");
  const std::string Version2 = Ini.ReadString("Version", "Version2", "\x02");
  if (Version1.empty() || Version1 != Version2) return false;
  AVersion = Version1;
  return true;
}

std::uint64_t TUpdateRules::ReadPackageSize(const std::string& AText) {
  const std::string Size = TxStr::Trim(TMemIniDoc(WithoutMark(AText)).ReadString("Version", "Size", ""));
  // Twelve digits at most, so the sum below cannot overflow 64 bits; a longer number counts as
  // none.
  if (Size.empty() || Size.size() > 12) return 0;
  std::uint64_t Value = 0;
  for (const char C : Size) {
    if (C < '0' || C > '9') return 0;
    Value = Value * 10 + static_cast<std::uint64_t>(C - '0');
  }
  return Value;
}

std::uint64_t TUpdateRules::PackageCap(std::uint64_t AAnnounced) {
  // 0 and 600000000 both give 536870912; 1000000 stays 1000000.
  return AAnnounced > 0 && AAnnounced < MaxPackageBytes ? AAnnounced : MaxPackageBytes;
}

TUpdateAskMode TUpdateRules::JoinRequest(TUpdateAskMode ARunning, TUpdateAskMode ARequested) {
  // A click during an amWebAsk run gives amManualClick; during a forced run amWebForce stays.
  return ARunning == TUpdateAskMode::amWebAsk ? ARequested : ARunning;
}
