/*
 * Runs an update check from request to replacer start. Request gathers the settings, addresses and
 * keys on the GUI thread, then FWork fetches the version file on its own thread. The answer is
 * posted to VersionChecked, which carries out the rest back on the GUI thread. FRunning spans all
 * of it, so requests arriving meanwhile only change FAskMode.
 */
#include "gui/update/Unit_Update_UI.h"

#include "core/app/Unit_App.h"
#include "core/app/Unit_Copyright.h"
#include "core/app/zVarMan.h"
#include "core/settings/Unit_SettingField.h"
#include "core/update/xFlashUpdateForCommon.h"
#include "core/update/zReleaseKey.h"
#include "core/util/xFile.h"
#include "gui/update/DlgDownloadUpdateZipFile_Unit.h"

TUpdate_UI::TUpdate_UI(QObject* AOwner) : QObject(AOwner) {}

TUpdate_UI::~TUpdate_UI() { Stop(); }

void TUpdate_UI::Stop() {
  FWork.Stop();
  // With the answer dropped, VersionChecked does not run to clear the flag. Left set, it would
  // make later requests join a run that no longer exists.
  FRunning = false;
}

void TUpdate_UI::Request(TUpdateAskMode AMode) {
  if (FRunning) {
    // Merged into the current run instead of starting another. VersionChecked reads FAskMode only
    // once the answer is in, so a mode joined before that still counts.
    FAskMode = TUpdateRules::JoinRequest(FAskMode, AMode);
    return;
  }
  if (App == nullptr) return;
  // Everything the check needs is read here: the thread touches no global.
  TSettingField* Setting = FindActiveSetting();
  // Declared outside the choice below because Update is a reference and may refer to it for the
  // rest of the method.
  TSettingPart_Update Defaults;
  const TSettingPart_Update& Update = Setting != nullptr ? *Setting->Update : Defaults;
  FEnv = TUpdateEnv();
  FEnv.ProgramDir = App->ExePath;
  FEnv.ExeFileName = TxFile::PathToUtf8(TxFile::PathFromUtf8(App->ExeFilePath).filename());
  // The root of trust is built in; the settings may only add a key it
  // certified.
  FEnv.TrustedKeys = TReleaseKey::Trusted(TReleaseKey::BuiltIn(), Update.PublicKey, Update.PublicKeyCertificate);
  FEnv.AcceptedVersionFile = App->DataPath + TxFlashUpdateForCommon::AcceptedVersionFileName;
  FEnv.DownloadPackage = [](const std::string& AUrl, const std::string& ALocalPath,
                            const TDownload::TTimeouts& ALimits) {
    return TDlgDownloadUpdateZipFile_UI::Show(AUrl, ALocalPath, ALimits);
  };
  const std::string Server = TUpdateRules::ServerUrl(Update.ServerUrl, TCopyright().CompanyWebsiteNoSlash());
  FRemoteZipUrl = TUpdateRules::PackageUrl(Server);
  FZipPassword = Update.ZipPassword;
  FAskMode = AMode;
  FRunning = true;

  TUpdateEnv Env = FEnv;
  // This callback opens a dialog, which belongs on the GUI thread, so the thread's copy goes
  // without it. FEnv keeps it for VersionChecked.
  Env.DownloadPackage = nullptr;
  FWork.Start([this, Env = std::move(Env), TxtUrl = TUpdateRules::VersionFileUrl(Server)] {
    const TVersionCheck Check =
        TxFlashUpdateForMaster::FetchVersion(Env, TxtUrl, [this] { return FWork.StopRequested(); });
    FWork.Post([this, Check] { VersionChecked(Check); });
  });
}

void TUpdate_UI::VersionChecked(const TVersionCheck& ACheck) {
  FWork.Join();
  const bool Replacing = TxFlashUpdateForMaster::UpdateWithVersion(FEnv, FAskMode, ACheck, FRemoteZipUrl,
                                                                   TCopyright::VersionFloat(), FZipPassword);
  // Cleared only after UpdateWithVersion returns, so a request made while its dialogs are open
  // joins this run. The handler below already finds the run ended.
  FRunning = false;
  if (Replacing && OnReplacerStarted) OnReplacerStarted();
}
