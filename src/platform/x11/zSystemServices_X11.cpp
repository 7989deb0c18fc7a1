/*
 * Carries out the desktop services of the program on Linux: a global shortcut, opening files and
 * addresses, launchers and autostart entries, the single-instance lock, disk space and secrets.
 * Those that need the X server go through one connection, which may be null; they then fall back
 * or report that they are unsupported. A shortcut press is only noted while events are dispatched,
 * and its handler runs when RunPendingShortcut is called. Programs are started without a shell.
 * Launchers and autostart entries share one text format, whose escaping and parsing must mirror
 * each other.
 */
#include "platform/x11/zSystemServices_X11.h"

#include "platform/posix/zRunProgram_Posix.h"
#include "platform/x11/zKeyboard_X11.h"
#include "platform/x11/zSecrets_X11.h"
#include "platform/x11/zX11Util.h"

#include <X11/keysym.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// The longest ShowFileInFolder waits for the file manager's answer before it opens the folder
// instead.
constexpr int FileManagerWaitMs = 3000;
// Longer files are cut off at this size by ReadSmallFile.
constexpr std::size_t MaxEntryFileBytes = 64 * 1024;

// Owns the descriptor that carries the flock. Closing it gives the lock up, so a copy would
// release it too early and close it twice.
class TFileLock : public TInstanceLock {
 public:
  explicit TFileLock(int AFd) : FFd(AFd) {}
  ~TFileLock() override { close(FFd); }
  TFileLock(const TFileLock&) = delete;
  TFileLock& operator=(const TFileLock&) = delete;

 private:
  int FFd;
};

std::string Env(const char* AName) {
  const char* Value = std::getenv(AName);
  return Value != nullptr ? std::string(Value) : std::string();
}

std::string HomeFolder() {
  std::string Home = Env("HOME");
  return Home.empty() ? std::string("/") : Home;
}

// A relative XDG_CONFIG_HOME is ignored, as the base directory rules ask, and the default under
// the home folder is used.
std::string ConfigFolder() {
  const std::string Config = Env("XDG_CONFIG_HOME");
  return (!Config.empty() && Config.front() == '/') ? Config : HomeFolder() + "/.config";
}

// A program found on PATH, or "" when none is installed.
std::string FindProgram(const std::string& AName) {
  std::stringstream Path(Env("PATH"));
  std::string Folder;
  while (std::getline(Path, Folder, ':')) {
    // An empty PATH entry would mean the current folder, which is not searched.
    if (Folder.empty()) continue;
    const std::string Candidate = Folder + "/" + AName;
    if (access(Candidate.c_str(), X_OK) == 0) return Candidate;
  }
  return {};
}

// The pointers lead into the caller's strings, so those must outlive the result and stay
// unchanged. exec finds the end by the closing null.
std::vector<char*> ArgvOf(std::vector<std::string>& AArguments) {
  std::vector<char*> Argv;
  for (auto& A : AArguments) Argv.push_back(A.data());
  Argv.push_back(nullptr);
  return Argv;
}

// Starts the program detached from us (it outlives us and leaves no
// zombie); true when it could be started.
// close_range's flag (Linux 5.11): mark the range close-on-exec.
constexpr unsigned CloseRangeCloexec = 1u << 2;

// Forks twice and learns of a failed exec through a pipe. The write end closes by itself when exec
// succeeds, so the reader sees the end of the pipe; a failed exec writes its errno there first. An
// argument list without a program is refused.
bool SpawnDetached(std::vector<std::string> AArguments) {
  if (AArguments.empty() || AArguments.front().empty()) return false;
  // Built before the fork, since allocating memory in the child is not permitted.
  std::vector<char*> Argv = ArgvOf(AArguments);
  int Report[2];
  if (pipe2(Report, O_CLOEXEC) != 0) return false;
  const int Null = open("/dev/null", O_RDWR | O_CLOEXEC);
  const pid_t Child = fork();
  if (Child < 0) {
    close(Report[0]);
    close(Report[1]);
    if (Null >= 0) close(Null);
    return false;
  }
  if (Child == 0) {
    // Only async-signal-safe calls from here on.
    setsid();
    // The middle process leaves at once, so the program loses us as its parent and is reaped by
    // the system when it ends.
    if (fork() != 0) _exit(0);
    // Nothing of ours goes with the program: an inherited descriptor of the
    // open database keeps its lock alive in the child, and the next start of
    // this program (an update's restart, say) could not open its data.
    if (syscall(SYS_close_range, 3u, ~0u, CloseRangeCloexec) != 0)
      for (int Fd = 3; Fd < 4096; ++Fd) fcntl(Fd, F_SETFD, FD_CLOEXEC);
    // The duplicate does not inherit close-on-exec, so the program starts with an empty standard
    // input.
    if (Null >= 0) dup2(Null, STDIN_FILENO);
    if (Argv[0][0] == '/')
      execv(Argv[0], Argv.data());
    else
      execvp(Argv[0], Argv.data());
    const int Error = errno;
    [[maybe_unused]] const ssize_t Written = write(Report[1], &Error, sizeof Error);
    _exit(127);
  }
  // While we held a write end ourselves, the read below would never see the end of the pipe.
  close(Report[1]);
  if (Null >= 0) close(Null);
  int WaitStatus = 0;
  // Reaps the middle process. The loop repeats only when a signal interrupted the wait.
  while (waitpid(Child, &WaitStatus, 0) < 0 && errno == EINTR) {
  }
  int Error = 0;
  ssize_t Got = 0;
  do {
    Got = read(Report[0], &Error, sizeof Error);
  } while (Got < 0 && errno == EINTR);
  close(Report[0]);
  return Got == 0;  // the pipe closed on a successful exec
}

