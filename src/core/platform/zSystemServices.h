#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/platform/zGeometry.h"
#include "core/platform/zGlobalShortcut.h"

// Held for the life of the process: while it exists no second instance starts.
class TInstanceLock {
 public:
  virtual ~TInstanceLock() = default;
};

// How a program run to its end went.
enum class TProgramEnd {
  peNotStarted,
  peExited,
  // Ended by a fault of its own (a bad memory access, an abort).
  peCrashed,
  // Ended from outside (killed by someone else).
  peStopped,
  // Still running at the time limit: killed.
  peTimedOut,
};
struct TProgramRun {
  TProgramEnd End = TProgramEnd::peNotStarted;
  int ExitCode = 0;
  // What it wrote to its standard output.
  std::string Output;
};

// Shell and system services. Paths and texts are UTF-8.
class TSystemServices {
 public:
  virtual ~TSystemServices() = default;

  virtual void Sleep(int AMilliseconds) = 0;
  // One pass over the thread's pending messages, until the queue is empty.
  virtual void ProcessMessages() = 0;
  virtual TRect WorkArea() = 0;

  virtual bool OpenAddress(const std::string& AUrl) = 0;
  virtual bool ShowFileInFolder(const std::string& AFilePath) = 0;
  virtual bool OpenFolder(const std::string& AFolderPath) = 0;
  virtual bool StartProgram(const std::string& AFilePath, const std::vector<std::string>& AArguments) = 0;
  // Runs AFilePath with AArguments (no shell in between), waits for its end
  // and gathers its standard output; at ATimeoutMilliseconds, or once
  // *AStop is set, it is killed (peTimedOut, peStopped). Safe on any
  // thread; it waits, so never on the GUI thread.
  virtual TProgramRun RunProgram(const std::string& AFilePath, const std::vector<std::string>& AArguments,
                                 int ATimeoutMilliseconds, const std::atomic<bool>* AStop = nullptr) = 0;

  // With its trailing separator.
  virtual std::string DesktopFolder() = 0;
  // A shortcut file ALinkFilePath to ATargetPath, working in AWorkingFolder;
  // the link's folder is created when missing.
  virtual bool CreateShortcut(const std::string& ALinkFilePath, const std::string& ATargetPath,
                              const std::string& AWorkingFolder) = 0;

  // The per-user autostart list: one command line per value name.
  virtual std::optional<std::string> ReadAutostartEntry(const std::string& AValueName) = 0;
  virtual bool WriteAutostartEntry(const std::string& AValueName, const std::string& ACommand) = 0;
  virtual bool DeleteAutostartEntry(const std::string& AValueName) = 0;

  // The file a shortcut (".lnk") points to; nullopt when it cannot be read
  // or where the desktop has no such links.
  virtual std::optional<std::string> ShortcutTarget(const std::string& /*ALinkPath*/) { return std::nullopt; }

  // The system's store for this user's secrets (a keyring service, the
  // account's data protection): a token to keep in place of the secret, or
  // nullopt when there is none or it refused. May wait on the store: not
  // for the GUI thread.
  virtual std::optional<std::string> ProtectSecret(const std::string& /*AName*/, const std::string& /*ASecret*/) {
    return std::nullopt;
  }
  // The secret of a token ProtectSecret gave; nullopt when it is gone.
  virtual std::optional<std::string> RevealSecret(const std::string& /*AToken*/) { return std::nullopt; }

  // Created in one atomic step; nullptr when another process holds AName.
  virtual std::unique_ptr<TInstanceLock> TryLockSingleInstance(const std::string& AName) = 0;
  // Free bytes on the drive holding APath; nullopt when unreadable.
  virtual std::optional<std::uint64_t> FreeDiskSpace(const std::string& APath) = 0;
  virtual std::string ComputerName() = 0;

  // A key combination pressed anywhere on the desktop, whatever window has
  // the keyboard. AOnPressed runs on the user-interface thread from the
  // program's own event loop, never inside a pause of a send. One at a time:
  // registering again replaces the previous combination.
  virtual TShortcutRegistration RegisterGlobalShortcut(const TShortcutKey& /*AKey*/,
                                                       std::function<void()> /*AOnPressed*/) {
    return TShortcutRegistration::srUnsupported;
  }
  virtual void UnregisterGlobalShortcut() {}
};
