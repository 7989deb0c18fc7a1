/*
 * Takes an installed program from a version check to a started replacer. FetchVersion turns the
 * server's text into a TVersionCheck without any message; UpdateWithVersion then asks the user,
 * empties the update folder, downloads the package into it and hands it to UnzipFiles_RunMainExe.
 * There the version in the unpacked manifest is compared again, since the version file only
 * announces one. No state is held between calls except on disk: the update folder and the
 * accepted-version record. A failed step removes what it fetched, while success leaves the
 * unpacked folder for the replacer.
 */
#include "core/update/xFlashUpdateForMaster.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "core/platform/zPlatform.h"
#include "core/platform/zSystemServices.h"
#include "core/platform/zUserDialogs.h"
#include "core/update/xFlashUpdateForCommon.h"
#include "core/update/zReleaseKey.h"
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
  // What counts is that the file is gone, not that it was deleted here: a missing file is a
  // success, and a state that cannot be read is a failure.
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
  // Joined as plain text, so ProgramDir must end with its separator.
  return AEnv.ProgramDir + TxFlashUpdateForCommon::UpdateDirName;
}

std::string TxFlashUpdateForMaster::LocalVersionFilePath(const TUpdateEnv& AEnv) {
  return TxFile::PathToUtf8(TxFile::PathFromUtf8(AEnv.ProgramDir) / "temp" / "_temp_update.txt");
}

std::string TxFlashUpdateForMaster::LocalZipFilePath(const TUpdateEnv& AEnv) {
  return TxFile::PathToUtf8(TxFile::PathFromUtf8(UpdateDir(AEnv)) / "update.zip");
}

TVersionCheck TxFlashUpdateForMaster::FetchVersion(const TUpdateEnv& AEnv, const std::string& ARemoteTxtUrl,
                                                   const std::function<bool()>& AStop) {
  TVersionCheck Check;
  const std::string Url = TxStr::Trim(ARemoteTxtUrl);
  const std::string Local = LocalVersionFilePath(AEnv);
  // An old copy must go first, so that its content can never be taken for the server's present
  // answer.
  if (!RemoveFile(Local)) {
    Check.Outcome = TVersionCheckOutcome::vcLocalFileLocked;
    return Check;
  }
  TDownload Download;
  Download.Timeouts = AEnv.VersionFileTimeouts;
  // The sense is turned round: AStop answers true to stop, the callback answers false to stop.
  // Holding AStop by reference is enough, because the transfer ends inside this function.
  if (AStop) Download.OnDownloading = [&AStop](std::uint64_t, std::uint64_t) { return !AStop(); };
  if (!Download.Download(TxUrl::AppendRandom(Url), Local)) {
    RemoveFile(Local);
    Check.Outcome = TVersionCheckOutcome::vcNoAnswer;
    return Check;
  }
  const std::string Text = ReadText(Local);
  // The text is in memory by now, so the file goes before parsing and an invalid answer leaves
  // none behind.
  RemoveFile(Local);
  if (!TUpdateRules::ReadVersionFile(Text, Check.VersionString)) {
    Check.Outcome = TVersionCheckOutcome::vcInvalid;
    return Check;
  }
  Check.Outcome = TVersionCheckOutcome::vcFound;
  Check.Version = VersionStrToFloat(Check.VersionString);
  Check.PackageBytes = TUpdateRules::ReadPackageSize(Text);
  return Check;
}

namespace {

void TellFailedCheck(const TUpdateEnv& AEnv, TVersionCheckOutcome AOutcome) {
  switch (AOutcome) {
    case TVersionCheckOutcome::vcFound: return;
    case TVersionCheckOutcome::vcLocalFileLocked: {
      const fs::path Local = TxFile::PathFromUtf8(TxFlashUpdateForMaster::LocalVersionFilePath(AEnv));
      Box(TUpdateRules::Format(UpdateText::LocalFileLocked, TxFile::PathToUtf8(Local.filename())),
          UpdateText::FailedCaption, MsgBoxFlag::IconStop);
      return;
    }
    case TVersionCheckOutcome::vcNoAnswer:
      Box(UpdateText::VersionDownloadFailed, UpdateText::FailedCaption, MsgBoxFlag::IconStop);
      return;
    case TVersionCheckOutcome::vcInvalid:
      Box(UpdateText::VersionFileInvalid, UpdateText::FailedCaption, MsgBoxFlag::IconWarning);
      return;
  }
}

}  // namespace

