/*
 * Carries out requests to Windows: pauses and message passes, starting programs, shell windows,
 * shortcuts, autostart, sealed secrets and a global hot key. Text arrives as narrow strings and is
 * widened for the W calls. Failure shows in the return value, and kernel handles, registry keys
 * and COM pointers sit in scope objects, so an early return releases them. ProcessMessages and the
 * hot key share state: the first counts its nesting in FPumpDepth, the hot key's window reads that
 * count to hold a press back. That window belongs to the thread that first registers a shortcut,
 * so that thread has to dispatch messages.
 */
#include "platform/win32/zSystemServices_Win32.h"

#include "platform/win32/zWin32Util.h"

#include <shellapi.h>
#include <shlobj.h>
#include <shobjidl.h>
#include <wincrypt.h>

#include <vector>

namespace {

// Opened under HKEY_CURRENT_USER throughout, so entries concern this account alone and need no
// administrator rights.
const wchar_t RunKeyPath[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr DWORD ComputerNameCapacity = 128;

// Holds the instance lock by keeping the mutex handle open. Nobody ever waits on the mutex: its
// mere existence is the lock, and Windows removes the name when the last handle closes, also after
// a crash.
class TMutexLock : public TInstanceLock {
 public:
  explicit TMutexLock(win32::TKernelHandle AMutex) : FMutex(std::move(AMutex)) {}

 private:
  win32::TKernelHandle FMutex;
};

// Hands a file, folder or address to the shell with the given verb. An empty name is refused here
// and never reaches the shell. True means that the shell accepted the request, not that the opened
// program has finished.
bool ShellOpen(const std::wstring& AFile, const wchar_t* AVerb) {
  if (AFile.empty()) return false;
  const auto Result =
      reinterpret_cast<INT_PTR>(ShellExecuteW(nullptr, AVerb, AFile.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
  return Result > 32;  // ShellExecute's documented success threshold
}

// One argument quoted for the C runtime's parser: backslashes double only
// before a quote; quotes are escaped.
void AppendQuoted(std::wstring& ALine, const std::wstring& AArgument) {
  // An empty argument must still be quoted, or it would vanish from the line and shift those after
  // it. Without blanks or quotes the text goes in as it is; backslashes need no care there, since
  // no quote can follow them.
  if (!AArgument.empty() && AArgument.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
    ALine += AArgument;
    return;
  }
  ALine += L'"';
  // Length of the current run of backslashes. They are held back until the next character shows
  // whether they must be doubled.
  std::size_t Backslashes = 0;
  for (wchar_t C : AArgument) {
    if (C == L'\\') {
      ++Backslashes;
      continue;
    }
    if (C == L'"') {
      // Two for each held backslash and one to escape the quote itself: with one backslash before
      // the quote, three are written and then the quote, which parses back to a backslash and a
      // quote.
      ALine.append(Backslashes * 2 + 1, L'\\');
    } else {
      ALine.append(Backslashes, L'\\');
    }
    Backslashes = 0;
    ALine += C;
  }
  ALine.append(Backslashes * 2, L'\\');
  ALine += L'"';
}

// An exit status that is an exception's: a crash of its own. The error
// kind (0xC0000005 and the like) and the four of warning severity (a
// breakpoint nobody catches ends with 0x80000003).
bool IsExceptionStatus(DWORD ACode) {
  // The mask keeps the top four bits: 0xC0000005 gives 0xC0000000 and matches, while an ordinary
  // exit code such as 1 or 255 gives 0. The second test takes 0x80000001 to 0x80000004 exactly.
  return (ACode & 0xF0000000u) == 0xC0000000u || (ACode >= 0x80000001u && ACode <= 0x80000004u);
}

}  // namespace

std::wstring BuildCommandLine(const std::wstring& AProgram, const std::vector<std::wstring>& AArguments) {
  // The program name is parsed without escapes: a plain quoted string.
  std::wstring Line = L"\"" + AProgram + L"\"";
  for (const auto& Argument : AArguments) {
    Line += L' ';
    AppendQuoted(Line, Argument);
  }
  return Line;
}

// Waits without running our own queue (no timers, clicks or input are
// handled), but answers messages other threads send to our windows in the
// meantime: a program that waits on us, such as a messenger activated by a
// send, would otherwise stall until the pause is over.
void TSystemServices_Win32::Sleep(int AMilliseconds) {
  // A fixed end time, so that waking early for a message does not lengthen the pause. Zero and
  // negative values end at once.
  const ULONGLONG End = GetTickCount64() + static_cast<ULONGLONG>(AMilliseconds > 0 ? AMilliseconds : 0);
  for (;;) {
    const ULONGLONG Now = GetTickCount64();
    if (Now >= End) break;
    // End is greater than Now here, so the unsigned difference cannot wrap. It started from an
    // int, so it fits a DWORD.
    const DWORD Left = static_cast<DWORD>(End - Now);
    if (MsgWaitForMultipleObjectsEx(0, nullptr, Left, QS_SENDMESSAGE, 0) == WAIT_OBJECT_0) {
      MSG Msg;
      // The peek is what delivers the waiting sent messages to their window procedures. Restricted
      // to sent messages and without removal, it leaves posted messages and input in the queue for
      // the real loop.
      PeekMessageW(&Msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
    }
  }
}

// Handles everything queued at the moment and returns once the queue is empty. The guard object
// lowers FPumpDepth on each way out, even by an exception, and a count instead of a flag keeps
// nested passes right: a handler may call this again, and the inner return must not end the outer
// pass.
void TSystemServices_Win32::ProcessMessages() {
  struct TDepth {
    int& Depth;
    explicit TDepth(int& ADepth) : Depth(ADepth) { ++Depth; }
    ~TDepth() { --Depth; }
  } Depth(FPumpDepth);
  MSG Msg;
  while (PeekMessageW(&Msg, nullptr, 0, 0, PM_REMOVE)) {
    if (Msg.message == WM_QUIT) {
      // Leave the quit request for the real message loop.
      PostQuitMessage(static_cast<int>(Msg.wParam));
      // Going on would fetch the quit message just posted again, and the loop would never end.
      break;
    }
    TranslateMessage(&Msg);
    DispatchMessageW(&Msg);
  }
}

// SPI_GETWORKAREA describes the primary monitor only, without its taskbar. A failed call yields a
// default TRect.
TRect TSystemServices_Win32::WorkArea() {
  RECT R{};
  if (!SystemParametersInfoW(SPI_GETWORKAREA, 0, &R, 0)) return {};
  return {R.left, R.top, R.right, R.bottom};
}

bool TSystemServices_Win32::OpenAddress(const std::string& AUrl) { return ShellOpen(win32::Widen(AUrl), L"open"); }

bool TSystemServices_Win32::OpenFolder(const std::string& AFolderPath) {
  return ShellOpen(win32::Widen(AFolderPath), L"explore");
}

bool TSystemServices_Win32::ShowFileInFolder(const std::string& AFilePath) {
  // The shell call takes the item itself: no command line to build.
  win32::TComScope Com;
  if (!Com.Usable()) return false;
  const std::wstring Path = win32::Widen(AFilePath);
  if (Path.empty()) return false;
  // The shell's ID list for the path; null when it cannot be made, for instance because the file
  // does not exist. It is ours to free with ILFree.
  PIDLIST_ABSOLUTE Item = ILCreateFromPathW(Path.c_str());
  if (!Item) return false;
  // With no child items given, the list itself names the item to select, and its parent folder is
  // the one that opens.
  const HRESULT Result = SHOpenFolderAndSelectItems(Item, 0, nullptr, 0);
  ILFree(Item);
  return SUCCEEDED(Result);
}

bool TSystemServices_Win32::StartProgram(const std::string& AFilePath, const std::vector<std::string>& AArguments) {
  const std::wstring Program = win32::Widen(AFilePath);
  if (Program.empty()) return false;
  std::vector<std::wstring> Arguments;
  for (const auto& A : AArguments) Arguments.push_back(win32::Widen(A));
  // CreateProcessW may write into the command line, so it needs a buffer of our own that can be
  // modified.
  std::wstring Line = BuildCommandLine(Program, Arguments);
  STARTUPINFOW Startup{};
  Startup.cb = sizeof Startup;
  PROCESS_INFORMATION Info{};
  // The program path goes separately, so the line is never searched for it.
  if (!CreateProcessW(Program.c_str(), Line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &Startup, &Info))
    return false;
  // Both handles close on return. That does not end the program; it runs on by itself, and nothing
  // here waits for it.
  win32::TKernelHandle Process(Info.hProcess);
  win32::TKernelHandle Thread(Info.hThread);
  return true;
}

// Runs a program without a window, collects its standard output and waits for its end, the time
// limit or the stop flag, whichever comes first. Input and error output go to NUL. A return before
// the start leaves the result as TProgramRun initialises it. The call blocks and handles no
// messages meanwhile, so it suits a worker thread.
TProgramRun TSystemServices_Win32::RunProgram(const std::string& AFilePath, const std::vector<std::string>& AArguments,
                                              int ATimeoutMilliseconds, const std::atomic<bool>* AStop) {
  TProgramRun Run;
  const std::wstring Program = win32::Widen(AFilePath);
  if (Program.empty()) return Run;
  std::vector<std::wstring> Arguments;
  for (const auto& A : AArguments) Arguments.push_back(win32::Widen(A));
  std::wstring Line = BuildCommandLine(Program, Arguments);

  SECURITY_ATTRIBUTES Inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE Read = nullptr;
  HANDLE Write = nullptr;
  if (!CreatePipe(&Read, &Write, &Inherit, 0)) return Run;
  win32::TKernelHandle OutRead(Read), OutWrite(Write);
  // Both pipe ends were created inheritable. The reading end is ours alone, so the mark is taken
  // off again.
  SetHandleInformation(Read, HANDLE_FLAG_INHERIT, 0);
  win32::TKernelHandle Null(CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                        &Inherit, OPEN_EXISTING, 0, nullptr));
  if (!Null) return Run;

  // Only these two handles go with it: nothing else of ours that happens to
  // be inheritable (another run's pipe) leaks into the program.
  HANDLE Handed[] = {Write, Null.Get()};
  SIZE_T Size = 0;
  // This first call is meant to fail: it only reports the size in bytes that the list needs.
  InitializeProcThreadAttributeList(nullptr, 1, 0, &Size);
  std::vector<unsigned char> ListBuffer(Size);
  auto* List = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(ListBuffer.data());
  if (!InitializeProcThreadAttributeList(List, 1, 0, &Size)) return Run;
  // The list keeps a pointer to Handed and no copy, so the array has to live until CreateProcessW
  // is done. Handles listed there must also be inheritable, which is why both were created with
  // Inherit.
  const bool Listed =
      UpdateProcThreadAttribute(List, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, Handed, sizeof Handed, nullptr, nullptr);
  // A job of its own: a kill reaches what it started too, what it leaves
  // running ends with the run (or with us), and a fault of its own ends it at
  // once instead of behind the system's fault dialog, waiting for a person.
  win32::TKernelHandle Job(CreateJobObjectW(nullptr, nullptr));
  if (Job) {
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION Limits{};
    Limits.BasicLimitInformation.LimitFlags =
        JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE | JOB_OBJECT_LIMIT_DIE_ON_UNHANDLED_EXCEPTION;
    // A job without its limits would not clean up on close, so it is dropped and the run goes on
    // without one.
    if (!SetInformationJobObject(Job.Get(), JobObjectExtendedLimitInformation, &Limits, sizeof Limits)) Job.Reset();
  }
  STARTUPINFOEXW Startup{};
  Startup.StartupInfo.cb = sizeof Startup;
  Startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
  Startup.StartupInfo.hStdInput = Null.Get();
  Startup.StartupInfo.hStdOutput = Write;
  Startup.StartupInfo.hStdError = Null.Get();
  Startup.lpAttributeList = List;
  PROCESS_INFORMATION Info{};
  // Inheritance has to be TRUE for the handle list to work; the list then narrows it to the two
  // handles. The program starts suspended, so it can be put into the job before it runs any code.
  const BOOL Started = Listed && CreateProcessW(Program.c_str(), Line.data(), nullptr, nullptr, TRUE,
                                                EXTENDED_STARTUPINFO_PRESENT | CREATE_NO_WINDOW | CREATE_SUSPENDED,
                                                nullptr, nullptr, &Startup.StartupInfo, &Info);
  DeleteProcThreadAttributeList(List);
  if (!Started) return Run;
  win32::TKernelHandle Process(Info.hProcess);
  win32::TKernelHandle Thread(Info.hThread);
  // In the job before its first instruction. Where the system refuses (a
  // job of ours that allows no other, before Windows 8) it runs without:
  // a kill then ends the program alone.
  if (Job && !AssignProcessToJobObject(Job.Get(), Process.Get())) Job.Reset();
  ResumeThread(Thread.Get());
  // Ours closed, the pipe ends when the program's copy goes.
  OutWrite.Reset();

  // Takes what the pipe holds now and never blocks: it peeks first and reads no more than is
  // there. With 10000 bytes waiting it reads 4096, 4096 and 1808.
  auto Drain = [&] {
    DWORD Available = 0;
    while (PeekNamedPipe(Read, nullptr, 0, nullptr, &Available, nullptr) && Available > 0) {
      char Buffer[4096];
      DWORD Got = 0;
      if (!ReadFile(Read, Buffer, Available < sizeof Buffer ? Available : sizeof Buffer, &Got, nullptr) || Got == 0)
        return;
      Run.Output.append(Buffer, Got);
    }
  };
  const ULONGLONG Deadline = GetTickCount64() + static_cast<ULONGLONG>(ATimeoutMilliseconds);
  for (;;) {
    // Emptied on each round: a program that fills the pipe's buffer stops in its write until
    // someone reads, and would never reach its end.
    Drain();
    // An exit ends the wait at once; the stop flag and the time limit are looked at about every 50
    // ms.
    if (WaitForSingleObject(Process.Get(), 50) == WAIT_OBJECT_0) break;
    const bool Stopped = AStop != nullptr && AStop->load();
    if (Stopped || GetTickCount64() >= Deadline) {
      if (Job) TerminateJobObject(Job.Get(), 1);
      // Needed when there is no job; after a job kill it does no harm. Termination completes in
      // the background, so the wait follows before the last output is taken. A stop wins over a
      // timeout when both hold.
      TerminateProcess(Process.Get(), 1);
      WaitForSingleObject(Process.Get(), INFINITE);
      Drain();
      Run.End = Stopped ? TProgramEnd::peStopped : TProgramEnd::peTimedOut;
      return Run;
    }
  }
  // Output written between the last round and the exit is still in the pipe.
  Drain();
  DWORD Code = 0;
  GetExitCodeProcess(Process.Get(), &Code);
  Run.End = IsExceptionStatus(Code) ? TProgramEnd::peCrashed : TProgramEnd::peExited;
  // Exception codes turn negative in an int: 0xC0000005 becomes -1073741819.
  Run.ExitCode = static_cast<int>(Code);
  return Run;
}

std::string TSystemServices_Win32::DesktopFolder() {
  wchar_t Buffer[MAX_PATH] = {};
  if (FAILED(SHGetFolderPathW(nullptr, CSIDL_DESKTOPDIRECTORY, nullptr, SHGFP_TYPE_CURRENT, Buffer))) return {};
  std::string Desktop = win32::NarrowBuffer(Buffer, MAX_PATH);
  // The result ends in a backslash, so a file name can be appended directly. An empty string means
  // failure.
  if (!Desktop.empty() && Desktop.back() != '\\') Desktop += '\\';
  return Desktop;
}

bool TSystemServices_Win32::CreateShortcut(const std::string& ALinkFilePath, const std::string& ATargetPath,
                                           const std::string& AWorkingFolder) {
  const std::wstring LinkPath = win32::Widen(ALinkFilePath);
  const auto Separator = LinkPath.find_last_of(L"\\/");
  // A path without a folder part is refused, since the next step creates that folder. Missing
  // parent folders are created too, and a folder that already exists counts as success.
  if (LinkPath.empty() || Separator == std::wstring::npos) return false;
  const std::wstring LinkFolder = LinkPath.substr(0, Separator);
  const int Created = SHCreateDirectoryExW(nullptr, LinkFolder.c_str(), nullptr);
  if (Created != ERROR_SUCCESS && Created != ERROR_ALREADY_EXISTS && Created != ERROR_FILE_EXISTS) return false;

  win32::TComScope Com;
  if (!Com.Usable()) return false;
  win32::TComPtr<IShellLinkW> Link;
  if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW, Link.ReceiveVoid())))
    return false;
  if (FAILED(Link->SetPath(win32::Widen(ATargetPath).c_str())) ||
      FAILED(Link->SetWorkingDirectory(win32::Widen(AWorkingFolder).c_str())))
    return false;
  win32::TComPtr<IPersistFile> File;
  // The same shell object is seen through a second interface: IShellLinkW holds the fields,
  // IPersistFile writes them to the .lnk file.
  if (FAILED(Link->QueryInterface(IID_IPersistFile, File.ReceiveVoid()))) return false;
  return SUCCEEDED(File->Save(LinkPath.c_str(), TRUE));
}

