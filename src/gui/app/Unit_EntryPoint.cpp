#include "gui/app/Unit_EntryPoint.h"

#include <QApplication>

#include "core/app/zVarMan.h"
#include "core/platform/zPlatform.h"
#include "core/platform/zSystemServices.h"
#include "core/update/xFlashUpdateForCommon.h"
#include "core/update/xFlashUpdateForMain.h"
#include "gui/app/MainForm_Unit.h"
#include "gui/update/DlgReplaceMaster_Unit.h"

namespace {
constexpr const char* InstanceName = "vtm_Quillet_exe";
}

int RunQuillet(const TEntryOptions& AOptions) {
  // The replacer: the new version unpacked by an update. It takes no
  // single-instance lock; without a usable installed name it ends at once.
  const std::string& ExeFilePath = AOptions.StartUp.Location.ExeFilePath;
  if (TxFlashUpdateForCommon::Is_MainExe(ExeFilePath)) {
    const std::string MasterExeName = TxFlashUpdateForMain::GetMasterFileName(AOptions.Arguments);
    if (MasterExeName.empty()) return 0;
    return TxFlashUpdateForMain_UI::Show_DlgReplaceMaste(ExeFilePath, MasterExeName);
  }

  // A second start ends silently; the running one is left as it is.
  const std::unique_ptr<TInstanceLock> Lock = TPlatform::System().TryLockSingleInstance(InstanceName);
  if (Lock == nullptr) return 0;

  TVarMan VarMan;
  TMainForm MainForm(VarMan, AOptions.StartUp);
  MainForm.SplashMilliSeconds = AOptions.SplashMilliSeconds;
  if (MainForm.FormCreate() != TStartUpResult::srRunning) return 0;
  if (AOptions.OnRunning) AOptions.OnRunning(MainForm);
  return AOptions.RunEventLoop ? AOptions.RunEventLoop() : QApplication::exec();
}
