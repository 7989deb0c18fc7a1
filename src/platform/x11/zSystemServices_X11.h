#pragma once
#include <functional>
#include <string>
#include <vector>

#include "core/platform/zSystemServices.h"

namespace x11 {
class TX11Connection;
}

// Shell and system services of a Linux desktop: XDG folders and desktop
// entries, a lock file in the runtime folder, D-Bus and xdg-open for the
// file manager and the browser. Programs are started with an argument
// vector, never through a shell.
class TSystemServices_X11 : public TSystemServices {
 public:
  // Without a connection (tests of the file and process services) pauses
  // serve nothing and the work area is empty.
  explicit TSystemServices_X11(x11::TX11Connection* AConnection);

  // Runs beside our own event serving during pauses and message passes.
  void SetExtraMessageProcessing(std::function<void()> AProcessing) { FExtra = std::move(AProcessing); }

  void Sleep(int AMilliseconds) override;
  void ProcessMessages() override;
  TRect WorkArea() override;

  bool OpenAddress(const std::string& AUrl) override;
  bool ShowFileInFolder(const std::string& AFilePath) override;
  bool OpenFolder(const std::string& AFolderPath) override;
  bool StartProgram(const std::string& AFilePath, const std::vector<std::string>& AArguments) override;
  TProgramRun RunProgram(const std::string& AFilePath, const std::vector<std::string>& AArguments,
                         int ATimeoutMilliseconds, const std::atomic<bool>* AStop = nullptr) override;

  std::string DesktopFolder() override;
  bool CreateShortcut(const std::string& ALinkFilePath, const std::string& ATargetPath,
                      const std::string& AWorkingFolder) override;

  std::optional<std::string> ReadAutostartEntry(const std::string& AValueName) override;
  bool WriteAutostartEntry(const std::string& AValueName, const std::string& ACommand) override;
  bool DeleteAutostartEntry(const std::string& AValueName) override;

  std::unique_ptr<TInstanceLock> TryLockSingleInstance(const std::string& AName) override;
  std::optional<std::uint64_t> FreeDiskSpace(const std::string& APath) override;
  std::string ComputerName() override;
  // In the desktop's keyring when one runs on the session bus.
  std::optional<std::string> ProtectSecret(const std::string& AName, const std::string& ASecret) override;
  std::optional<std::string> RevealSecret(const std::string& AToken) override;

  // A passive grab of the key on the root window, once for every state of
  // the lock modifiers (Caps Lock, Num Lock) so that they do not disable it.
  TShortcutRegistration RegisterGlobalShortcut(const TShortcutKey& AKey, std::function<void()> AOnPressed) override;
  void UnregisterGlobalShortcut() override;
  // Runs the shortcut's handler when it was pressed since the last call.
  // Called from the program's event loop only: a press during a send's
  // pause waits until the send is over.
  void RunPendingShortcut();

 private:
  x11::TX11Connection* FConnection;
  std::function<void()> FExtra;
  unsigned FGrabKeycode = 0;  // 0: nothing grabbed
  unsigned FGrabModifiers = 0;
  unsigned FLockModifiers = 0;
  bool FShortcutPending = false;
  std::function<void()> FOnShortcut;
};

// Desktop Entry helpers, free of the X server so that they are tested alone.
namespace xdg {
// The Exec value for an argument vector: every argument quoted and escaped
// as the Desktop Entry format requires, then escaped as a string value.
std::string ExecLine(const std::vector<std::string>& AArguments);
// The argument vector of an Exec value (field codes dropped).
std::vector<std::string> ParseExecLine(const std::string& AValue);
// Splits a Windows-style command line ("C:\a b\c.exe" /x): double quotes
// group, nothing else is special.
std::vector<std::string> SplitCommandLine(const std::string& ACommand);
// The value of AKey in the [Desktop Entry] group, unescaped; nullopt when
// it is missing.
std::optional<std::string> EntryValue(const std::string& AFileText, const std::string& AKey);
// A file:// address of an absolute path, percent-encoded.
std::string FileUri(const std::string& APath);
}  // namespace xdg
