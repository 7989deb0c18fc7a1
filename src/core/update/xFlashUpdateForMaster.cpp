#include "core/update/xFlashUpdateForMaster.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "core/platform/zPlatform.h"
#include "core/platform/zSystemServices.h"
#include "core/platform/zUserDialogs.h"
#include "core/update/xFlashUpdateForCommon.h"
#include "core/update/zPackageSignature.h"
#include "core/update/zUpdateZip.h"
#include "core/util/xFile.h"
#include "core/util/xStr.h"
#include "core/util/xUrl.h"
#include "core/util/xVersion.h"

namespace fs = std::filesystem;

namespace {

bool RemoveFile(const std::string& APath) {
  std::error_code Error;
  fs::remove(TxFile::PathFromUtf8(APath), Error);
  return !fs::exists(TxFile::PathFromUtf8(APath), Error) && !Error;
}

std::string ReadText(const std::string& APath) {
  std::ifstream In(TxFile::PathFromUtf8(APath), std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(In)), std::istreambuf_iterator<char>());
}

int Box(const std::string& AText, const std::string& ACaption, std::uint32_t AFlags) {
  return TPlatform::Dialogs().MessageBox(0, AText, ACaption, AFlags);
}

}  // namespace

std::string TxFlashUpdateForMaster::UpdateDir(const TUpdateEnv& AEnv) {
  return AEnv.ProgramDir + TxFlashUpdateForCommon::UpdateDirName;
}

std::string TxFlashUpdateForMaster::LocalVersionFilePath(const TUpdateEnv& AEnv) {
  return TxFile::PathToUtf8(TxFile::PathFromUtf8(AEnv.ProgramDir) / "temp" / "_temp_update.txt");
}

std::string TxFlashUpdateForMaster::LocalZipFilePath(const TUpdateEnv& AEnv) {
  return TxFile::PathToUtf8(TxFile::PathFromUtf8(UpdateDir(AEnv)) / "update.zip");
}

bool TxFlashUpdateForMaster::ReadVersion_FromRemoteUrl(const TUpdateEnv& AEnv, const std::string& ARemoteTxtUrl,
                                                       std::string& ANewVersionString, double& ANewVersion,
                                                       bool AShowErrorBox) {
  const std::string Url = TxStr::Trim(ARemoteTxtUrl);
  const std::string Local = LocalVersionFilePath(AEnv);
  if (!RemoveFile(Local)) {
    if (AShowErrorBox)
      Box(TUpdateRules::Format(UpdateText::LocalFileLocked, TxFile::PathToUtf8(TxFile::PathFromUtf8(Local).filename())),
          UpdateText::FailedCaption, MsgBoxFlag::IconStop);
    return false;
  }
  TDownload Download;
  Download.Timeouts = AEnv.VersionFileTimeouts;
  if (!Download.Download(TxUrl::AppendRandom(Url), Local)) {
    if (AShowErrorBox) Box(UpdateText::VersionDownloadFailed, UpdateText::FailedCaption, MsgBoxFlag::IconStop);
    RemoveFile(Local);
    return false;
  }
  const std::string Text = ReadText(Local);
  RemoveFile(Local);
  std::string Version;
  if (!TUpdateRules::ReadVersionFile(Text, Version)) {
    if (AShowErrorBox) Box(UpdateText::VersionFileInvalid, UpdateText::FailedCaption, MsgBoxFlag::IconWarning);
    return false;
  }
  ANewVersionString = Version;
  ANewVersion = VersionStrToFloat(Version);
  return true;
}

bool TxFlashUpdateForMaster::ReadVersion_FromRemoteUrl(const TUpdateEnv& AEnv, const std::string& ARemoteTxtUrl,
                                                       double& ANewVersion, bool AShowErrorBox) {
  std::string Ignored;
  return ReadVersion_FromRemoteUrl(AEnv, ARemoteTxtUrl, Ignored, ANewVersion, AShowErrorBox);
}

