#pragma once
#include <memory>

#include "core/platform/zSystemServices.h"

// Shell and system services over kernel32, user32, shell32, advapi32 and ole32.
class TSystemServices_Win32 : public TSystemServices {
 public:
  TSystemServices_Win32();
  ~TSystemServices_Win32() override;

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
  std::optional<std::string> ShortcutTarget(const std::string& ALinkPath) override;

  std::unique_ptr<TInstanceLock> TryLockSingleInstance(const std::string& AName) override;
  std::optional<std::uint64_t> FreeDiskSpace(const std::string& APath) override;
  std::string ComputerName() override;
  // The account's data protection (DPAPI): the token is the protected blob.
  std::optional<std::string> ProtectSecret(const std::string& AName, const std::string& ASecret) override;
  std::optional<std::string> RevealSecret(const std::string& AToken) override;

  // RegisterHotKey on a hidden message window of this thread; WM_HOTKEY
  // comes through whatever loop dispatches the thread's messages (Qt's).
  TShortcutRegistration RegisterGlobalShortcut(const TShortcutKey& AKey, std::function<void()> AOnPressed) override;
  void UnregisterGlobalShortcut() override;

 private:
  struct TShortcutWindow;
  std::unique_ptr<TShortcutWindow> FShortcut;
  // Depth of ProcessMessages: a shortcut pressed inside a send's message
  // pass waits until the send is over.
  int FPumpDepth = 0;
};

// Joins an argument vector into one Windows command line so that the C
// runtime's parser (CommandLineToArgvW rules) gives back exactly these
// arguments. Exposed for tests.
std::wstring BuildCommandLine(const std::wstring& AProgram, const std::vector<std::wstring>& AArguments);
