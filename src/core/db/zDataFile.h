#pragma once
#include <ctime>
#include <optional>
#include <string>

class TAnyDB_Firedac;

// The database file: its creation at first start, its upgrade, and the
// data-file commands of the panel's menu apart from their dialogs.
class TDataFile {
 public:
  // Name of the half-made file while a new database is being created.
  static constexpr const char* TempFileName = "data_temp_888.jdb";

  enum class TProvisionResult {
    prExists,
    prCreated,
    prCheckFailed,   // whether the file exists could not be told
    prCreateFailed,  // nothing was put in place
  };
  // Creates the database from the program's schema and sample content when
  // the file is missing. The new file is built under a temporary name and
  // moved into place only when complete, never over a file that exists.
  static TProvisionResult Provision(const std::string& AFdbFilePath);
  // True when the file exists after.
  static bool ProvisionIfMissing(const std::string& AFdbFilePath);
  // Adds the quick-phrase column to an older file and fills it with the
  // default list; does nothing once the column exists.
  static void Try_AlterDatabaseStructure_001(TAnyDB_Firedac& ADB);
  // The default quick phrases an upgraded file receives.
  static std::string DefaultQuickPhrasesText();
  // Copies the open database file to ATargetPath (folders created, an
  // existing file replaced). The engine writes into a side file meanwhile,
  // so the copy is consistent.
  static bool BackupTo(TAnyDB_Firedac& ADB, const std::string& AFdbFilePath, const std::string& ATargetPath);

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
