#include "gui/update/Unit_Update_UI.h"

#include "core/app/Unit_App.h"
#include "core/app/Unit_Copyright.h"
#include "core/app/zVarMan.h"
#include "core/settings/Unit_SettingField.h"
#include "gui/update/DlgDownloadUpdateZipFile_Unit.h"
#include "core/update/xFlashUpdateForMaster.h"
#include "core/util/xFile.h"

namespace {

bool Run(TUpdateAskMode AMode) {
  if (App == nullptr) return false;
  TSettingField* Setting = FindActiveSetting();
  TSettingPart_Update Defaults;
  const TSettingPart_Update& Update = Setting != nullptr ? *Setting->Update : Defaults;
  TUpdateEnv Env;
  Env.ProgramDir = App->ExePath;
  Env.ExeFileName = TxFile::PathToUtf8(TxFile::PathFromUtf8(App->ExeFilePath).filename());
  Env.PublicKeyHex = Update.PublicKey;
  Env.DownloadPackage = [](const std::string& AUrl, const std::string& ALocalPath) {
    return TDlgDownloadUpdateZipFile_UI::Show(AUrl, ALocalPath);
  };
  const std::string Server = TUpdateRules::ServerUrl(Update.ServerUrl, TCopyright().CompanyWebsiteNoSlash());
  return TxFlashUpdateForMaster::Update(Env, AMode, TUpdateRules::VersionFileUrl(Server),
                                        TUpdateRules::PackageUrl(Server), TCopyright::VersionFloat(),
                                        Update.ZipPassword);
}

}  // namespace

bool TUpdate_UI::Update_ByManualClick() { return Run(TUpdateAskMode::amManualClick); }

bool TUpdate_UI::Update_ByWebBrowser_Ask() { return Run(TUpdateAskMode::amWebAsk); }

bool TUpdate_UI::Update_ByWebBrowser_Force() { return Run(TUpdateAskMode::amWebForce); }
