// Keyboard, clipboard and system services of the scripted desktop.
#include <fstream>
#include <iterator>

#include "core/util/xFile.h"
#include "platform/posix/zRunProgram_Posix.h"
#include "support/ScriptedDesktop.h"

namespace {

std::string KeyName(std::uint8_t AKey) {
  switch (AKey) {
    case VK::Control: return "Ctrl";
    case VK::Menu: return "Alt";
    case VK::Return: return "Enter";
    case VK::S: return "S";
    case VK::V: return "V";
    // Other keys show their decimal code: key 9 becomes "VK9".
    default: return "VK" + std::to_string(AKey);
  }
}

std::vector<std::uint8_t> Bytes(const std::string& AText) { return {AText.begin(), AText.end()}; }
std::string Text(const std::vector<std::uint8_t>& ABytes) { return {ABytes.begin(), ABytes.end()}; }

// Lowest byte first, as a DWORD lies in Windows memory: 0x01020304 becomes 04 03 02 01.
std::vector<std::uint8_t> DWordBytes(std::uint32_t AValue) {
  return {static_cast<std::uint8_t>(AValue), static_cast<std::uint8_t>(AValue >> 8),
          static_cast<std::uint8_t>(AValue >> 16), static_cast<std::uint8_t>(AValue >> 24)};
}

// Returns the first match as a pointer into AContent, valid only until that content is changed or
// replaced.
const TClipboardItem* FindFormat(const TClipboardContent& AContent, const std::string& AFormat) {
  for (const auto& Item : AContent)
    if (Item.Format == AFormat) return &Item;
  return nullptr;
}

// The picture formats a real decoder would accept, told by their first bytes.
bool LooksLikePicture(const std::string& AData) {
  // rfind with position 0 can match only at the very start, so this is a prefix test; empty data
  // fails all four.
  return AData.rfind("BM", 0) == 0 || AData.rfind("GIF8", 0) == 0 || AData.rfind("\xFF\xD8\xFF", 0) == 0 ||
         AData.rfind("\x89PNG", 0) == 0;
}

// Holds a name in the desktop's set for as long as the object lives. It keeps a reference to that
// set, so it must be destroyed before the desktop.
class TScriptedInstanceLock : public TInstanceLock {
 public:
  TScriptedInstanceLock(std::set<std::string>& ALocks, std::string AName) : FLocks(ALocks), FName(std::move(AName)) {}
  ~TScriptedInstanceLock() override { FLocks.erase(FName); }

 private:
  std::set<std::string>& FLocks;
  std::string FName;
};

}  // namespace

void TScriptedDesktop::KeyEvent(std::uint8_t AVirtualKey, bool AKeyUp, bool AExtended) {
  // The key is recorded before its effect: Ctrl down and then V down with "hi" on the clipboard
  // gives "down Ctrl", "down V", "paste text:hi".
  Record(std::string(AKeyUp ? "up " : "down ") + KeyName(AVirtualKey) + (AExtended ? " ext" : ""));
  if (AVirtualKey == VK::Control) FControlDown = !AKeyUp;
  // FControlDown follows the last Ctrl event, so a V pressed after Ctrl was released pastes
  // nothing and adds no paste line.
  if (AVirtualKey == VK::V && !AKeyUp && FControlDown) Record("paste " + DescribeClipboard());
}

std::string TScriptedDesktop::DescribeClipboard() const {
  // Text wins over a picture, and a picture over files, when the content holds several formats.
  if (const auto* Item = FindFormat(FClipboard, "CF_UNICODETEXT")) return "text:" + Text(Item->Data);
  if (FindFormat(FClipboard, "CF_DIB")) return "picture";
  if (const auto* Item = FindFormat(FClipboard, "CF_HDROP")) return "files:" + Text(Item->Data);
  return "nothing";
}

TClipboardContent TScriptedDesktop::TextContent(const std::string& AText) { return {{"CF_UNICODETEXT", Bytes(AText)}}; }

