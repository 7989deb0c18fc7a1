#pragma once
#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "core/app/zVarMan.h"

// One free-space check of the start: the folder whose file system is
// measured and the message shown when it has less than 100 MB free.
struct TDiskCheck {
  std::string Path;
  std::string Message;
  bool operator==(const TDiskCheck&) const = default;
};

// Drive letters (Windows): the executable's drive, then C: unless the
// executable is on C: already. Otherwise the data folder, then the home
// folder when it is another folder.
std::vector<TDiskCheck> MakeDiskChecks(const std::string& AExePath, const std::string& ADataPath, bool ADriveLetters,
                                       const std::string& AHomeFolder);
// Free megabytes as the start-up counts them; an unreadable figure is 0.
double FreeMegabytes(std::optional<std::uint64_t> AFreeBytes);

// The windows the start-up drives; implemented by the main form.
class TStartUpHost {
 public:
  virtual ~TStartUpHost() = default;
  virtual void CreatePanel() = 0;
  virtual void PlaceMainForm() = 0;
  // Modal: returns when the start screen has closed.
  virtual void ShowSplash() = 0;
  virtual void SetMainFormCaption(const std::string& ATitle) = 0;
  // Starts the update check; the start goes on while it waits on the
  // server, and the agent is asked when the answer has come.
  virtual void StartUpdateCheck() = 0;
  // Tray icon visible, panel standing free, detection timer on.
  virtual void FinishStartup() = 0;
};

struct TStartUpOptions {
  TAppLocation Location;
  bool DriveLetters = false;
  std::string HomeFolder;
  // Where backups are proposed; searched for the newest one when the
  // database file is damaged.
  std::string BackupFolder;
};

enum class TStartUpResult { srRunning, srEnded };

// The start of the program after the single-instance test: globals, disk
// check, database (created when missing, recovered when damaged), upgrade,
// splash, loading, and finally tray, panel and detection.
class TStartUp {
 public:
  static TStartUpResult Run(TVarMan& AVarMan, const TStartUpOptions& AOptions, TStartUpHost& AHost);

  // Provisions, connects and upgrades the database at App->fdbFilePath.
  // A damaged file is set aside (never deleted) after the agent agreed to
  // continue with the newest backup or a new database. False: the program
  // cannot go on; the agent has been told why.
  static bool OpenKnowledgeBase(const std::string& ABackupFolder);
  // The mark left beside the database file while the program runs: found
  // at a start, the last run ended without closing the file (a crash, a
  // power cut) and the file is checked before it is opened.
  static std::string RunningMarkPath(const std::string& AFdbFilePath);
  static bool EndedUnclean(const std::string& AFdbFilePath);
  static void MarkRunning(const std::string& AFdbFilePath);
  // The program closed the database: the next start opens it unchecked.
  static void MarkEndedClean(const std::string& AFdbFilePath);
  // Boards, folders, items, then the system record with settings and state.
  static void LoadAll();

  enum class TRecovery { rcRecovered, rcDeclined, rcEnded };
  // The agent's choice for a damaged file, AFinding saying what is wrong:
  // the newest backup, a new database (the damaged file set aside either
  // way), or, where AMayKeepFile, the file as it is (rcDeclined). rcEnded:
  // the program cannot go on; the agent has been told why.
  static TRecovery OfferRecovery(const std::string& AFinding, const std::string& ABackupFolder, bool AMayKeepFile);

  // The newest "备份_*.fdb" of the folder, or "".
  static std::string NewestBackup(const std::string& ABackupFolder);
  // Where a damaged file is set aside: beside it, named with the time.
  static std::string DamagedFileName(const std::string& AFdbFilePath, const std::tm& ALocalTime);
};
