#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/platform/zClipboard.h"
#include "core/platform/zKeyboard.h"
#include "core/platform/zSystemServices.h"
#include "core/platform/zWindowSystem.h"

// A window of the scripted desktop, as a test describes it.
struct TScriptedWindow {
  std::string ClassName;
  std::string Text;
  std::uint32_t Style = 0;
  std::uint32_t StyleEx = 0;
  // Parent of a child window (WS_CHILD in Style), owner of a top-level one.
  TWnd Parent = 0;
  // Restored rectangle: screen coordinates for a top-level window, client
  // coordinates of the parent for a child.
  TRect NormalRect;
  // Where a top-level window stands when that is not its restored rectangle
  // (maximised, or snapped to a screen edge); ignored while minimised.
  std::optional<TRect> ScreenRect;
  // Screen position of the client area's top-left corner.
  TPoint ClientOrigin;
  bool Visible = true;
  bool Minimised = false;
  // Does not answer messages: its text cannot be read.
  bool Hung = false;
  // Full path of the program file of the window's process ("" unknown).
  std::string ProcessImageName;
  // Kept off the screen by the compositor while it counts as visible.
  bool Cloaked = false;
};

// An in-memory desktop for tests: windows are described by the test, the
// foreground window is set by the test, and every action that changes the
// desktop (activation, click, key, clipboard write, sleep, message pump,
// shell request) is recorded in order.
class TScriptedDesktop : public TWindowSystem, public TKeyboard, public TClipboard, public TSystemServices {
 public:
  TWnd AddWindow(const TScriptedWindow& AWindow);
  TScriptedWindow& Window(TWnd AWnd);
  void DestroyWindow(TWnd AWnd);
  // Test-side change of the foreground window (not recorded).
  void SetForeground(TWnd AWnd) { FForeground = AWnd; }

  void Record(const std::string& AAction) { FActions.push_back(AAction); }
  const std::vector<std::string>& Actions() const { return FActions; }
  void ClearActions() { FActions.clear(); }
  // Number of window-system queries answered so far.
  std::uint64_t QueryCount() const { return FQueries; }

  TWnd GetForegroundWindow() override;
  TWnd GetParent(TWnd AWnd) override;
  bool IsWindow(TWnd AWnd) override;
  bool IsIconic(TWnd AWnd) override;
  bool IsWindowVisible(TWnd AWnd) override;
  std::string GetClassName(TWnd AWnd) override;
  std::string GetWindowText(TWnd AWnd) override;
  std::uint32_t GetStyle(TWnd AWnd) override;
  std::uint32_t GetStyleEx(TWnd AWnd) override;
  std::optional<TRect> GetScreenRect(TWnd AWnd) override;
  TPoint ClientToScreen(TWnd AWnd, TPoint APoint) override;
  TWnd FindChildWindow(TWnd AParent, const std::string& AClassName, const std::string& AText) override;
  std::vector<TWnd> FindTopLevelWindows(const std::string& AClassName) override;
  std::string GetProcessImageName(TWnd AWnd) override;
  bool IsCloaked(TWnd AWnd) override;
  bool ReportsChanges() override { return ReportsWindowChanges; }
  void SetChangeHandler(std::function<void()> AOnChange) override { FOnChange = std::move(AOnChange); }
  void SetForegroundWindow(TWnd AWnd) override;
  void ClickClientPoint(TWnd AWnd, TPoint APoint) override;

  // Keyboard. A Ctrl+V also records what the clipboard held at that moment
  // ("paste text:...", "paste picture", "paste files:...", "paste nothing").
  void KeyEvent(std::uint8_t AVirtualKey, bool AKeyUp, bool AExtended) override;

  // Clipboard. Text is held as UTF-8 under "CF_UNICODETEXT", a picture as the
  // file's bytes under "CF_DIB", a file list as paths joined by "|" under
  // "CF_HDROP". Temporary writes carry the history-exclusion formats.
  std::optional<std::string> ReadText() override;
  bool WriteText(const std::string& AText, bool ATemporary) override;
  bool WritePicture(const std::string& AFilePath, bool ATemporary) override;
  bool WriteFileList(const std::vector<std::string>& AFilePaths, TDropEffect AEffect, bool ATemporary) override;
  std::optional<TClipboardContent> TakeSnapshot() override;
  bool RestoreSnapshot(const TClipboardContent& AContent) override;
  std::uint64_t SequenceNumber() override { return FClipboardSequence; }
  // Another program puts content on the clipboard (not recorded).
  void SetClipboardContent(const TClipboardContent& AContent);
  const TClipboardContent& ClipboardContent() const { return FClipboard; }
  static TClipboardContent TextContent(const std::string& AText);
  bool ClipboardLocked = false;
  // The next write carrying this format fails half-way: the clipboard is
  // emptied and keeps only the formats put before it. Empty: no failure.
  std::string BreakNextWriteAt;

