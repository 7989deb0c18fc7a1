#include "core/db/zDataFile.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "core/db/zOwnConnection.h"
#include "core/db/zResSQL_FireDAC.h"
#include "core/db/zSqlScript.h"
#include "core/util/xFile.h"
#include "core/util/xRes.h"

namespace fs = std::filesystem;

namespace {

void RemoveQuietly(const fs::path& APath) {
  std::error_code Ignored;
  fs::remove(APath, Ignored);
}

// Builds the new database at ATempPath; false at the first failing statement.
bool CreateFromScript(const std::string& ATempPath) {
  TOwnConnection Own(ATempPath);
  try {
    Own.Connection().CreateDatabase();
  } catch (const std::exception&) {
    return false;
  }
  bool Complete = true;
  for (const std::string& Piece : SplitScript(RemoveScriptComments(TxRes::ReadText("knowledge_new.sql")), "---")) {
    if (!TAnyDB_Firedac::ExecSqlOnConnection(Own.Connection(), StatementForEngine(Piece))) {
      Complete = false;
      break;
    }
  }
  return Complete;
}

// A copy taken while the engine holds the file in backup mode still carries
// that mode in its header and would look for a side file of its own. The
// engine's own fix-up of such a copy clears the two backup-state bits of the
// header flags; this does the same, after checking that the header is one
// of the format it knows (page size at 16, ODS 11 or 12 at 18, flags at 42).
bool ClearBackupState(const fs::path& ACopy) {
  std::fstream File(ACopy, std::ios::in | std::ios::out | std::ios::binary);
  unsigned char Header[44] = {};
  if (!File.read(reinterpret_cast<char*>(Header), sizeof Header)) return false;
  const unsigned PageSize = Header[16] | (Header[17] << 8);
  const unsigned OdsMajor = (Header[18] | (Header[19] << 8)) & 0x7FFFu;
  if (PageSize < 1024 || PageSize > 32768 || (PageSize & (PageSize - 1)) != 0) return false;
  if (OdsMajor != 11 && OdsMajor != 12) return false;
  constexpr unsigned char BackupStateBits = 0x0C;  // high byte of 0x0C00
  Header[43] = static_cast<unsigned char>(Header[43] & ~BackupStateBits);
  File.seekp(43);
  File.write(reinterpret_cast<const char*>(&Header[43]), 1);
  return static_cast<bool>(File.flush());
}

}  // namespace

TDataFile::TProvisionResult TDataFile::Provision(const std::string& AFdbFilePath) {
  const fs::path Target = TxFile::PathFromUtf8(AFdbFilePath);
  std::error_code Error;
  const fs::file_status Status = fs::status(Target, Error);
  if (fs::exists(Status)) return TProvisionResult::prExists;
  // Only a file that is surely missing is created: an unreadable folder must
  // never lead to a new, empty database over the agent's replies.
  if (Error && Error != std::errc::no_such_file_or_directory) return TProvisionResult::prCheckFailed;
  const fs::path Folder = Target.parent_path();
  if (!Folder.empty()) fs::create_directories(Folder, Error);
  const fs::path Temp = Folder / TempFileName;
  RemoveQuietly(Temp);  // left over from an interrupted start
  const bool Created = CreateFromScript(TxFile::PathToUtf8(Temp));
  // A link refuses to replace a file that appeared meanwhile; a rename would not.
  Error.clear();
  if (Created) fs::create_hard_link(Temp, Target, Error);
  RemoveQuietly(Temp);
  if (!Created || Error) return TProvisionResult::prCreateFailed;
  return TProvisionResult::prCreated;
}

bool TDataFile::ProvisionIfMissing(const std::string& AFdbFilePath) {
  const TProvisionResult Result = Provision(AFdbFilePath);
  return Result == TProvisionResult::prExists || Result == TProvisionResult::prCreated;
}