std::optional<std::string> TSystemServices_Win32::ShortcutTarget(const std::string& ALinkPath) {
  win32::TComScope Com;
  if (!Com.Usable()) return std::nullopt;
  win32::TComPtr<IShellLinkW> Link;
  if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW, Link.ReceiveVoid())))
    return std::nullopt;
  win32::TComPtr<IPersistFile> File;
  if (FAILED(Link->QueryInterface(IID_IPersistFile, File.ReceiveVoid())) ||
      FAILED(File->Load(win32::Widen(ALinkPath).c_str(), STGM_READ)))
    return std::nullopt;
  // The stored target only: no search of the disk and no window, as
  // resolving a moved target would do.
  std::wstring Buffer(32768, L'\0');
  // Compared with S_OK, not tested by SUCCEEDED: S_FALSE is a success code too, but means that the
  // link holds no path, as with a link to a purely virtual item.
  if (Link->GetPath(Buffer.data(), static_cast<int>(Buffer.size()), nullptr, 0) != S_OK) return std::nullopt;
  const std::string Target = win32::NarrowBuffer(Buffer.c_str(), Buffer.size());
  if (Target.empty()) return std::nullopt;
  return Target;
}

std::optional<std::string> TSystemServices_Win32::ReadAutostartEntry(const std::string& AValueName) {
  win32::TRegKey Key;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, RunKeyPath, 0, KEY_QUERY_VALUE, Key.Receive()) != ERROR_SUCCESS)
    return std::nullopt;
  const std::wstring Name = win32::Widen(AValueName);
  DWORD Type = 0;
  DWORD Size = 0;
  // The first query asks for type and size only. Other types are refused because their bytes are
  // not text; a REG_EXPAND_SZ value is returned with its variables unexpanded.
  if (RegQueryValueExW(Key.Get(), Name.c_str(), nullptr, &Type, nullptr, &Size) != ERROR_SUCCESS ||
      (Type != REG_SZ && Type != REG_EXPAND_SZ))
    return std::nullopt;
  // The value may lack its NUL; leave room for one.
  std::wstring Buffer(Size / sizeof(wchar_t) + 1, L'\0');
  DWORD Read = static_cast<DWORD>(Buffer.size() * sizeof(wchar_t));
  if (RegQueryValueExW(Key.Get(), Name.c_str(), nullptr, &Type, reinterpret_cast<BYTE*>(Buffer.data()), &Read) !=
      ERROR_SUCCESS)
    return std::nullopt;
  return win32::NarrowBuffer(Buffer.c_str(), Buffer.size());
}

