#pragma once
#include <string>

// What the program and its replacer share.
class TxFlashUpdateForCommon {
 public:
  // The replacer's file name: "_Main.exe" on Windows, "_Main" elsewhere.
  static std::string MainExeName();
  // The folder beside the program that holds the unpacked new version.
  static constexpr const char* UpdateDirName = "_TempUpdate";
  // In the agent's data folder: the highest release version ever accepted,
  // so that an older signed release cannot come back.
  static constexpr const char* AcceptedVersionFileName = "accepted-update.txt";
  // The running executable is the replacer: MainExeName() directly inside a
  // folder named UpdateDirName (letter case ignored).
  static bool Is_MainExe(const std::string& AExeFilePath);
};