// The text goes to a neighbour of the target, which is then renamed over it. Both lie in the same
// folder, so the rename replaces the file in one step and a reader meets the old or the new text,
// never half of one.
bool WriteFileAtomically(const fs::path& APath, const std::string& AText, fs::perms APerms) {
  std::error_code Error;
  fs::create_directories(APath.parent_path(), Error);
  const fs::path Temp = APath.string() + ".tmp";
  {
    std::ofstream Out(Temp, std::ios::binary | std::ios::trunc);
    if (!Out) return false;
    Out << AText;
    // Flushing here brings out a write error, such as a full disk, while the old file is still
    // untouched.
    if (!Out.flush()) return false;
  }
  // Set before the rename, so that a launcher does not appear under its final name before it is
  // executable.
  fs::permissions(Temp, APerms, Error);
  fs::rename(Temp, APath, Error);
  if (Error) {
    fs::remove(Temp, Error);
    return false;
  }
  return true;
}

std::optional<std::string> ReadSmallFile(const fs::path& APath) {
  std::ifstream In(APath, std::ios::binary);
  if (!In) return std::nullopt;
  std::string Text(MaxEntryFileBytes, '\0');
  In.read(Text.data(), static_cast<std::streamsize>(Text.size()));
  // A short file ends the read early; gcount tells how much of the buffer is real.
  Text.resize(static_cast<std::size_t>(In.gcount()));
  return Text;
}

// A value name becomes a file name: nothing that leaves the folder.
std::optional<fs::path> AutostartFile(const std::string& AValueName) {
  // The test for a leading dot also covers "." and "..". A name such as "Quillet" becomes
  // autostart/Quillet.desktop in the configuration folder.
  if (AValueName.empty() || AValueName.front() == '.' || AValueName.find('/') != std::string::npos ||
      AValueName.find('\0') != std::string::npos)
    return std::nullopt;
  return fs::path(ConfigFolder()) / "autostart" / (AValueName + ".desktop");
}

// Escapes a string value of a desktop entry (the general rules).
std::string EscapeValue(const std::string& AText) {
  std::string Out;
  for (char C : AText) {
    switch (C) {
      case '\\': Out += "\\\\"; break;
      case '\n': Out += "\\n"; break;
      case '\t': Out += "\\t"; break;
      case '\r': Out += "\\r"; break;
      default: Out += C;
    }
  }
  // Readers skip the blanks after the equals sign, so only a leading space needs its escape; later
  // ones are kept as they are.
  if (!Out.empty() && Out.front() == ' ') Out = "\\s" + Out.substr(1);
  return Out;
}

// Reverses EscapeValue. A backslash at the very end, or before a letter that is no known escape,
// is kept as written.
std::string UnescapeValue(const std::string& AText) {
  std::string Out;
  for (std::size_t i = 0; i < AText.size(); ++i) {
    if (AText[i] != '\\' || i + 1 == AText.size()) {
      Out += AText[i];
      continue;
    }
    switch (AText[++i]) {
      case 's': Out += ' '; break;
      case 'n': Out += '\n'; break;
      case 't': Out += '\t'; break;
      case 'r': Out += '\r'; break;
      case '\\': Out += '\\'; break;
      default: Out += '\\'; Out += AText[i];
    }
  }
  return Out;
}

