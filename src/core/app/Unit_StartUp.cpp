/*
 * Takes the program from its global objects to a running main form, and stops early when disk
 * space or the database does not allow it. Run drives the sequence; OpenKnowledgeBase provisions
 * the file, has it checked after an unclean end, and connects. Damage found by the check or by the
 * engine leads to OfferRecovery, which asks the agent and sets the file aside before anything
 * replaces it. A mark file beside the database carries the knowledge of an unclean end from one
 * run to the next. The methods share the globals App and AnyDB, so those must exist first.
 */
#include "core/app/Unit_StartUp.h"

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "core/app/Unit_App.h"
#include "core/app/Unit_Copyright.h"
#include "core/app/Unit_Procedure.h"
#include "core/data/Unit_Board.h"
#include "core/data/Unit_DataGlobals.h"
#include "core/data/Unit_Folder.h"
#include "core/data/Unit_Knowledge.h"
#include "core/data/Unit_Sys.h"
#include "core/db/zAnyDB_Firedac_Firebird.h"
#include "core/db/zAutoBackup.h"
#include "core/db/zDataFile.h"
#include "core/db/zDatabaseCare.h"
#include "core/db/zFbValidation.h"
#include "core/platform/zPlatform.h"
#include "core/platform/zSystemServices.h"
#include "core/platform/zUserDialogs.h"
#include "core/util/xDateTime.h"
#include "core/util/xFile.h"
#include "core/util/xStr.h"

namespace fs = std::filesystem;

namespace {

// DiskMessage states this limit as 100MB in its text; the two have to be changed together.
constexpr double MinimumFreeMegabytes = 100.0;

std::string DiskMessage(const std::string& APlace) {
  return "【" + APlace + "】可用空间小于100MB，软件无法运行，请删除一些无用文件以腾出磁盘空间。";
}

bool SameFolder(const std::string& A, const std::string& B) {
  std::error_code Error;
  // equivalent sees through different spellings and links but fails when a path does not exist.
  // The plain comparison then still recognises two identical strings.
  return fs::equivalent(TxFile::PathFromUtf8(A), TxFile::PathFromUtf8(B), Error) || A == B;
}

// Used for the normal start and after a recovery. With AShowError false the caller has to report
// the failure itself from AnyDB's last messages.
bool ConnectAndUpgrade(bool AShowError, const std::string& ABackupFolder) {
  AnyDB->SetConnectionParams_Local_UTF8(App->fdbFilePath);
  if (!AnyDB->OpenConnection(AShowError)) return false;
  // An upgrade changes the file: it is backed up first. A failed backup is
  // logged; the upgrade still runs, as the program needs it.
  TFbConnection* Connection = AnyDB->Connection();
  // A missing QuickPhrasesText column marks a file that the upgrade has yet to change. The test
  // needs the open connection and must come before the alteration, or the backup would hold the
  // changed structure. An empty folder name turns the backup off.
  if (!ABackupFolder.empty() && Connection != nullptr &&
      !TAnyDB_Firedac::FieldExists(*Connection, "t_Sys", "QuickPhrasesText")) {
    std::string Problem;
    TAutoBackup::Make(*AnyDB, App->fdbFilePath, ABackupFolder, TBackupKind::bkUpgrade, TxDateTime::LocalNow(), Problem);
  }
  TDataFile::Try_AlterDatabaseStructure_001(*AnyDB);
  return true;
}

// Moves the damaged file aside; false (and the agent told) when it cannot.
bool SetDamagedFileAside() {
  // The new name lies in the same folder, so this is a pure rename and needs no room for a second
  // copy.
  const std::string Aside = TStartUp::DamagedFileName(App->fdbFilePath, TxDateTime::LocalNow());
  std::error_code Error;
  fs::rename(TxFile::PathFromUtf8(App->fdbFilePath), TxFile::PathFromUtf8(Aside), Error);
  if (!Error) return true;
  TProcedure::MsgBox(
      0, "不能把损坏的数据库文件改名保存，软件不能启动：#13#10" + App->fdbFilePath + "#13#10" + Error.message(),
      "数据库文件", MsgBoxFlag::IconStop);
  return false;
}

}  // namespace