bool TSystemServices_Win32::WriteAutostartEntry(const std::string& AValueName, const std::string& ACommand) {
  win32::TRegKey Key;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, RunKeyPath, 0, nullptr, 0, KEY_SET_VALUE, nullptr, Key.Receive(), nullptr) !=
      ERROR_SUCCESS)
    return false;
  const std::wstring Value = win32::Widen(ACommand);
  // The size is in bytes and includes the closing NUL: a command of 3 characters is stored as 8
  // bytes.
  return RegSetValueExW(Key.Get(), win32::Widen(AValueName).c_str(), 0, REG_SZ,
                        reinterpret_cast<const BYTE*>(Value.c_str()),
                        static_cast<DWORD>((Value.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
}

bool TSystemServices_Win32::DeleteAutostartEntry(const std::string& AValueName) {
  win32::TRegKey Key;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, RunKeyPath, 0, KEY_SET_VALUE, Key.Receive()) != ERROR_SUCCESS) return false;
  // An entry that does not exist also gives false.
  return RegDeleteValueW(Key.Get(), win32::Widen(AValueName).c_str()) == ERROR_SUCCESS;
}

std::unique_ptr<TInstanceLock> TSystemServices_Win32::TryLockSingleInstance(const std::string& AName) {
  // Create and test in one call: two processes starting together cannot both win.
  win32::TKernelHandle Mutex(CreateMutexW(nullptr, FALSE, win32::Widen(AName).c_str()));
  // CreateMutexW succeeds for an existing name as well and tells the difference only through the
  // last error, so that is read before another system call can replace it. In that case our second
  // handle closes on return, and the first holder keeps the lock.
  const DWORD Error = GetLastError();
  if (!Mutex || Error == ERROR_ALREADY_EXISTS) return nullptr;
  return std::make_unique<TMutexLock>(std::move(Mutex));
}

