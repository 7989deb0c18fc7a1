/*
 * Recognises the replacer by its path alone: the file name and the name of the folder directly
 * above must both match, wherever that folder lies.
 */
#include "core/update/xFlashUpdateForCommon.h"

#include "core/util/xFile.h"
#include "core/util/xStr.h"

std::string TxFlashUpdateForCommon::MainExeName() {
#ifdef _WIN32
  return "_Main.exe";
#else
  return "_Main";
#endif
}

bool TxFlashUpdateForCommon::Is_MainExe(const std::string& AExeFilePath) {
  const std::filesystem::path Path = TxFile::PathFromUtf8(AExeFilePath);
  if (!TxStr::SameText(TxFile::PathToUtf8(Path.filename()), MainExeName())) return false;
  return TxStr::SameText(TxFile::PathToUtf8(Path.parent_path().filename()), UpdateDirName);
}