// AExec must come from ExecLine, which has already escaped it; escaping it here again would double
// its backslashes. Name and path are raw and are escaped here.
std::string DesktopEntryText(const std::string& AName, const std::string& AExec, const std::string& APath,
                             bool AAutostart) {
  std::string Text = "[Desktop Entry]\nType=Application\nVersion=1.0\n";
  Text += "Name=" + EscapeValue(AName) + "\n";
  Text += "Exec=" + AExec + "\n";
  if (!APath.empty()) Text += "Path=" + EscapeValue(APath) + "\n";
  Text += "Terminal=false\n";
  if (AAutostart) Text += "X-GNOME-Autostart-enabled=true\n";
  return Text;
}

}  // namespace

namespace xdg {

// Two layers of escaping: first the quoting of the Exec key, then that of any string value. The
// argument a$b becomes "a\$b" and is written to the file as "a\\$b"; 50% becomes "50%%".
std::string ExecLine(const std::vector<std::string>& AArguments) {
  std::string Line;
  for (const auto& Argument : AArguments) {
    if (!Line.empty()) Line += ' ';
    Line += '"';
    for (char C : Argument) {
      if (C == '"' || C == '`' || C == '$' || C == '\\') Line += '\\';
      if (C == '%') Line += '%';  // a literal percent sign is written twice
      Line += C;
    }
    Line += '"';
  }
  // Then the rules of every string value: the backslashes double again.
  return EscapeValue(Line);
}

// Expects a value that EntryValue has already unescaped, and removes only the quoting layer that
// ExecLine added first.
std::vector<std::string> ParseExecLine(const std::string& AValue) {
  std::vector<std::string> Arguments;
  std::string Current;
  bool InArgument = false;
  bool Quoted = false;
  for (std::size_t i = 0; i < AValue.size(); ++i) {
    const char C = AValue[i];
    if (Quoted) {
      if (C == '\\' && i + 1 < AValue.size()) {
        // Within quotes a backslash makes the next character literal, be it a quote, a dollar sign
        // or another backslash.
        Current += AValue[++i];
      } else if (C == '%' && i + 1 < AValue.size() && AValue[i + 1] == '%') {
        Current += AValue[++i];
      } else if (C == '"') {
        Quoted = false;
      } else {
        Current += C;
      }
      continue;
    }
    if (C == ' ' || C == '\t' || C == '\n') {
      if (InArgument) Arguments.push_back(Current);
      Current.clear();
      InArgument = false;
      continue;
    }
    // Quotes may begin or end in the middle of a word without splitting it: a"b c"d is the single
    // argument ab cd.
    InArgument = true;
    if (C == '"') {
      Quoted = true;
    } else if (C == '%' && i + 1 < AValue.size()) {
      // "%%" is a percent sign; other field codes are the launcher's.
      if (AValue[++i] == '%') Current += '%';
    } else {
      Current += C;
    }
  }
  if (InArgument) Arguments.push_back(Current);
  // An argument that held only a field code is gone.
  std::erase(Arguments, std::string());
  return Arguments;
}

// Quotes only group and are dropped; a backslash is an ordinary character. "/opt/my app/run" -m
// gives two arguments, a pair of quotes alone gives an empty one, and a blank command gives none.
// An unclosed quote reaches to the end.
std::vector<std::string> SplitCommandLine(const std::string& ACommand) {
  std::vector<std::string> Arguments;
  std::string Current;
  bool InArgument = false;
  bool Quoted = false;
  for (char C : ACommand) {
    if (C == '"') {
      Quoted = !Quoted;
      InArgument = true;
    } else if (!Quoted && (C == ' ' || C == '\t')) {
      if (InArgument) Arguments.push_back(Current);
      Current.clear();
      InArgument = false;
    } else {
      Current += C;
      InArgument = true;
    }
  }
  if (InArgument) Arguments.push_back(Current);
  return Arguments;
}

// Gives the first match in the [Desktop Entry] group, so the same key in an action group does not
// count. The key must match whole: "Name[de]" is not "Name". A key with nothing after the equals
// sign gives "", a missing one nullopt.
std::optional<std::string> EntryValue(const std::string& AFileText, const std::string& AKey) {
  std::stringstream In(AFileText);
  std::string Line;
  bool InGroup = false;
  while (std::getline(In, Line)) {
    // Files with Windows line ends would otherwise carry the carriage return into the value.
    if (!Line.empty() && Line.back() == '\r') Line.pop_back();
    if (!Line.empty() && Line.front() == '[') {
      InGroup = Line == "[Desktop Entry]";
      continue;
    }
    if (!InGroup || Line.empty() || Line.front() == '#') continue;
    const auto Equal = Line.find('=');
    if (Equal == std::string::npos) continue;
    std::string Key = Line.substr(0, Equal);
    while (!Key.empty() && Key.back() == ' ') Key.pop_back();
    if (Key != AKey) continue;
    std::size_t Start = Equal + 1;
    while (Start < Line.size() && Line[Start] == ' ') ++Start;
    return UnescapeValue(Line.substr(Start));
  }
  return std::nullopt;
}

std::string FileUri(const std::string& APath) {
  static const char Hex[] = "0123456789ABCDEF";
  std::string Uri = "file://";
  for (unsigned char C : APath) {
    const bool Plain = (C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z') || (C >= '0' && C <= '9') || C == '/' ||
                       C == '-' || C == '.' || C == '_' || C == '~';
    if (Plain) {
      Uri += static_cast<char>(C);
    } else {
      Uri += '%';
      Uri += Hex[C >> 4];
      Uri += Hex[C & 0xF];
    }
  }
  return Uri;
}

}  // namespace xdg

TSystemServices_X11::TSystemServices_X11(x11::TX11Connection* AConnection) : FConnection(AConnection) {
  if (FConnection == nullptr) return;
  FConnection->AddHandler([this](XEvent& AEvent) {
    // A keycode of zero means that no shortcut is registered, so nothing is matched then.
    if (FGrabKeycode == 0 || (AEvent.type != KeyPress && AEvent.type != KeyRelease)) return false;
    if (AEvent.xkey.window != FConnection->Root() || AEvent.xkey.keycode != FGrabKeycode) return false;
    // Caps Lock and Num Lock are left out of the comparison, so the shortcut matches whether they
    // are on or off.
    const unsigned Held = AEvent.xkey.state & (ShiftMask | ControlMask | Mod1Mask | Mod4Mask);
    if (Held != FGrabModifiers) return false;
    // Only a flag: several presses before the next RunPendingShortcut lead to one call.
    if (AEvent.type == KeyPress) FShortcutPending = true;
    return true;
  });
}

namespace {

// The modifier bit Num Lock sits on in this server's mapping; 0 when none.
unsigned NumLockMask(Display* ADpy) {
  const KeyCode NumLock = XKeysymToKeycode(ADpy, XK_Num_Lock);
  XModifierKeymap* Map = XGetModifierMapping(ADpy);
  if (Map == nullptr) return 0;
  unsigned Mask = 0;
  // The map has eight rows of max_keypermod keycodes, and the row number is the bit number: a
  // match in row 4 gives 16, which is Mod2. Unused slots hold 0, so a keyboard without Num Lock
  // must not be compared.
  for (int Modifier = 0; Modifier < 8 && NumLock != 0; ++Modifier)
    for (int I = 0; I < Map->max_keypermod; ++I)
      if (Map->modifiermap[Modifier * Map->max_keypermod + I] == NumLock) Mask = 1u << Modifier;
  XFreeModifiermap(Map);
  return Mask;
}

// A grab matches the modifier state exactly, so each combination of locks needs a grab of its own.
// With Caps Lock at 2 and Num Lock at 16 the states are 0, 2, 16 and 18.
std::vector<unsigned> LockStates(unsigned ALocks) {
  std::vector<unsigned> States{0};
  for (const unsigned Bit : {static_cast<unsigned>(LockMask), ALocks & ~static_cast<unsigned>(LockMask)}) {
    if (Bit == 0) continue;
    // The count is taken first because the loop appends to the list it reads.
    const std::size_t Count = States.size();
    for (std::size_t I = 0; I < Count; ++I) States.push_back(States[I] | Bit);
  }
  return States;
}

}  // namespace

TShortcutRegistration TSystemServices_X11::RegisterGlobalShortcut(const TShortcutKey& AKey,
                                                                  std::function<void()> AOnPressed) {
  // The previous shortcut goes first, so after a failed registration none is active.
  UnregisterGlobalShortcut();
  if (FConnection == nullptr) return TShortcutRegistration::srUnsupported;
  Display* Dpy = FConnection->Dpy();
  constexpr std::uint8_t VkF1 = 0x70;
  // KeysymOf does not know the function keys. 0x70 to 0x7B map in order to F1 to F12, so 0x74
  // gives XK_F5.
  const unsigned long Sym = AKey.VirtualKey >= VkF1 && AKey.VirtualKey < VkF1 + 12
                                ? static_cast<unsigned long>(XK_F1 + (AKey.VirtualKey - VkF1))
                                : TKeyboard_X11::KeysymOf(AKey.VirtualKey);
  const KeyCode Code = Sym != 0 ? XKeysymToKeycode(Dpy, Sym) : 0;
  if (Code == 0) return TShortcutRegistration::srUnsupported;
  const unsigned Modifiers = (AKey.Ctrl ? ControlMask : 0u) | (AKey.Alt ? Mod1Mask : 0u) |
                             (AKey.Shift ? ShiftMask : 0u) | (AKey.Win ? Mod4Mask : 0u);
  const unsigned Locks = LockMask | NumLockMask(Dpy);
  // Another client's grab of the same combination answers BadAccess.
  x11::TErrorTrap Trap(Dpy);
  for (const unsigned State : LockStates(Locks))
    XGrabKey(Dpy, Code, Modifiers | State, FConnection->Root(), False, GrabModeAsync, GrabModeAsync);
  // Grabs are requests without a reply, so a refusal shows only after a sync with the server.
  if (Trap.SyncFailed()) {
    // Some lock states may have been granted before another was refused; the whole set is given
    // back.
    for (const unsigned State : LockStates(Locks)) XUngrabKey(Dpy, Code, Modifiers | State, FConnection->Root());
    XFlush(Dpy);
    return TShortcutRegistration::srTaken;
  }
  FGrabKeycode = Code;
  FGrabModifiers = Modifiers;
  // Kept because the Num Lock bit may be mapped elsewhere by the time we ungrab; the same states
  // must be released that were grabbed.
  FLockModifiers = Locks;
  FOnShortcut = std::move(AOnPressed);
  return TShortcutRegistration::srRegistered;
}

void TSystemServices_X11::UnregisterGlobalShortcut() {
  if (FConnection != nullptr && FGrabKeycode != 0) {
    for (const unsigned State : LockStates(FLockModifiers))
      XUngrabKey(FConnection->Dpy(), FGrabKeycode, FGrabModifiers | State, FConnection->Root());
    // Free once we return: another program may take it at once.
    XSync(FConnection->Dpy(), False);
  }
  FGrabKeycode = 0;
  FGrabModifiers = 0;
  // A press noted but not yet handled is dropped together with its handler.
  FShortcutPending = false;
  FOnShortcut = nullptr;
}

void TSystemServices_X11::RunPendingShortcut() {
  if (!FShortcutPending) return;
  // Cleared before the call, so a handler that pumps events and gets back here does not run a
  // second time for the same press.
  FShortcutPending = false;
  // A copy: the handler may register anew.
  if (const std::function<void()> OnPressed = FOnShortcut) OnPressed();
}

void TSystemServices_X11::Sleep(int AMilliseconds) {
  if (FConnection == nullptr) {
    // A negative time counts as zero; cast to an unsigned type it would become a very long wait.
    usleep(static_cast<useconds_t>(std::max(AMilliseconds, 0)) * 1000u);
    return;
  }
  FConnection->Pause(AMilliseconds, FExtra);
}

// A shortcut press that arrives here is only noted; the caller still has to call
// RunPendingShortcut.
void TSystemServices_X11::ProcessMessages() {
  if (FConnection != nullptr) FConnection->DispatchPending();
  if (FExtra) FExtra();
}

TRect TSystemServices_X11::WorkArea() {
  if (FConnection == nullptr) return {};
  x11::TX11Connection& C = *FConnection;
  Display* Dpy = C.Dpy();
  const Window Root = C.Root();
  // The answer whenever no window manager is found or its property is missing or malformed.
  const TRect FullScreen{0, 0, DisplayWidth(Dpy, DefaultScreen(Dpy)), DisplayHeight(Dpy, DefaultScreen(Dpy))};
  if (C.WindowManager() == 0) return FullScreen;
  const x11::TProperty Area = C.GetProperty(Root, C.A("_NET_WORKAREA"), 4096);
  if (Area.Format != 32 || Area.Longs.size() < 4) return FullScreen;
  const std::size_t Desktop = C.GetCardinal(Root, C.A("_NET_CURRENT_DESKTOP")).value_or(0);
  // The property holds x, y, width and height for each desktop. Desktop 2 uses values 8 to 11 and
  // so needs at least 12; if the list is shorter, the first four serve.
  const std::size_t At = (Desktop + 1) * 4 <= Area.Longs.size() ? Desktop * 4 : 0;
  const auto L = [&](std::size_t i) { return static_cast<std::int32_t>(static_cast<long>(Area.Longs[At + i])); };
  if (L(2) <= 0 || L(3) <= 0) return FullScreen;
  // From position and size to edges: a top of 27 and a height of 1053 give a bottom of 1080.
  return {L(0), L(1), L(0) + L(2), L(1) + L(3)};
}

bool TSystemServices_X11::OpenAddress(const std::string& AUrl) {
  // Only an address with a scheme: a text starting with "-" would be read
  // as an option of the opener.
  const auto Colon = AUrl.find(':');
  if (AUrl.empty() || Colon == std::string::npos || Colon == 0) return false;
  // The scheme starts with a letter, followed by letters, digits, plus, dot or minus. "https:"
  // passes, while "-x:" and "1a:" fail at their first character.
  for (std::size_t i = 0; i < Colon; ++i) {
    const char C = AUrl[i];
    if (!((C >= 'a' && C <= 'z') || (C >= 'A' && C <= 'Z') ||
          (i > 0 && ((C >= '0' && C <= '9') || C == '+' || C == '.' || C == '-'))))
      return false;
  }
  // gio is tried only when xdg-open is not installed, not when xdg-open fails to start.
  if (const std::string Opener = FindProgram("xdg-open"); !Opener.empty()) return SpawnDetached({Opener, AUrl});
  if (const std::string Gio = FindProgram("gio"); !Gio.empty()) return SpawnDetached({Gio, "open", AUrl});
  return false;
}

bool TSystemServices_X11::OpenFolder(const std::string& AFolderPath) {
  if (AFolderPath.empty()) return false;
  std::error_code Error;
  // A file address needs an absolute path; a relative one would lose its meaning outside our
  // working folder.
  const fs::path Folder = fs::absolute(fs::path(AFolderPath), Error);
  if (Error || !fs::is_directory(Folder, Error)) return false;
  return OpenAddress(xdg::FileUri(Folder.string()));
}

bool TSystemServices_X11::ShowFileInFolder(const std::string& AFilePath) {
  if (AFilePath.empty()) return false;
  std::error_code Error;
  const fs::path File = fs::absolute(fs::path(AFilePath), Error);
  if (Error || !fs::exists(File, Error)) return false;
  // The file manager's own interface selects the file; the address is
  // percent-encoded, so it holds no comma that the tool's list syntax splits.
  if (const std::string Send = FindProgram("dbus-send"); !Send.empty()) {
    std::vector<std::string> Arguments{Send,
                                       "--session",
                                       "--print-reply",
                                       "--dest=org.freedesktop.FileManager1",
                                       "--type=method_call",
                                       "/org/freedesktop/FileManager1",
                                       "org.freedesktop.FileManager1.ShowItems",
                                       "array:string:" + xdg::FileUri(File.string()),
                                       "string:"};
    std::vector<char*> Argv = ArgvOf(Arguments);
    const int Null = open("/dev/null", O_RDWR | O_CLOEXEC);
    // A single fork this time: the program must stay our child, because its exit status tells
    // whether the file manager answered. The --print-reply option makes it wait for that answer,
    // and the printed reply goes to /dev/null.
    const pid_t Child = fork();
    if (Child == 0) {
      if (Null >= 0) {
        dup2(Null, STDIN_FILENO);
        dup2(Null, STDOUT_FILENO);
        dup2(Null, STDERR_FILENO);
      }
      execv(Argv[0], Argv.data());
      _exit(127);
    }
    if (Null >= 0) close(Null);
    if (Child > 0) {
      int WaitStatus = 0;
      pid_t Done = 0;
      const auto Deadline = x11::TClock::now() + std::chrono::milliseconds(FileManagerWaitMs);
      // Asks about every 10 ms without blocking, for at most FileManagerWaitMs. Zero means still
      // running.
      while ((Done = waitpid(Child, &WaitStatus, WNOHANG)) == 0 && x11::TClock::now() < Deadline) {
        if (FConnection != nullptr)
          FConnection->Pause(10, nullptr);
        else
          usleep(10000);
      }
      if (Done == 0) {
        // Too slow: end it and collect it, so that no zombie stays behind, then fall through to
        // opening the folder.
        kill(Child, SIGKILL);
        waitpid(Child, &WaitStatus, 0);
      } else if (Done == Child && WIFEXITED(WaitStatus) && WEXITSTATUS(WaitStatus) == 0) {
        return true;
      }
    }
  }
  // No file manager answers on the bus: at least its folder opens.
  return OpenFolder(File.parent_path().string());
}

// The path is also the program's own first argument. Without a slash in front it is looked up on
// PATH; the arguments arrive unchanged, since no shell reads them.
bool TSystemServices_X11::StartProgram(const std::string& AFilePath, const std::vector<std::string>& AArguments) {
  if (AFilePath.empty()) return false;
  std::vector<std::string> Argv{AFilePath};
  Argv.insert(Argv.end(), AArguments.begin(), AArguments.end());
  return SpawnDetached(std::move(Argv));
}

TProgramRun TSystemServices_X11::RunProgram(const std::string& AFilePath, const std::vector<std::string>& AArguments,
                                            int ATimeoutMilliseconds, const std::atomic<bool>* AStop) {
  return RunProgramPosix(AFilePath, AArguments, ATimeoutMilliseconds, AStop);
}

std::string TSystemServices_X11::DesktopFolder() {
  const std::string Home = HomeFolder();
  // Stays in force when user-dirs.dirs is missing or has no usable line.
  std::string Desktop = Home + "/Desktop";
  // user-dirs.dirs: XDG_DESKTOP_DIR="$HOME/桌面"
  if (const auto Text = ReadSmallFile(fs::path(ConfigFolder()) / "user-dirs.dirs")) {
    std::stringstream In(*Text);
    std::string Line;
    while (std::getline(In, Line)) {
      const std::string Key = "XDG_DESKTOP_DIR=";
      // The key must stand at the start of the line, so commented-out lines do not match. If
      // several lines match, the last usable one wins.
      if (Line.rfind(Key, 0) != 0) continue;
      std::string Value = Line.substr(Key.size());
      if (Value.size() >= 2 && Value.front() == '"' && Value.back() == '"') Value = Value.substr(1, Value.size() - 2);
      // With a home of /home/u, "$HOME/Bureau" becomes /home/u/Bureau. Any other relative value is
      // ignored.
      if (Value.rfind("$HOME", 0) == 0)
        Desktop = Home + Value.substr(5);
      else if (!Value.empty() && Value.front() == '/')
        Desktop = Value;
    }
  }
  // The result ends in a slash, so callers can append a file name directly.
  if (Desktop.back() != '/') Desktop += '/';
  return Desktop;
}

bool TSystemServices_X11::CreateShortcut(const std::string& ALinkFilePath, const std::string& ATargetPath,
                                         const std::string& AWorkingFolder) {
  if (ALinkFilePath.empty() || ATargetPath.empty()) return false;
  const fs::path Link(ALinkFilePath);
  // The shown name is the file name without its folder and extension: /x/Quillet.desktop gives
  // Quillet.
  std::string Name = Link.stem().string();
  const std::string Text = DesktopEntryText(Name, xdg::ExecLine({ATargetPath}), AWorkingFolder, false);
  // Desktops start only launchers that are executable by their owner.
  return WriteFileAtomically(Link, Text,
                             fs::perms::owner_read | fs::perms::owner_write | fs::perms::owner_exec |
                                 fs::perms::group_read | fs::perms::others_read);
}

std::optional<std::string> TSystemServices_X11::ReadAutostartEntry(const std::string& AValueName) {
  const auto File = AutostartFile(AValueName);
  if (!File) return std::nullopt;
  const auto Text = ReadSmallFile(*File);
  if (!Text) return std::nullopt;
  // A hidden entry is a deleted one.
  if (xdg::EntryValue(*Text, "Hidden").value_or("") == "true") return std::nullopt;
  const auto Exec = xdg::EntryValue(*Text, "Exec");
  if (!Exec) return std::nullopt;
  // EntryValue has undone the value escaping and this undoes the quoting, the reverse of the order
  // in ExecLine.
  const std::vector<std::string> Arguments = xdg::ParseExecLine(*Exec);
  if (Arguments.empty()) return std::nullopt;
  // Given back as the command line it was written from.
  std::string Command;
  // Each argument is quoted again, so that SplitCommandLine separates the result at the same
  // places, even where an argument contains spaces.
  for (const auto& Argument : Arguments) {
    if (!Command.empty()) Command += ' ';
    Command += "\"" + Argument + "\"";
  }
  return Command;
}

bool TSystemServices_X11::WriteAutostartEntry(const std::string& AValueName, const std::string& ACommand) {
  const auto File = AutostartFile(AValueName);
  // The command is split and then rebuilt by ExecLine: "/opt/q/run" -m is stored as "/opt/q/run"
  // "-m". A name that AutostartFile refuses or a blank command writes nothing.
  const std::vector<std::string> Arguments = xdg::SplitCommandLine(ACommand);
  if (!File || Arguments.empty()) return false;
  const std::string Text = DesktopEntryText(AValueName, xdg::ExecLine(Arguments), "", true);
  return WriteFileAtomically(
      *File, Text, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
}

bool TSystemServices_X11::DeleteAutostartEntry(const std::string& AValueName) {
  const auto File = AutostartFile(AValueName);
  if (!File) return false;
  std::error_code Error;
  // False also when there was no such entry to remove.
  return fs::remove(*File, Error);
}

std::unique_ptr<TInstanceLock> TSystemServices_X11::TryLockSingleInstance(const std::string& AName) {
  std::string Name;
  // The name becomes a single file name: a/b turns into a_b, and an empty or dotted one gets an
  // underscore in front.
  for (char C : AName) Name += (C == '/' || C == '\0') ? '_' : C;
  if (Name.empty() || Name.front() == '.') Name = "_" + Name;
  std::string Folder = Env("XDG_RUNTIME_DIR");
  if (Folder.empty() || Folder.front() != '/') {
    // Our own folder in /tmp, which no other user may have made for us.
    Folder = "/tmp/quillet-" + std::to_string(getuid());
    // The result is not looked at, because the folder usually exists from an earlier start; the
    // check below decides.
    mkdir(Folder.c_str(), 0700);
    struct stat Info {};
    // lstat does not follow a link, so a link under this name fails the folder test.
    if (lstat(Folder.c_str(), &Info) != 0 || !S_ISDIR(Info.st_mode) || Info.st_uid != getuid()) return nullptr;
  }
  const std::string Path = Folder + "/" + Name + ".lock";
  // Close-on-exec matters here: a started program that inherited the descriptor would keep the
  // lock after we end. A null result can mean a running instance or a file that could not be
  // opened.
  const int Fd = open(Path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (Fd < 0) return nullptr;
  // Taken and tested in one step; the kernel lets go when we end.
  if (flock(Fd, LOCK_EX | LOCK_NB) != 0) {
    close(Fd);
    return nullptr;
  }
  // The file itself stays on disk after release; only the lock counts, so a leftover file blocks
  // nobody.
  return std::make_unique<TFileLock>(Fd);
}

std::optional<std::uint64_t> TSystemServices_X11::FreeDiskSpace(const std::string& APath) {
  if (APath.empty()) return std::nullopt;
  // A folder not made yet lies on the disk of its nearest existing parent.
  std::error_code Error;
  // Made absolute so that the climb below ends at the root, which exists. If only /data exists,
  // /data/new/a is measured at /data.
  fs::path Path = fs::absolute(fs::path(APath), Error);
  if (Error) return std::nullopt;
  while (!fs::exists(Path, Error) && Path.has_parent_path() && Path.parent_path() != Path) Path = Path.parent_path();
  struct statvfs Info {};
  if (statvfs(Path.c_str(), &Info) != 0) return std::nullopt;
  // What an ordinary user may still write.
  return static_cast<std::uint64_t>(Info.f_bavail) * static_cast<std::uint64_t>(Info.f_frsize);
}

std::string TSystemServices_X11::ComputerName() {
  char Buffer[256] = {};
  // One byte less than the zeroed buffer, so the name is terminated even when it was cut short.
  if (gethostname(Buffer, sizeof Buffer - 1) != 0) return {};
  return Buffer;
}

namespace {
// Marks a token as naming a keyring entry, so that RevealSecret can tell it from other text.
constexpr const char* KeyringPrefix = "keyring:";
}

// The token holds only the name; the secret itself stays in the keyring. Storing again under the
// same name gives the same token, and nullopt means that nothing was stored.
std::optional<std::string> TSystemServices_X11::ProtectSecret(const std::string& AName, const std::string& ASecret) {
  if (!x11::StoreSecret(AName, ASecret)) return std::nullopt;
  return KeyringPrefix + AName;
}

std::optional<std::string> TSystemServices_X11::RevealSecret(const std::string& AToken) {
  // Text without the prefix is refused before the keyring is asked; "keyring:db" looks up "db".
  if (AToken.rfind(KeyringPrefix, 0) != 0) return std::nullopt;
  return x11::LookupSecret(AToken.substr(std::string(KeyringPrefix).size()));
}