std::optional<std::uint64_t> TSystemServices_Win32::FreeDiskSpace(const std::string& APath) {
  std::wstring Path = win32::Widen(APath);
  if (Path.empty()) return std::nullopt;
  // "D:" alone would mean the current folder of D:; the drive is meant.
  if (Path.size() == 2 && Path[1] == L':') Path += L'\\';
  wchar_t Volume[MAX_PATH + 1] = {};
  // Finds the root of the volume that holds the path, so a file's path works too, and a folder
  // where another volume is mounted reports that volume.
  if (!GetVolumePathNameW(Path.c_str(), Volume, MAX_PATH + 1)) return std::nullopt;
  ULARGE_INTEGER ForCaller{};
  ULARGE_INTEGER Total{};
  ULARGE_INTEGER Free{};
  if (!GetDiskFreeSpaceExW(Volume, &ForCaller, &Total, &Free)) return std::nullopt;
  // All free clusters of the drive, as the cluster arithmetic would give.
  return static_cast<std::uint64_t>(Free.QuadPart);
}

std::string TSystemServices_Win32::ComputerName() {
  wchar_t Buffer[ComputerNameCapacity] = {};
  DWORD Length = ComputerNameCapacity;
  // Length goes in as the capacity and comes back as the number of characters without the NUL.
  if (!GetComputerNameW(Buffer, &Length)) return {};
  return win32::NarrowBuffer(Buffer, Length);
}

