#include "core/update/xFlashUpdateForMain.h"

#include "core/util/xStr.h"

std::string TxFlashUpdateForMain::GetMasterFileName(const std::vector<std::string>& AArguments) {
  if (AArguments.empty()) return {};
  static const std::string Key = "masterexename=";
  const std::string& First = AArguments.front();
  const std::size_t At = TxStr::LowerCaseAscii(First).find(Key);
  if (At == std::string::npos) return {};
  std::string Name = First.substr(At + Key.size());
  // The replacer writes into the folder above its own: a value that could
  // point anywhere else is refused.
  return IsBareFileName(Name) ? Name : std::string();
}

bool TxFlashUpdateForMain::IsBareFileName(const std::string& AName) {
  if (AName.empty() || AName == ".") return false;
  if (AName.find_first_of(std::string("/\\:\0", 4)) != std::string::npos) return false;
  return AName.find("..") == std::string::npos;
}
