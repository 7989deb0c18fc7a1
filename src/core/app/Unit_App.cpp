/*
 * Works out the program's paths once, at construction, and keeps the autostart entry in step with
 * the wanted state. The entry is written with quotes and compared without them, so IsAutoRun
 * recognises what SetAutoRun wrote. Both go through the platform's system services, which the
 * constructor also asks for the computer name, so the platform must be ready before a TApp is
 * made.
 */
#include "core/app/Unit_App.h"

#include <algorithm>
#include <filesystem>

#include "core/platform/zPlatform.h"
#include "core/platform/zSystemServices.h"
#include "core/util/xFile.h"
#include "core/util/xStr.h"

namespace {

std::string WithoutQuotes(std::string AText) {
  AText.erase(std::remove(AText.begin(), AText.end(), '"'), AText.end());
  return AText;
}

std::string Separator() { return TxFile::PathToUtf8(std::filesystem::path("/").make_preferred()); }

std::string WithSeparator(const std::string& AFolder) {
  const std::string Sep = Separator();
  if (AFolder.size() >= Sep.size() && AFolder.compare(AFolder.size() - Sep.size(), Sep.size(), Sep) == 0)
    return AFolder;
  return AFolder + Sep;
}

}  // namespace

// Members are initialised in the order the class declares them: DataPath reads ExePath, and the
// last two read DataPath, so that order must stay.
TApp::TApp(const std::string& AExeFilePath, const std::string& ADataFolder)
    : PCName(TxStr::Trim(TPlatform::System().ComputerName())),
      ExeFilePath(AExeFilePath),
      ExePath(TxFile::PathToUtf8(TxFile::PathFromUtf8(AExeFilePath).parent_path()) + Separator()),
      DataPath(ADataFolder.empty() ? ExePath : WithSeparator(ADataFolder)),
      fdbFilePath(DataPath + "knowledge.fdb"),
      imagesFolderPath(DataPath + "images" + Separator()) {}

bool TApp::IsAutoRun() const {
  const auto Entry = TPlatform::System().ReadAutostartEntry(AutoRunValueName);
  return Entry && TxStr::SameText(WithoutQuotes(*Entry), WithoutQuotes(ExeFilePath));
}

void TApp::SetAutoRun(bool AValue) const {
  // An entry naming another executable counts as off, so switching off leaves it in place.
  if (AValue == IsAutoRun()) return;
  TSystemServices& System = TPlatform::System();
  // Quoted, so that a path with blanks cannot start another program.
  if (AValue)
    System.WriteAutostartEntry(AutoRunValueName, "\"" + ExeFilePath + "\"");
  else
    System.DeleteAutostartEntry(AutoRunValueName);
}

bool TApp::IsDeveloperPC() const { return TxStr::SameText(PCName, DeveloperPCName); }