bool TxFlashUpdateForMaster::DownloadUpdateZipFile(const TUpdateEnv& AEnv, const std::string& ARemoteZipUrl,
                                                   const std::string& ALocalZipPath) {
  TPackageDownloadResult Result = TPackageDownloadResult::pdFailed;
  if (AEnv.DownloadPackage) {
    Result = AEnv.DownloadPackage(ARemoteZipUrl, ALocalZipPath);
  } else {
    TDownload Download;
    Download.Timeouts = AEnv.PackageTimeouts;
    if (Download.Download(TxUrl::AppendRandom(TxStr::Trim(ARemoteZipUrl)), ALocalZipPath))
      Result = TPackageDownloadResult::pdOk;
  }
  if (Result != TPackageDownloadResult::pdOk) RemoveFile(ALocalZipPath);
  if (Result == TPackageDownloadResult::pdFailed) Box(UpdateText::PackageDownloadFailed, "", MsgBoxFlag::IconStop);
  return Result == TPackageDownloadResult::pdOk;
}

bool TxFlashUpdateForMaster::UnzipFiles_RunMainExe(const TUpdateEnv& AEnv, const std::string& AZipFilePath,
                                                   const std::string& AZipPassword) {
  const std::string Dir = UpdateDir(AEnv);
  const std::string MainExe = TxFile::PathToUtf8(TxFile::PathFromUtf8(Dir) / TxFlashUpdateForCommon::MainExeName());
  std::string Error;
  bool Ready = TUpdateZip::UnzipAll(AZipFilePath, AZipPassword, Dir, Error);
  RemoveFile(AZipFilePath);
  if (Ready) {
    std::error_code Ignored;
    std::string BadFile;
    Ready = fs::is_regular_file(TxFile::PathFromUtf8(MainExe), Ignored) &&
            TPackageSignature::VerifyFolder(Dir, AEnv.PublicKeyHex, BadFile);
  }
  // The replacer gets only the installed program's bare name.
  if (Ready) Ready = TPlatform::System().StartProgram(MainExe, {"MasterExeName=" + AEnv.ExeFileName});
  if (Ready) return true;
  Box(UpdateText::PackageIncomplete, UpdateText::FailedCaption, MsgBoxFlag::IconWarning);
  DeleteUpdateDir(AEnv);
  return false;
}

bool TxFlashUpdateForMaster::DeleteUpdateDir(const TUpdateEnv& AEnv) {
  const fs::path Dir = TxFile::PathFromUtf8(UpdateDir(AEnv));
  std::error_code Error;
  fs::remove_all(Dir, Error);
  return !fs::exists(Dir, Error) && !Error;
}

bool TxFlashUpdateForMaster::Update(const TUpdateEnv& AEnv, TUpdateAskMode AAskMode, const std::string& ARemoteTxtUrl,
                                    const std::string& ARemoteZipUrl, double ACurrentVersion,
                                    const std::string& AZipPassword) {
  const bool Manual = AAskMode == TUpdateAskMode::amManualClick;
  std::string NewVersionString;
  double NewVersion = 0;
  if (!ReadVersion_FromRemoteUrl(AEnv, ARemoteTxtUrl, NewVersionString, NewVersion, Manual)) return false;
  if (!TUpdateRules::IsNewer(NewVersion, ACurrentVersion)) {
    if (Manual) Box(UpdateText::UpToDateText, UpdateText::UpToDateCaption, MsgBoxFlag::IconInformation);
    return false;
  }
  const std::string Text = TUpdateRules::Format(UpdateText::NewVersionText, NewVersionString);
  const std::string Caption = TUpdateRules::Format(UpdateText::NewVersionCaption, NewVersionString);
  if (AAskMode == TUpdateAskMode::amWebForce) {
    Box(Text, Caption, MsgBoxFlag::IconInformation);
  } else if (Box(Text, Caption, MsgBoxFlag::YesNo | MsgBoxFlag::IconQuestion) != MsgBoxResult::Yes) {
    return false;
  }
  // Leftovers of an earlier package would otherwise be installed with this
  // one: the folder starts empty.
  if (!DeleteUpdateDir(AEnv)) {
    Box(UpdateText::PackageIncomplete, UpdateText::FailedCaption, MsgBoxFlag::IconWarning);
    return false;
  }
  const std::string LocalZip = LocalZipFilePath(AEnv);
  bool Result = false;
  if (DownloadUpdateZipFile(AEnv, ARemoteZipUrl, LocalZip))
    Result = UnzipFiles_RunMainExe(AEnv, LocalZip, AZipPassword);
  RemoveFile(LocalZip);
  return Result;
}
