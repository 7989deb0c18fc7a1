#pragma once
#include <ctime>
#include <optional>
#include <string>

// The data-file commands of the panel's menu, apart from their dialogs.
class TDataFile {
 public:
  // "备份_YYYYMMDD-HHNNSS.fdb" in the root of drive D, or in the documents
  // folder (with its trailing separator) where there is no drive D.
  static std::string ProposeBackupFilePath(const std::tm& ALocalTime, bool AHasDriveD,
                                           const std::string& ADocumentsFolder);
  // The lines of the restore instructions, joined by CR LF.
  static std::string RestoreInstructionsText();
  // What "locate" shows: the file selected when it exists, else its folder.
  struct TLocateTarget {
    std::string Path;
    bool IsFile = false;
  };
  static TLocateTarget LocateTarget(const std::string& ADatabaseFilePath);
};
