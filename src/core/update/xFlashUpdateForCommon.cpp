#include "update/xFlashUpdateForCommon.h"

#include "util/xFile.h"
#include "util/xStr.h"

std::string TxFlashUpdateForCommon::MainExeName() {
#ifdef _WIN32
  return "_Main.exe";
#else
  return "_Main";
#endif
}

bool TxFlashUpdateForCommon::Is_MainExe(const std::string& AExeFilePath) {
  return TxStr::SameText(TxFile::PathToUtf8(TxFile::PathFromUtf8(AExeFilePath).filename()), MainExeName());
}