bool TxFlashUpdateForMaster::ReadVersion_FromRemoteUrl(const TUpdateEnv& AEnv, const std::string& ARemoteTxtUrl,
                                                       std::string& ANewVersionString, double& ANewVersion,
                                                       bool AShowErrorBox) {
  // Both output values are set only on success; after a failed check the caller's old values
  // stand.
  const TVersionCheck Check = FetchVersion(AEnv, ARemoteTxtUrl);
  if (Check.Outcome != TVersionCheckOutcome::vcFound) {
    if (AShowErrorBox) TellFailedCheck(AEnv, Check.Outcome);
    return false;
  }
  ANewVersionString = Check.VersionString;
  ANewVersion = Check.Version;
  return true;
}

bool TxFlashUpdateForMaster::ReadVersion_FromRemoteUrl(const TUpdateEnv& AEnv, const std::string& ARemoteTxtUrl,
                                                       double& ANewVersion, bool AShowErrorBox) {
  std::string Ignored;
  return ReadVersion_FromRemoteUrl(AEnv, ARemoteTxtUrl, Ignored, ANewVersion, AShowErrorBox);
}

bool TxFlashUpdateForMaster::DownloadUpdateZipFile(const TUpdateEnv& AEnv, const std::string& ARemoteZipUrl,
                                                   const std::string& ALocalZipPath, std::uint64_t AAnnouncedBytes) {
  TDownload::TTimeouts Limits = AEnv.PackageTimeouts;
  const auto Cap = static_cast<long long>(TUpdateRules::PackageCap(AAnnouncedBytes));
  // The smaller limit wins, and a MaxBytes of 0 or less counts as not set. With the default limit,
  // an announced 1000000 lowers it to 1000000, while a configured 500000 would stay.
  if (Limits.MaxBytes <= 0 || Cap < Limits.MaxBytes) Limits.MaxBytes = Cap;
  TPackageDownloadResult Result = TPackageDownloadResult::pdFailed;
  if (AEnv.DownloadPackage) {
    Result = AEnv.DownloadPackage(ARemoteZipUrl, ALocalZipPath, Limits);
  } else {
    TDownload Download;
    Download.Timeouts = Limits;
    if (Download.Download(TxUrl::AppendRandom(TxStr::Trim(ARemoteZipUrl)), ALocalZipPath))
      Result = TPackageDownloadResult::pdOk;
  }
  // A partial file is removed after a failure and after a cancel alike, but only the failure is
  // told: whoever cancelled knows already.
  if (Result != TPackageDownloadResult::pdOk) RemoveFile(ALocalZipPath);
  if (Result == TPackageDownloadResult::pdFailed) Box(UpdateText::PackageDownloadFailed, "", MsgBoxFlag::IconStop);
  return Result == TPackageDownloadResult::pdOk;
}