std::vector<TDiskCheck> MakeDiskChecks(const std::string& AExePath, const std::string& ADataPath, bool ADriveLetters,
                                       const std::string& AHomeFolder) {
  std::vector<TDiskCheck> Checks;
  if (ADriveLetters) {
    // Expects a path that begins with a letter and a colon. D:\App\x.exe gives one check for D:
    // and a second for C:\, while C:\App\x.exe gives just one.
    const std::string Drive = AExePath.substr(0, 2);
    Checks.push_back({AExePath, DiskMessage(Drive + "盘")});
    if (!TxStr::StartsText("C:", AExePath)) Checks.push_back({"C:\\", DiskMessage("C:盘")});
    return Checks;
  }
  Checks.push_back({ADataPath, DiskMessage(ADataPath)});
  // Without this test one full folder serving as both would be measured twice. An empty home
  // folder adds no check.
  if (!AHomeFolder.empty() && !SameFolder(AHomeFolder, ADataPath))
    Checks.push_back({AHomeFolder, DiskMessage(AHomeFolder)});
  return Checks;
}

double FreeMegabytes(std::optional<std::uint64_t> AFreeBytes) {
  // Zero lies below the minimum, so a place whose free space cannot be read stops the start just
  // as a full one does.
  if (!AFreeBytes) return 0.0;
  // 104857600 bytes give exactly 100.0, which still passes, as Run refuses only smaller values.
  return static_cast<double>(*AFreeBytes) / 1024.0 / 1024.0;
}

std::string TStartUp::NewestBackup(const std::string& ABackupFolder) {
  // A folder that is missing or unreadable sets Error, the loop does not run, and the result is
  // empty, which OfferRecovery takes as no backup to offer.
  std::error_code Error;
  std::string Newest;
  for (fs::directory_iterator It(TxFile::PathFromUtf8(ABackupFolder), Error), End; !Error && It != End;
       It.increment(Error)) {
    const std::string Name = TxFile::PathToUtf8(It->path().filename());
    // The names carry the time as digits, so the largest name is the newest.
    if (!TxStr::StartsText("备份_", Name) || !TxStr::SameText(TxFile::PathToUtf8(It->path().extension()), ".fdb"))
      continue;
    if (!It->is_regular_file(Error)) continue;
    const std::string Path = TxFile::PathToUtf8(It->path());
    // Whole paths are compared, but all come from one folder, so the file name decides.
    if (Newest.empty() || Path > Newest) Newest = Path;
  }
  return Newest;
}

std::string TStartUp::DamagedFileName(const std::string& AFdbFilePath, const std::tm& ALocalTime) {
  char Stamp[32];
  // tm counts years from 1900 and months from 0: tm_year 125 with tm_mon 0 prints as 202501. The
  // zero-padded fields keep the stamp at a fixed width.
  std::snprintf(Stamp, sizeof Stamp, "%04d%02d%02d-%02d%02d%02d", ALocalTime.tm_year + 1900, ALocalTime.tm_mon + 1,
                ALocalTime.tm_mday, ALocalTime.tm_hour, ALocalTime.tm_min, ALocalTime.tm_sec);
  const fs::path Path = TxFile::PathFromUtf8(AFdbFilePath);
  // The stamp goes between stem and extension, so kb.fdb becomes kb_损坏_ plus the stamp plus .fdb
  // and keeps its file type.
  return TxFile::PathToUtf8(Path.parent_path() / TxFile::PathFromUtf8(TxFile::PathToUtf8(Path.stem()) + "_损坏_" +
                                                                      Stamp + TxFile::PathToUtf8(Path.extension())));
}

