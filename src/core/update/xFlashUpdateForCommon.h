#pragma once
#include <string>

// What the program and its replacer share.
class TxFlashUpdateForCommon {
 public:
  // The replacer's file name: "_Main.exe" on Windows, "_Main" elsewhere.
  static std::string MainExeName();
  // The running executable is the replacer unpacked from an update.
  static bool Is_MainExe(const std::string& AExeFilePath);
};