bool TxFlashUpdateForMaster::UnzipFiles_RunMainExe(const TUpdateEnv& AEnv, const std::string& AZipFilePath,
                                                   const std::string& AZipPassword, double ACurrentVersion) {
  const std::string Dir = UpdateDir(AEnv);
  TUpdateManifest Manifest;
  std::string Error;
  bool Ready = TUpdateZip::UnpackPackage(AZipFilePath, AZipPassword, AEnv.TrustedKeys, Dir, Manifest, Error);
  // The archive is no longer needed whether unpacking worked or not.
  RemoveFile(AZipFilePath);
  if (Ready) {
    // A genuine older release, announced as newer, is still an older one;
    // so is one older than a release accepted before.
    const double Version = VersionStrToFloat(Manifest.Version);
    const std::string Accepted = TReleaseKey::ReadAcceptedVersion(AEnv.AcceptedVersionFile);
    // The two tests differ on equality. With 2.0 installed and 3.0 accepted, a 3.0 package passes,
    // so a release whose replacement did not complete can be tried again; 2.5 is refused although
    // it is newer than the installed one, and 2.0 is refused as not newer.
    if (!TUpdateRules::IsNewer(Version, ACurrentVersion) || Version < VersionStrToFloat(Accepted)) {
      Box(TUpdateRules::Format(UpdateText::PackageNotNewer, Manifest.Version), UpdateText::FailedCaption,
          MsgBoxFlag::IconWarning);
      // Returns here with its own message, so the general one at the end is not shown as well.
      DeleteUpdateDir(AEnv);
      return false;
    }
    // Recorded before the replacer runs: without the record there is no
    // protection against this release's predecessors.
    if (VersionStrToFloat(Accepted) < Version)
      Ready = TReleaseKey::WriteAcceptedVersion(AEnv.AcceptedVersionFile, Manifest.Version);
  }
  const std::string MainExe = TxFile::PathToUtf8(TxFile::PathFromUtf8(Dir) / TxFlashUpdateForCommon::MainExeName());
  // The replacer gets only the installed program's bare name.
  if (Ready) Ready = TPlatform::System().StartProgram(MainExe, {"MasterExeName=" + AEnv.ExeFileName});
  // The folder must stay now, because the replacer runs from it and takes the new files out of it.
  if (Ready) return true;
  // Reached when unpacking, writing the record or starting the replacer failed. A record already
  // written stays, which does not block a retry with the same version.
  Box(UpdateText::PackageIncomplete, UpdateText::FailedCaption, MsgBoxFlag::IconWarning);
  DeleteUpdateDir(AEnv);
  return false;
}

bool TxFlashUpdateForMaster::DeleteUpdateDir(const TUpdateEnv& AEnv) {
  const fs::path Dir = TxFile::PathFromUtf8(UpdateDir(AEnv));
  std::error_code Error;
  fs::remove_all(Dir, Error);
  // A folder that never existed also counts as removed, so a first update passes.
  return !fs::exists(Dir, Error) && !Error;
}

bool TxFlashUpdateForMaster::Update(const TUpdateEnv& AEnv, TUpdateAskMode AAskMode, const std::string& ARemoteTxtUrl,
                                    const std::string& ARemoteZipUrl, double ACurrentVersion,
                                    const std::string& AZipPassword) {
  // The fetch runs on the calling thread and holds it until the transfer ends; a caller that must
  // not wait runs FetchVersion elsewhere and passes its result to UpdateWithVersion.
  return UpdateWithVersion(AEnv, AAskMode, FetchVersion(AEnv, ARemoteTxtUrl), ARemoteZipUrl, ACurrentVersion,
                           AZipPassword);
}

bool TxFlashUpdateForMaster::UpdateWithVersion(const TUpdateEnv& AEnv, TUpdateAskMode AAskMode,
                                               const TVersionCheck& ACheck, const std::string& ARemoteZipUrl,
                                               double ACurrentVersion, const std::string& AZipPassword) {
  // Only a manual click is told of a failed check or an up-to-date program; both web modes end
  // silently in those cases.
  const bool Manual = AAskMode == TUpdateAskMode::amManualClick;
  if (ACheck.Outcome != TVersionCheckOutcome::vcFound) {
    if (Manual) TellFailedCheck(AEnv, ACheck.Outcome);
    return false;
  }
  const std::string& NewVersionString = ACheck.VersionString;
  if (!TUpdateRules::IsNewer(ACheck.Version, ACurrentVersion)) {
    if (Manual) Box(UpdateText::UpToDateText, UpdateText::UpToDateCaption, MsgBoxFlag::IconInformation);
    return false;
  }
  const std::string Text = TUpdateRules::Format(UpdateText::NewVersionText, NewVersionString);
  const std::string Caption = TUpdateRules::Format(UpdateText::NewVersionCaption, NewVersionString);
  // A forced update only informs, and the box's result is not looked at. In the other modes
  // anything but Yes, closing the box included, ends the run before a file is touched.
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
  // The archive lies inside the folder emptied above, so the download must come after that step or
  // it would be deleted with the leftovers.
  const std::string LocalZip = LocalZipFilePath(AEnv);
  bool Result = false;
  if (DownloadUpdateZipFile(AEnv, ARemoteZipUrl, LocalZip, ACheck.PackageBytes))
    Result = UnzipFiles_RunMainExe(AEnv, LocalZip, AZipPassword, ACurrentVersion);
  // Usually gone already, since both steps remove it themselves; a second removal does no harm.
  RemoveFile(LocalZip);
  return Result;
}