bool TStartUp::OpenKnowledgeBase(const std::string& ABackupFolder) {
  // Provision comes before the check and the connection, so both find a file at the path. Only its
  // two failures end the start here.
  switch (TDataFile::Provision(App->fdbFilePath)) {
    case TDataFile::TProvisionResult::prCheckFailed:
      TProcedure::MsgBox(0, "无法确定数据库文件是否存在，软件不能启动：#13#10" + App->fdbFilePath, "数据库文件",
                         MsgBoxFlag::IconStop);
      return false;
    case TDataFile::TProvisionResult::prCreateFailed:
      TProcedure::MsgBox(0, "不能建立新的数据库文件，软件不能启动：#13#10" + App->fdbFilePath, "数据库文件",
                         MsgBoxFlag::IconStop);
      return false;
    default: break;
  }
  // After a crash or a power cut the file is checked before the engine opens
  // it here: a file it falls over would otherwise end every start the same
  // way. The check runs in the checking program, so only that one falls.
  const bool Unclean = EndedUnclean(App->fdbFilePath);
  MarkRunning(App->fdbFilePath);
  if (Unclean) {
    const std::string CheckProgram = TDatabaseCare::CheckProgramPath(App->ExeFilePath);
    std::error_code SizeError;
    // On an error file_size returns the largest possible value, so 0 is passed on instead of a
    // timeout worked out from that.
    const std::uintmax_t Bytes = fs::file_size(TxFile::PathFromUtf8(App->fdbFilePath), SizeError);
    const TValidationReport Report = TFbValidation::RunApart(CheckProgram, App->fdbFilePath, TPlatform::System(),
                                                             TFbValidation::TimeoutMilliseconds(SizeError ? 0 : Bytes));
    if (Report.Damaged) {
      // The engine has not refused the file yet, so the agent may keep it. Declining leads on to
      // the ordinary connection below, and if that fails as damaged the question comes again
      // without this choice.
      switch (OfferRecovery(TDatabaseCare::DamagedFinding(App->fdbFilePath, Report), ABackupFolder, true)) {
        case TRecovery::rcRecovered: return true;
        case TRecovery::rcEnded: return false;
        case TRecovery::rcDeclined: break;
      }
    }
  }
  if (ConnectAndUpgrade(false, ABackupFolder)) return true;
  // Only an error recognised as damage leads to recovery. Any other failure is shown and ends the
  // start, with the file left under its own name.
  if (!TAnyDB_Firedac::IsDamagedFileError(AnyDB->LastExceptionMessage)) {
    TProcedure::MsgBox(0, AnyDB->LastConnectionMessage, "数据库连接失败", MsgBoxFlag::IconStop);
    return false;
  }
  return OfferRecovery("数据库文件无法打开，它可能已经损坏：#13#10" + App->fdbFilePath + "#13#10#13#10", ABackupFolder,
                       false) == TRecovery::rcRecovered;
}

// Asks up to two questions. The first appears only when a backup exists, and a No there moves on
// to the second, about a new database. A Yes to either sets the damaged file aside before its path
// is used again.
TStartUp::TRecovery TStartUp::OfferRecovery(const std::string& AFinding, const std::string& ABackupFolder,
                                            bool AMayKeepFile) {
  const std::string Keep = AMayKeepFile ? "选“否”会继续使用这个文件。" : "";
  const std::string Backup = NewestBackup(ABackupFolder);
  if (!Backup.empty()) {
    const int Answer = TProcedure::MsgBox(
        0, AFinding + "要用最新的备份恢复吗？#13#10" + Backup + "#13#10#13#10损坏的文件会改名保存在原来的目录里。",
        "数据库文件损坏", MsgBoxFlag::YesNo | MsgBoxFlag::IconQuestion);
    if (Answer == MsgBoxResult::Yes) {
      if (!SetDamagedFileAside()) return TRecovery::rcEnded;
      // Copied under a temporary name first, so a failed copy leaves no
      // half-written database where the program looks for it.
      fs::path Part = TxFile::PathFromUtf8(App->fdbFilePath);
      Part += ".part";
      std::error_code Error;
      fs::copy_file(TxFile::PathFromUtf8(Backup), Part, fs::copy_options::overwrite_existing, Error);
      // A hard link is refused when the name is already taken, so it cannot overwrite a file. The
      // name appears with the complete contents at once, and removing Part drops only the second
      // name.
      if (!Error) fs::create_hard_link(Part, TxFile::PathFromUtf8(App->fdbFilePath), Error);
      fs::remove(Part, Error);
      // The connection shows its own error here, as the callers end the start on rcEnded without a
      // further message.
      return ConnectAndUpgrade(true, ABackupFolder) ? TRecovery::rcRecovered : TRecovery::rcEnded;
    }
  }
  const int Answer = TProcedure::MsgBox(
      0, AFinding + "要用一个新的数据库启动吗？#13#10#13#10损坏的文件会改名保存在原来的目录里。" + Keep,
      "数据库文件损坏", MsgBoxFlag::YesNo | MsgBoxFlag::IconQuestion);
  // No means keeping the file where that is allowed; otherwise nothing is left to run with and the
  // start ends.
  if (Answer != MsgBoxResult::Yes) return AMayKeepFile ? TRecovery::rcDeclined : TRecovery::rcEnded;
  if (!SetDamagedFileAside()) return TRecovery::rcEnded;
  // The rename has freed the path, so Provision has to report a newly created file. Finding an
  // existing one counts as a failure too.
  if (TDataFile::Provision(App->fdbFilePath) != TDataFile::TProvisionResult::prCreated) {
    TProcedure::MsgBox(0, "不能建立新的数据库文件，软件不能启动：#13#10" + App->fdbFilePath, "数据库文件",
                       MsgBoxFlag::IconStop);
    return TRecovery::rcEnded;
  }
  return ConnectAndUpgrade(true, ABackupFolder) ? TRecovery::rcRecovered : TRecovery::rcEnded;
}

