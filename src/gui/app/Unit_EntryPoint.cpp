#include "app/Unit_EntryPoint.h"

#include <QApplication>

#include "app/MainForm_Unit.h"
#include "app/zVarMan.h"
#include "platform/zPlatform.h"
#include "platform/zSystemServices.h"
#include "update/xFlashUpdateForCommon.h"

namespace {
constexpr const char* InstanceName = "vtm_Quillet_exe";
}

int RunQuillet(const TEntryOptions& AOptions) {
  // The replacer arrives with the update; until then such a process ends.
  if (TxFlashUpdateForCommon::Is_MainExe(AOptions.StartUp.Location.ExeFilePath)) return 0;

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
