/*
 * Checks the database file for damage and, unless damage is reported, makes the day's backup. Run
 * leads: CheckCopy opens the file on its own connection, copies it through TDataFile::BackupTo and
 * has the checking program read the copy; DailyBackup then opens another connection and hands over
 * to TAutoBackup::Make. Findings go to the backup folder's log and into the result. DamagedFinding
 * and DamagedText turn a report into words for the user.
 */
#include "core/db/zDatabaseCare.h"

#include <chrono>
#include <filesystem>

#include "core/db/zAutoBackup.h"
#include "core/db/zDataFile.h"
#include "core/db/zOwnConnection.h"
#include "core/util/xFile.h"

namespace fs = std::filesystem;

namespace {

// The copy the check reads, in the backup folder.
constexpr const char* CheckCopyName = "检查用副本.fdb";

}  // namespace

std::string TDatabaseCare::CheckProgramPath(const std::string& AExeFilePath) {
#ifdef _WIN32
  const char* Extension = ".exe";
#else
  const char* Extension = "";
#endif
  const fs::path Exe = TxFile::PathFromUtf8(AExeFilePath);
  return TxFile::PathToUtf8(Exe.parent_path() /
                            TxFile::PathFromUtf8(std::string(TFbValidation::CheckProgramName) + Extension));
}

TValidationReport TDatabaseCare::CheckCopy(const std::string& AFdbFilePath, const std::string& ACopyPath,
                                           const std::string& ACheckProgram, TSystemServices& ASystem,
                                           const std::atomic<bool>* AStop) {
  TValidationReport Report;
  {
    TOwnConnection Own(AFdbFilePath);
    if (!Own.DB().OpenConnection(false)) {
      Report.Problem = Own.DB().LastExceptionMessage;
      // A file the engine cannot open as a database is damaged too.
      Report.Damaged = TAnyDB_Firedac::IsDamagedFileError(Report.Problem);
      return Report;
    }
    const bool Copied = TDataFile::BackupTo(Own.DB(), AFdbFilePath, ACopyPath);
    // Closed before the check starts, so the connection is not held for as long as the checking
    // program runs.
    Own.DB().CloseConnection();
    if (!Copied) {
      Report.Problem = "不能复制出检查用的副本：" + ACopyPath;
      return Report;
    }
  }
  std::error_code Error;
  const auto Bytes = fs::file_size(TxFile::PathFromUtf8(ACopyPath), Error);
  // The time limit is derived from the copy's size, with 0 bytes assumed when the size cannot be
  // read.
  Report = TFbValidation::RunApart(ACheckProgram, ACopyPath, ASystem,
                                   TFbValidation::TimeoutMilliseconds(Error ? 0 : Bytes), AStop);
  // The copy is deleted whatever the check found; a failure to delete it does not change the
  // report.
  fs::remove(TxFile::PathFromUtf8(ACopyPath), Error);
  return Report;
}

std::string TDatabaseCare::DailyBackup(const std::string& AFdbFilePath, const std::string& ABackupFolder,
                                       const std::tm& ANow, std::string& AProblem) {
  // An empty result with AProblem untouched means that nothing was due; a failure fills AProblem
  // as well.
  if (TAutoBackup::DailyDone(TAutoBackup::List(ABackupFolder), ANow)) return {};
  TOwnConnection Own(AFdbFilePath);
  if (!Own.DB().OpenConnection(false)) {
    AProblem = "自动备份失败：数据库打不开。" + Own.DB().LastExceptionMessage;
    TAutoBackup::Log(ABackupFolder, ANow, AProblem);
    return {};
  }
  return TAutoBackup::Make(Own.DB(), AFdbFilePath, ABackupFolder, TBackupKind::bkDaily, ANow, AProblem);
}

TDatabaseCareResult TDatabaseCare::Run(const std::string& AFdbFilePath, const std::string& ABackupFolder,
                                       const std::tm& ANow, const std::string& ACheckProgram, TSystemServices& ASystem,
                                       const std::atomic<bool>* AStop) {
  TDatabaseCareResult Result;
  const auto Start = std::chrono::steady_clock::now();
  // The folder is joined as plain text, so it must end with its separator. The copy's name lacks
  // the prefix ParseFileName asks for, so List never takes it for a backup.
  const std::string CopyPath = ABackupFolder.empty() ? AFdbFilePath + ".check" : ABackupFolder + CheckCopyName;
  Result.Validation = CheckCopy(AFdbFilePath, CopyPath, ACheckProgram, ASystem, AStop);
  // A stopped run writes no log line and leaves ValidationMilliseconds at 0.
  if (AStop != nullptr && AStop->load()) return Result;
  Result.ValidationMilliseconds =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - Start).count();
  const std::string Took = "（用时 " + std::to_string(static_cast<long>(Result.ValidationMilliseconds)) + " 毫秒）";
  if (Result.Validation.Damaged) {
    TAutoBackup::Log(
        ABackupFolder, ANow,
        (Result.Validation.Crashed ? std::string("数据库检查程序读取文件时崩溃")
                                   : "数据库检查发现 " + std::to_string(Result.Validation.ErrorCount) + " 处错误") +
            Took + "：" + AFdbFilePath);
    for (const std::string& Line : Result.Validation.Lines) TAutoBackup::Log(ABackupFolder, ANow, "  " + Line);
    // When the file could not even be opened, the engine's message is in Problem and there are no
    // Lines.
    if (!Result.Validation.Problem.empty()) TAutoBackup::Log(ABackupFolder, ANow, "  " + Result.Validation.Problem);
    return Result;
  }
  // A check that did not run is no proof of damage, so the day's backup still follows.
  if (!Result.Validation.Ran)
    TAutoBackup::Log(ABackupFolder, ANow, "数据库检查没有运行：" + Result.Validation.Problem);
  else
    TAutoBackup::Log(ABackupFolder, ANow, "数据库检查没有发现错误" + Took);
  Result.DailyBackup = DailyBackup(AFdbFilePath, ABackupFolder, ANow, Result.BackupProblem);
  return Result;
}

std::string TDatabaseCare::DamagedFinding(const std::string& AFdbFilePath, const TValidationReport& AReport) {
  std::string Found;
  // A crash is tested first and wins over the error count. With neither, the file was reported
  // damaged without counted errors, as when the engine could not open it.
  if (AReport.Crashed)
    Found = "数据库文件检查时，检查程序读文件读到一半就出错退出了，这说明文件很可能已经损坏";
  else if (AReport.ErrorCount > 0)
    Found = "数据库文件检查发现了损坏（" + std::to_string(AReport.ErrorCount) + " 处错误）";
  else
    Found = "数据库文件已经损坏，不能再当作数据库读取";
  return Found + "，里面的回复可能已经读不全了：#13#10" + AFdbFilePath + "#13#10#13#10";
}

std::string TDatabaseCare::DamagedText(const std::string& AFdbFilePath, const TValidationReport& AReport,
                                       const std::string& ANewestBackup) {
  const std::string Text = DamagedFinding(AFdbFilePath, AReport);
  if (ANewestBackup.empty()) return Text + "没有找到可以恢复的备份。请尽快用“导出回复”保存还能读到的回复。";
  return Text + "要用最新的备份恢复吗？#13#10" + ANewestBackup + "#13#10#13#10损坏的文件会改名保存在原来的目录里。";
}