std::string TDataFile::DefaultQuickPhrasesText() {
  std::string Text;
  for (const char* Line : {"你好", "",     "在",     "在的", "",   "是",   "是的", "",     "好", "好的", "好了",
                           "",     "可以", "可以的", "",     "没", "没有", "",     "不能", "",   "谢谢", "谢谢你"})
    Text += std::string(Line) + "\r\n";
  return Text;
}

void TDataFile::Try_AlterDatabaseStructure_001(TAnyDB_Firedac& ADB) {
  TFbConnection* Connection = ADB.Connection();
  if (Connection == nullptr) return;
  if (TAnyDB_Firedac::FieldExists(*Connection, "t_Sys", "QuickPhrasesText")) return;
  TResSQL_FireDAC(*Connection, TxRes::ReadText("SQL_001_Struct"), "---").DoAlterStruct();
  ADB.AddInParam_Memo("QuickPhrasesText", DefaultQuickPhrasesText());
  ADB.DoUpdate("t_Sys", "SysID", TAnyVariant(1));
}

bool TDataFile::BackupTo(TAnyDB_Firedac& ADB, const std::string& AFdbFilePath, const std::string& ATargetPath) {
  TFbConnection* Connection = ADB.Connection();
  const fs::path Target = TxFile::PathFromUtf8(ATargetPath);
  std::error_code Error;
  if (!Target.parent_path().empty()) fs::create_directories(Target.parent_path(), Error);
  if (Error) return false;
  // The copy is made beside the target and moved over it only when whole, so
  // a failed backup never destroys an earlier one of the same name.
  fs::path Part = Target;
  Part += ".part";
  // A closed database can be copied as it is; an open one is frozen first.
  const bool Open = Connection != nullptr && Connection->Connected();
  const bool Frozen = Open && TAnyDB_Firedac::ExecSqlOnConnection(*Connection, "ALTER DATABASE BEGIN BACKUP");
  if (Open && !Frozen) return false;
  fs::copy_file(TxFile::PathFromUtf8(AFdbFilePath), Part, fs::copy_options::overwrite_existing, Error);
  if (Frozen) TAnyDB_Firedac::ExecSqlOnConnection(*Connection, "ALTER DATABASE END BACKUP");
  // A copy that cannot be opened on its own is no backup.
  if (!Error && Frozen && !ClearBackupState(Part)) Error = std::make_error_code(std::errc::io_error);
  if (!Error) fs::rename(Part, Target, Error);
  if (Error) RemoveQuietly(Part);
  return !Error;
}

std::string TDataFile::ProposeBackupFilePath(const std::tm& ALocalTime, bool AHasDriveD,
                                             const std::string& ADocumentsFolder) {
  char Stamp[32];
  std::snprintf(Stamp, sizeof Stamp, "%04d%02d%02d-%02d%02d%02d", ALocalTime.tm_year + 1900, ALocalTime.tm_mon + 1,
                ALocalTime.tm_mday, ALocalTime.tm_hour, ALocalTime.tm_min, ALocalTime.tm_sec);
  const std::string Name = std::string("备份_") + Stamp + ".fdb";
  return (AHasDriveD ? std::string("D:\\") : ADocumentsFolder) + Name;
}

std::string TDataFile::RestoreInstructionsText() {
  return "数据文件恢复步骤如下：\r\n\r\n"
         "1、关闭Vantorm客服聊天助手\r\n\r\n"
         "2、删除软件目录下的knowledge.fdb文件\r\n\r\n"
         "3、将备份文件改名为knowledge.fdb，复制回软件目录\r\n";
}

TDataFile::TLocateTarget TDataFile::LocateTarget(const std::string& ADatabaseFilePath) {
  if (TxFile::FileExists(ADatabaseFilePath)) return {ADatabaseFilePath, true};
  return {TxFile::PathToUtf8(TxFile::PathFromUtf8(ADatabaseFilePath).parent_path()), false};
}