// The common end of the text, picture, file list and restore writes. AAction is the line recorded
// on success and the start of the line recorded on a scripted failure.
bool TScriptedDesktop::PutOnClipboard(TClipboardContent AContent, bool ATemporary, const std::string& AAction) {
  // Refused before anything changes: content, sequence number and a pending BreakNextWriteAt all
  // stay as they were.
  if (ClipboardLocked) {
    Record("clipboard locked");
    return false;
  }
  if (ATemporary) {
    // Added after the real content, so a break at one of these formats leaves that content on the
    // clipboard without the full set of exclusions.
    AContent.push_back({"ExcludeClipboardContentFromMonitorProcessing", {}});
    AContent.push_back({"CanIncludeInClipboardHistory", DWordBytes(0)});
    AContent.push_back({"CanUploadToCloudClipboard", DWordBytes(0)});
  }
  for (std::size_t i = 0; !BreakNextWriteAt.empty() && i < AContent.size(); ++i) {
    if (AContent[i].Format != BreakNextWriteAt) continue;
    // Keeps the formats before the failing one. For a file list broken at "CF_HDROP", i is 1 and
    // only "Preferred DropEffect" remains.
    AContent.resize(i);
    FClipboard = std::move(AContent);
    // The failed write still replaced the content, so the sequence number moves as it does on
    // success.
    ++FClipboardSequence;
    Record(AAction + " failed at " + BreakNextWriteAt);
    // Fails once only, and is cleared after the line above has used the name. A write without this
    // format leaves it set for a later one.
    BreakNextWriteAt.clear();
    return false;
  }
  FClipboard = std::move(AContent);
  ++FClipboardSequence;
  Record(AAction);
  return true;
}

std::optional<std::string> TScriptedDesktop::ReadText() {
  if (ClipboardLocked) return std::nullopt;
  const auto* Item = FindFormat(FClipboard, "CF_UNICODETEXT");
  if (!Item) return std::nullopt;
  return Text(Item->Data);
}

bool TScriptedDesktop::WriteText(const std::string& AText, bool ATemporary) {
  return PutOnClipboard(TextContent(AText), ATemporary, "clipboard text:" + AText);
}

bool TScriptedDesktop::WritePicture(const std::string& AFilePath, bool ATemporary) {
  std::ifstream File(TxFile::PathFromUtf8(AFilePath), std::ios::binary);
  const std::string Data((std::istreambuf_iterator<char>(File)), std::istreambuf_iterator<char>());
  // A file that cannot be opened sets the fail bit without the end-of-file bit, so it returns
  // false here with nothing recorded, unlike an undecodable picture.
  if (!File.good() && !File.eof()) return false;
  if (!LooksLikePicture(Data)) {
    Record("picture undecodable");
    return false;
  }
  return PutOnClipboard({{"CF_DIB", Bytes(Data)}}, ATemporary, "clipboard picture");
}

bool TScriptedDesktop::WriteFileList(const std::vector<std::string>& AFilePaths, TDropEffect AEffect, bool ATemporary) {
  std::string Joined;
  // The separator goes in only once something is joined: "a" and "b" give "a|b".
  for (const auto& Path : AFilePaths) Joined += (Joined.empty() ? "" : "|") + Path;
  const char* Effect = AEffect == TDropEffect::deCopy ? " copy" : " move";
  return PutOnClipboard(
      {{"Preferred DropEffect", DWordBytes(static_cast<std::uint32_t>(AEffect))}, {"CF_HDROP", Bytes(Joined)}},
      ATemporary, "clipboard files:" + Joined + Effect);
}

std::optional<TClipboardContent> TScriptedDesktop::TakeSnapshot() {
  if (ClipboardLocked) return std::nullopt;
  return FClipboard;
}

bool TScriptedDesktop::RestoreSnapshot(const TClipboardContent& AContent) {
  // Passed as not temporary, so no exclusion formats are added; a snapshot of a temporary write
  // already contains its own. A locked clipboard or a scripted break can still make it fail.
  return PutOnClipboard(AContent, false, "clipboard restore");
}

// Bypasses the lock and BreakNextWriteAt, but raises the sequence number so that code comparing it
// notices the foreign change.
void TScriptedDesktop::SetClipboardContent(const TClipboardContent& AContent) {
  FClipboard = AContent;
  ++FClipboardSequence;
}

// Only recorded, without waiting, so tests run through pauses at full speed.
void TScriptedDesktop::Sleep(int AMilliseconds) { Record("sleep " + std::to_string(AMilliseconds)); }