// For kb.fdb the mark is kb.fdb.running. Writing, testing and removing it all go through this
// name.
std::string TStartUp::RunningMarkPath(const std::string& AFdbFilePath) { return AFdbFilePath + ".running"; }

bool TStartUp::EndedUnclean(const std::string& AFdbFilePath) {
  std::error_code Error;
  // An error while looking counts as no mark, and the start goes on without the check.
  return fs::exists(TxFile::PathFromUtf8(RunningMarkPath(AFdbFilePath)), Error);
}

void TStartUp::MarkRunning(const std::string& AFdbFilePath) {
  // Without the mark the next start merely skips its check.
  std::ofstream(TxFile::PathFromUtf8(RunningMarkPath(AFdbFilePath)), std::ios::trunc);
}

void TStartUp::MarkEndedClean(const std::string& AFdbFilePath) {
  std::error_code Error;
  // Removing a mark that is not there is no error, so a repeated call does no harm.
  fs::remove(TxFile::PathFromUtf8(RunningMarkPath(AFdbFilePath)), Error);
}

// Also called by TKnowledgeRestore after it has taken the local rows out of the lists.
void TStartUp::LoadAll() {
  BoardList->LoadRecords_All();
  FolderList->LoadRecords_All();
  KnowledgeList->LoadRecords_All();
  Sys->LoadFromDB_AndAssignToOther();
}

TStartUpResult TStartUp::Run(TVarMan& AVarMan, const TStartUpOptions& AOptions, TStartUpHost& AHost) {
  // Must come first: the disk checks read App, and opening the database uses App and AnyDB. They
  // stay with AVarMan even when the start ends early.
  AVarMan.CreateGlobalObjects(AOptions.Location);
  AHost.CreatePanel();
  AHost.PlaceMainForm();

  TSystemServices& System = TPlatform::System();
  for (const TDiskCheck& Check :
       MakeDiskChecks(App->ExePath, App->DataPath, AOptions.DriveLetters, AOptions.HomeFolder)) {
    // Space is checked before the database is touched, because provisioning, backup and upgrade
    // all write to disk.
    if (FreeMegabytes(System.FreeDiskSpace(Check.Path)) < MinimumFreeMegabytes) {
      TProcedure::MsgBox(0, Check.Message, "磁盘可用空间不足", MsgBoxFlag::IconStop);
      return TStartUpResult::srEnded;
    }
  }

  if (!OpenKnowledgeBase(AOptions.BackupFolder)) return TStartUpResult::srEnded;
  AHost.ShowSplash();
  // Runs after the splash has closed and before FinishStartup, so the lists are filled when
  // detection begins.
  LoadAll();
  AHost.SetMainFormCaption(Copyright->MakeMainFormTitle());
  AHost.StartUpdateCheck();
  AHost.FinishStartup();
  return TStartUpResult::srRunning;
}
