#pragma once
#include <atomic>
#include <ctime>
#include <string>

#include "core/db/zFbValidation.h"
#include "core/platform/zSystemServices.h"

struct TDatabaseCareResult {
  TValidationReport Validation;
  double ValidationMilliseconds = 0;
  // The day's backup made now ("" when none was due or it failed).
  std::string DailyBackup;
  // Why the day's backup failed ("" when it did not).
  std::string BackupProblem;
};

// What runs after every start, on a thread of its own while the program
// works: the engine's check of the database file, then, when the file is
// sound and the day has no backup yet, the day's backup with its rotation
// (never a backup of a damaged file, which would push good ones out). It
// opens connections of its own; nothing here touches the program's.
class TDatabaseCare {
 public:
  // The check runs in the checking program ACheckProgram, on a copy made in
  // the backup folder: the open file belongs to this process alone. Once
  // *AStop is set (the program ends) the check is cut off and no backup
  // follows.
  static TDatabaseCareResult Run(const std::string& AFdbFilePath, const std::string& ABackupFolder, const std::tm& ANow,
                                 const std::string& ACheckProgram, TSystemServices& ASystem,
                                 const std::atomic<bool>* AStop = nullptr);
  // The checking program beside the program's file AExeFilePath.
  static std::string CheckProgramPath(const std::string& AExeFilePath);
  // The check alone, on a copy named ACopyPath made on a connection of its own.
  static TValidationReport CheckCopy(const std::string& AFdbFilePath, const std::string& ACopyPath,
                                     const std::string& ACheckProgram, TSystemServices& ASystem,
                                     const std::atomic<bool>* AStop = nullptr);
  // The day's backup alone, on a connection of its own.
  static std::string DailyBackup(const std::string& AFdbFilePath, const std::string& ABackupFolder, const std::tm& ANow,
                                 std::string& AProblem);
  // What the check found, in plain words, ending in the file's name.
  static std::string DamagedFinding(const std::string& AFdbFilePath, const TValidationReport& AReport);
  // The plain words for a damaged file, with the offer of a backup when
  // there is one.
  static std::string DamagedText(const std::string& AFdbFilePath, const TValidationReport& AReport,
                                 const std::string& ANewestBackup);
};