// ------------------------------------------------------ secrets

namespace {

constexpr const char* DpapiPrefix = "dpapi:";

// Two lowercase digits per byte, high half first: 0xAF becomes af. FromHex reads exactly this form
// back.
std::string Hex(const BYTE* AData, DWORD ASize) {
  static constexpr char Digits[] = "0123456789abcdef";
  std::string Text;
  for (DWORD I = 0; I < ASize; ++I) {
    Text += Digits[AData[I] >> 4];
    Text += Digits[AData[I] & 15];
  }
  return Text;
}

// Strict inverse of Hex: an odd length, a capital letter or any other character gives nullopt. For
// af the value goes 10, then 10 * 16 + 15 = 175. Empty text gives an empty result, which
// RevealSecret turns away itself.
std::optional<std::string> FromHex(const std::string& AText) {
  if (AText.size() % 2 != 0) return std::nullopt;
  std::string Bytes;
  for (std::size_t I = 0; I < AText.size(); I += 2) {
    int Value = 0;
    for (std::size_t J = I; J < I + 2; ++J) {
      const char C = AText[J];
      const int Digit = C >= '0' && C <= '9' ? C - '0' : C >= 'a' && C <= 'f' ? C - 'a' + 10 : -1;
      if (Digit < 0) return std::nullopt;
      Value = Value * 16 + Digit;
    }
    Bytes += static_cast<char>(Value);
  }
  return Bytes;
}

}  // namespace

