#pragma once
#include <ctime>
#include <string>
#include <vector>

class TAnyDB_Firedac;

// Why a backup was made. The agent's own backups ("备份数据文件") carry no
// mark; the program's carry one in their name and are kept by rotation.
enum class TBackupKind { bkManual, bkDaily, bkUpgrade, bkImport, bkRestore };

struct TBackupEntry {
  std::string Path;
  std::tm Time{};
  TBackupKind Kind = TBackupKind::bkManual;
};

// Backups in the backup folder: "备份_YYYYMMDD-HHNNSS.fdb" for the agent's,
// "备份_YYYYMMDD-HHNNSS_每日.fdb" (and "_升级前", "_导入前", "_恢复前") for
// the program's. Each is made by the database's own backup method, never by
// copying a file that is being written.
class TAutoBackup {
 public:
  static constexpr int KeepDays = 7;
  static constexpr int KeepWeeks = 4;
  static constexpr const char* LogFileName = "备份日志.txt";

  static std::string FileName(const std::tm& ATime, TBackupKind AKind);
  // False for a name that is no backup of ours.
  static bool ParseFileName(const std::string& AFileName, TBackupEntry& AEntry);
  // "每日备份", "升级前的备份", …
  static std::string KindText(TBackupKind AKind);
  // "2025-03-07 09:30:15".
  static std::string TimeText(const std::tm& ATime);

  // Every backup of the folder, newest first.
  static std::vector<TBackupEntry> List(const std::string& AFolder);
  // The program's backups that rotation lets go: all of today's stay, then
  // the newest of each of the KeepDays latest days, then the newest of each
  // of the KeepWeeks latest weeks before those. The agent's own stay.
  static std::vector<std::string> ToRemove(const std::vector<TBackupEntry>& AEntries, const std::tm& ANow);
  // Whether the program made its daily backup on ANow's day already.
  static bool DailyDone(const std::vector<TBackupEntry>& AEntries, const std::tm& ANow);

  // Backs the open database up into the folder as AKind at ANow, then
  // rotates. The new file's path, or "" with AProblem. Both are logged.
  static std::string Make(TAnyDB_Firedac& ADB, const std::string& AFdbFilePath, const std::string& AFolder,
                          TBackupKind AKind, const std::tm& ANow, std::string& AProblem);
  // Appends a dated line to the folder's log.
  static void Log(const std::string& AFolder, const std::tm& ANow, const std::string& ALine);
};