void TScriptedDesktop::ProcessMessages() {
  Record("pump");
  if (OnProcessMessages) OnProcessMessages();
}

bool TScriptedDesktop::OpenAddress(const std::string& AUrl) {
  Record("open address " + AUrl);
  return true;
}

bool TScriptedDesktop::ShowFileInFolder(const std::string& AFilePath) {
  Record("show file " + AFilePath);
  return true;
}

bool TScriptedDesktop::OpenFolder(const std::string& AFolderPath) {
  Record("open folder " + AFolderPath);
  return true;
}

bool TScriptedDesktop::StartProgram(const std::string& AFilePath, const std::vector<std::string>& AArguments) {
  std::string Action = "start " + AFilePath;
  // Brackets keep arguments with spaces apart: "-a" and "b c" are recorded as " [-a] [b c]".
  for (const auto& Argument : AArguments) Action += " [" + Argument + "]";
  Record(Action);
  return !StartsRefused;
}

TProgramRun TScriptedDesktop::RunProgram(const std::string& AFilePath, const std::vector<std::string>& AArguments,
                                         int ATimeoutMilliseconds, const std::atomic<bool>* AStop) {
  return RunProgramPosix(AFilePath, AArguments, ATimeoutMilliseconds, AStop);
}

bool TScriptedDesktop::CreateShortcut(const std::string& ALinkFilePath, const std::string& ATargetPath,
                                      const std::string& AWorkingFolder) {
  Record("shortcut " + ALinkFilePath + " -> " + ATargetPath + " in " + AWorkingFolder);
  return !ShortcutsRefused;
}

std::optional<std::string> TScriptedDesktop::ReadAutostartEntry(const std::string& AValueName) {
  auto It = AutostartEntries.find(AValueName);
  if (It == AutostartEntries.end()) return std::nullopt;
  return It->second;
}

bool TScriptedDesktop::WriteAutostartEntry(const std::string& AValueName, const std::string& ACommand) {
  Record("autostart write " + AValueName + "=" + ACommand);
  AutostartEntries[AValueName] = ACommand;
  return true;
}

bool TScriptedDesktop::DeleteAutostartEntry(const std::string& AValueName) {
  Record("autostart delete " + AValueName);
  // The attempt is recorded even when there is no such entry, in which case the result is false.
  return AutostartEntries.erase(AValueName) > 0;
}

std::unique_ptr<TInstanceLock> TScriptedDesktop::TryLockSingleInstance(const std::string& AName) {
  // insert reports false when the name is already held, which means another lock object is alive.
  // Destroying that object frees the name for the next call.
  if (!FInstanceLocks.insert(AName).second) return nullptr;
  return std::make_unique<TScriptedInstanceLock>(FInstanceLocks, AName);
}

std::optional<std::uint64_t> TScriptedDesktop::FreeDiskSpace(const std::string& APath) {
  // The first matching prefix in map order answers, so of two nested prefixes it is the shorter
  // one. The comparison is case-sensitive.
  for (const auto& [Prefix, Bytes] : FreeBytes)
    if (APath.rfind(Prefix, 0) == 0) return Bytes;
  return std::nullopt;
}

TShortcutRegistration TScriptedDesktop::RegisterGlobalShortcut(const TShortcutKey& AKey,
                                                               std::function<void()> AOnPressed) {
  // The old combination goes before the new one is tried, so a srTaken result leaves none
  // registered and the count unchanged.
  UnregisterGlobalShortcut();
  const std::string Text = ShortcutText(AKey);
  if (ShortcutsTakenElsewhere.contains(Text)) return TShortcutRegistration::srTaken;
  FGlobalShortcut = Text;
  FOnGlobalShortcut = std::move(AOnPressed);
  ++FGlobalShortcutRegistrations;
  return TShortcutRegistration::srRegistered;
}

void TScriptedDesktop::UnregisterGlobalShortcut() {
  FGlobalShortcut.clear();
  // PressGlobalShortcut tests the handler, not the text, so clearing it is what makes later
  // presses return false.
  FOnGlobalShortcut = nullptr;
}

bool TScriptedDesktop::PressGlobalShortcut() {
  if (!FOnGlobalShortcut) return false;
  // A copy: the handler may register anew.
  const std::function<void()> OnPressed = FOnGlobalShortcut;
  OnPressed();
  return true;
}
