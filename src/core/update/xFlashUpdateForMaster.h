#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/update/Unit_UpdateRules.h"
#include "core/update/zDownload.h"

// How a package download ended.
enum class TPackageDownloadResult { pdOk, pdFailed, pdCancelled };

// Where the running program is and what the update run may use.
struct TUpdateEnv {
  // The installed program's folder, with its trailing separator.
  std::string ProgramDir;
  // The installed executable's bare file name.
  std::string ExeFileName;
  // The release keys a manifest may be signed with (TReleaseKey::Trusted).
  std::vector<std::string> TrustedKeys;
  // Where the highest accepted release version is kept: in the agent's
  // data, which no package may install over.
  std::string AcceptedVersionFile;
  // Fetches the package into the local path within the limits; the program
  // shows its download dialog here. Unset: a plain transfer without a
  // window.
  std::function<TPackageDownloadResult(const std::string& ARemoteZipUrl, const std::string& ALocalZipPath,
                                       const TDownload::TTimeouts& ALimits)>
      DownloadPackage;
  // The version file is small: a dead server must not hold up the start.
  TDownload::TTimeouts VersionFileTimeouts{.ConnectMs = 3000, .TotalMs = 6000, .StallSeconds = 0, .MaxBytes = 65536};
  // The package's cap (MaxBytes) is lowered to the size the version file
  // announces; a trickle cannot keep the transfer going for ever.
  TDownload::TTimeouts PackageTimeouts{.ConnectMs = 10000,
                                       .TotalMs = 30 * 60 * 1000,
                                       .StallSeconds = 30,
                                       .MaxBytes = static_cast<long long>(TUpdateRules::MaxPackageBytes)};
};

// What the version file said. How it ended, and the version when it was
// read.
enum class TVersionCheckOutcome { vcFound, vcLocalFileLocked, vcNoAnswer, vcInvalid };
struct TVersionCheck {
  TVersionCheckOutcome Outcome = TVersionCheckOutcome::vcNoAnswer;
  std::string VersionString;
  double Version = 0;
  // The package size it announced; 0 for none.
  std::uint64_t PackageBytes = 0;
};

// The update run of the installed program: version file, question, package,
// unpacking with the manifest's checks, the version's check and the start
// of the replacer. Message boxes go
// through the platform's user dialogs.
class TxFlashUpdateForMaster {
 public:
  // True when the replacer has been started and this process must end.
  static bool Update(const TUpdateEnv& AEnv, TUpdateAskMode AAskMode, const std::string& ARemoteTxtUrl,
                     const std::string& ARemoteZipUrl, double ACurrentVersion, const std::string& AZipPassword);
  // The version file fetched and read. Shows nothing and reads no global,
  // so that a worker thread can wait on the server; AStop is asked while
  // the transfer runs and ends it by answering true.
  static TVersionCheck FetchVersion(const TUpdateEnv& AEnv, const std::string& ARemoteTxtUrl,
                                    const std::function<bool()>& AStop = {});
  // The rest of the run once the version file is in: what is told, the
  // question, the package, unpacking and the replacer. True as Update.
  static bool UpdateWithVersion(const TUpdateEnv& AEnv, TUpdateAskMode AAskMode, const TVersionCheck& ACheck,
                                const std::string& ARemoteZipUrl, double ACurrentVersion,
                                const std::string& AZipPassword);

  static bool ReadVersion_FromRemoteUrl(const TUpdateEnv& AEnv, const std::string& ARemoteTxtUrl,
                                        std::string& ANewVersionString, double& ANewVersion, bool AShowErrorBox);
  static bool ReadVersion_FromRemoteUrl(const TUpdateEnv& AEnv, const std::string& ARemoteTxtUrl, double& ANewVersion,
                                        bool AShowErrorBox);
  // Fetches the package within AAnnouncedBytes (0: the overall cap); shows
  // the failure message itself.
  static bool DownloadUpdateZipFile(const TUpdateEnv& AEnv, const std::string& ARemoteZipUrl,
                                    const std::string& ALocalZipPath, std::uint64_t AAnnouncedBytes = 0);
  // Unpacks what the signed manifest lists; starts the replacer when the
  // manifest's version is newer than ACurrentVersion and not older than
  // the highest accepted before, which it then becomes.
  static bool UnzipFiles_RunMainExe(const TUpdateEnv& AEnv, const std::string& AZipFilePath,
                                    const std::string& AZipPassword, double ACurrentVersion);
  // Removes "_TempUpdate" with its content; true when it is gone.
  static bool DeleteUpdateDir(const TUpdateEnv& AEnv);

  static std::string UpdateDir(const TUpdateEnv& AEnv);
  static std::string LocalVersionFilePath(const TUpdateEnv& AEnv);
  static std::string LocalZipFilePath(const TUpdateEnv& AEnv);
};