// Seals the secret for the current Windows account and returns it as the prefix plus hex digits,
// so it can be stored as plain text. AName goes only into the blob's description; RevealSecret
// neither asks for it nor compares it.
std::optional<std::string> TSystemServices_Win32::ProtectSecret(const std::string& AName, const std::string& ASecret) {
  DATA_BLOB In{static_cast<DWORD>(ASecret.size()), reinterpret_cast<BYTE*>(const_cast<char*>(ASecret.data()))};
  DATA_BLOB Out{};
  const std::wstring Description = win32::Widen("Quillet " + AName);
  // With UI forbidden the call fails where it would otherwise show a prompt. Windows allocates the
  // output, which LocalFree has to release.
  if (!CryptProtectData(&In, Description.c_str(), nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &Out))
    return std::nullopt;
  std::string Token = DpapiPrefix + Hex(Out.pbData, Out.cbData);
  LocalFree(Out.pbData);
  return Token;
}

std::optional<std::string> TSystemServices_Win32::RevealSecret(const std::string& AToken) {
  // rfind with position 0 tests only the start of the text: a token without the prefix is rejected
  // before any decoding.
  if (AToken.rfind(DpapiPrefix, 0) != 0) return std::nullopt;
  const std::optional<std::string> Blob = FromHex(AToken.substr(std::string(DpapiPrefix).size()));
  if (!Blob || Blob->empty()) return std::nullopt;
  DATA_BLOB In{static_cast<DWORD>(Blob->size()), reinterpret_cast<BYTE*>(const_cast<char*>(Blob->data()))};
  DATA_BLOB Out{};
  if (!CryptUnprotectData(&In, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &Out))
    return std::nullopt;
  std::string Secret(reinterpret_cast<const char*>(Out.pbData), Out.cbData);
  // Clears the plain text in the system's buffer before its memory is given back. The returned
  // string is a copy that belongs to the caller.
  SecureZeroMemory(Out.pbData, Out.cbData);
  LocalFree(Out.pbData);
  return Secret;
}