  // System services.
  void Sleep(int AMilliseconds) override;
  // Records "pump" and runs OnProcessMessages, where a test lets other
  // things happen in the middle of an operation.
  void ProcessMessages() override;
  TRect WorkArea() override { return WorkAreaRect; }
  bool OpenAddress(const std::string& AUrl) override;
  bool ShowFileInFolder(const std::string& AFilePath) override;
  bool OpenFolder(const std::string& AFolderPath) override;
  // Recorded; refused while StartsRefused is set.
  bool StartProgram(const std::string& AFilePath, const std::vector<std::string>& AArguments) override;
  bool StartsRefused = false;
  // Really runs the program (a check of a database file, say): running one
  // needs no desktop. Not recorded, as it runs on threads of its own.
  TProgramRun RunProgram(const std::string& AFilePath, const std::vector<std::string>& AArguments,
                         int ATimeoutMilliseconds, const std::atomic<bool>* AStop = nullptr) override;
  std::string DesktopFolder() override { return DesktopFolderPath; }
  // Recorded; refused while ShortcutsRefused is set.
  bool CreateShortcut(const std::string& ALinkFilePath, const std::string& ATargetPath,
                      const std::string& AWorkingFolder) override;
  bool ShortcutsRefused = false;
  std::optional<std::string> ReadAutostartEntry(const std::string& AValueName) override;
  bool WriteAutostartEntry(const std::string& AValueName, const std::string& ACommand) override;
  bool DeleteAutostartEntry(const std::string& AValueName) override;
  std::unique_ptr<TInstanceLock> TryLockSingleInstance(const std::string& AName) override;
  std::optional<std::uint64_t> FreeDiskSpace(const std::string& APath) override;
  std::string ComputerName() override { return ComputerNameText; }
  // Taken when listed in ShortcutsTakenElsewhere; kept apart from the
  // recorded actions (the panel registers at every start).
  TShortcutRegistration RegisterGlobalShortcut(const TShortcutKey& AKey, std::function<void()> AOnPressed) override;
  void UnregisterGlobalShortcut() override;
  // The combination registered now ("" for none), and how many times one was.
  std::string GlobalShortcut() const { return FGlobalShortcut; }
  int GlobalShortcutRegistrations() const { return FGlobalShortcutRegistrations; }
  // The agent presses the registered combination; false when none is.
  bool PressGlobalShortcut();

  std::function<void()> OnProcessMessages;
  // Whether the desktop sends news of window changes; Report() is one.
  bool ReportsWindowChanges = false;
  void Report() {
    if (FOnChange) FOnChange();
  }
  std::set<std::string> ShortcutsTakenElsewhere;
  TRect WorkAreaRect{0, 0, 1920, 1040};
  std::string DesktopFolderPath = "C:\\Users\\agent\\Desktop\\";
  std::string ComputerNameText = "AGENT-PC";
  std::map<std::string, std::string> AutostartEntries;
  // Free bytes by drive or path prefix; unlisted drives cannot be read.
  std::map<std::string, std::uint64_t> FreeBytes;

 private:
  const TScriptedWindow* Find(TWnd AWnd);
  bool PutOnClipboard(TClipboardContent AContent, bool ATemporary, const std::string& AAction);
  std::string DescribeClipboard() const;

  std::map<TWnd, TScriptedWindow> FWindows;
  TWnd FNextHandle = 0x10010;
  TWnd FForeground = 0;
  std::vector<std::string> FActions;
  std::uint64_t FQueries = 0;
  bool FControlDown = false;
  TClipboardContent FClipboard;
  std::uint64_t FClipboardSequence = 1;
  std::set<std::string> FInstanceLocks;
  std::string FGlobalShortcut;
  std::function<void()> FOnGlobalShortcut;
  std::function<void()> FOnChange;
  int FGlobalShortcutRegistrations = 0;
};