// ------------------------------------------------------ global shortcut

namespace {

const wchar_t ShortcutClassName[] = L"QuilletShortcutWindow";
constexpr int ShortcutID = 1;
constexpr UINT_PTR RetryTimerID = 1;
constexpr UINT RetryMs = 50;

}  // namespace

// The hidden window that receives WM_HOTKEY, and the state of the one shortcut it can hold. A
// press reaches WndProc, which calls Run; Run calls the handler, or sets a timer to try again
// while the owner is inside ProcessMessages.
struct TSystemServices_Win32::TShortcutWindow {
  TSystemServices_Win32& Owner;
  HWND Wnd = nullptr;
  bool Registered = false;
  // A press is waiting for the message pass to end. Several presses in that time merge into one
  // call.
  bool Pending = false;
  std::function<void()> OnPressed;

  explicit TShortcutWindow(TSystemServices_Win32& AOwner) : Owner(AOwner) {
    WNDCLASSEXW Class{};
    Class.cbSize = sizeof Class;
    Class.lpfnWndProc = &TShortcutWindow::WndProc;
    Class.hInstance = GetModuleHandleW(nullptr);
    Class.lpszClassName = ShortcutClassName;
    RegisterClassExW(&Class);  // fails harmlessly when registered before
    Wnd = CreateWindowExW(0, ShortcutClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, GetModuleHandleW(nullptr),
                          nullptr);
    // Set only after creation, so messages sent during CreateWindowExW find no object and go to
    // the default handling. The window keeps this bare pointer, which is why the struct cannot be
    // copied.
    if (Wnd != nullptr) SetWindowLongPtrW(Wnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  }
  ~TShortcutWindow() {
    Release();
    if (Wnd != nullptr) DestroyWindow(Wnd);
  }
  TShortcutWindow(const TShortcutWindow&) = delete;
  TShortcutWindow& operator=(const TShortcutWindow&) = delete;

  // Gives the key back and forgets a waiting press and the handler. It can be called repeatedly,
  // and the window stays for the next registration.
  void Release() {
    if (Wnd != nullptr && Registered) UnregisterHotKey(Wnd, ShortcutID);
    if (Wnd != nullptr) KillTimer(Wnd, RetryTimerID);
    Registered = false;
    Pending = false;
    OnPressed = nullptr;
  }

  void Run() {
    if (Owner.FPumpDepth > 0) {
      // Inside a send's message pass: again once it is over.
      Pending = true;
      // The timer's message can be dispatched by the same pass that is still running; Run then
      // comes here again and merely restarts the timer.
      SetTimer(Wnd, RetryTimerID, RetryMs, nullptr);
      return;
    }
    Pending = false;
    KillTimer(Wnd, RetryTimerID);
    // A copy: the handler may register anew.
    if (const std::function<void()> Handler = OnPressed) Handler();
  }

  static LRESULT CALLBACK WndProc(HWND AWnd, UINT AMsg, WPARAM AW, LPARAM AL) {
    auto* Self = reinterpret_cast<TShortcutWindow*>(GetWindowLongPtrW(AWnd, GWLP_USERDATA));
    if (Self != nullptr) {
      if (AMsg == WM_HOTKEY && AW == ShortcutID) {
        Self->Run();
        return 0;
      }
      if (AMsg == WM_TIMER && AW == RetryTimerID) {
        // A timer message may still be queued after Release has killed the timer. Without a
        // waiting press it must not call anything.
        if (Self->Pending)
          Self->Run();
        else
          KillTimer(AWnd, RetryTimerID);
        return 0;
      }
    }
    return DefWindowProcW(AWnd, AMsg, AW, AL);
  }
};

TSystemServices_Win32::TSystemServices_Win32() = default;
// Defined here, where TShortcutWindow is complete: the unique_ptr needs the full type to delete
// it.
TSystemServices_Win32::~TSystemServices_Win32() = default;

TShortcutRegistration TSystemServices_Win32::RegisterGlobalShortcut(const TShortcutKey& AKey,
                                                                    std::function<void()> AOnPressed) {
  if (!FShortcut) FShortcut = std::make_unique<TShortcutWindow>(*this);
  // The old shortcut goes first, because both would use the same ID. If the new key is then
  // refused, no shortcut remains.
  FShortcut->Release();
  if (FShortcut->Wnd == nullptr) return TShortcutRegistration::srUnsupported;
  // MOD_NOREPEAT makes a key that is held down count as one press.
  const UINT Modifiers = (AKey.Ctrl ? MOD_CONTROL : 0u) | (AKey.Alt ? MOD_ALT : 0u) | (AKey.Shift ? MOD_SHIFT : 0u) |
                         (AKey.Win ? MOD_WIN : 0u) | MOD_NOREPEAT;
  if (!RegisterHotKey(FShortcut->Wnd, ShortcutID, Modifiers, AKey.VirtualKey)) {
    // ERROR_HOTKEY_ALREADY_REGISTERED: another program holds it.
    return GetLastError() == ERROR_HOTKEY_ALREADY_REGISTERED ? TShortcutRegistration::srTaken
                                                             : TShortcutRegistration::srUnsupported;
  }
  FShortcut->Registered = true;
  FShortcut->OnPressed = std::move(AOnPressed);
  return TShortcutRegistration::srRegistered;
}

void TSystemServices_Win32::UnregisterGlobalShortcut() {
  if (FShortcut) FShortcut->Release();
}
