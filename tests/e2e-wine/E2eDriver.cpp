// End-to-end driver under Wine: the real core over the Win32 backend,
// against the fake messenger's windows.
#include "platform/win32/zWin32Util.h"  // <windows.h> without the A/W renames of our method names

#include <shellapi.h>
#include <shlobj.h>
#include <wincodec.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <memory>
#include <optional>
#include <thread>

#include "E2eCheck.h"
#include "E2eSupport.h"
#include "FakeMessengerProtocol.h"
#include "GbkWidthDump.h"
#include "core/app/Unit_App.h"
#include "core/detection/Unit_AssistantPanel.h"
#include "core/detection/Unit_ChatAssistant.h"
#include "core/detection/Unit_ChatWindowDetector.h"
#include "core/detection/Unit_DetectionGlobals.h"
#include "core/detection/Unit_ForegroundWindowParams.h"
#include "core/platform/zClipboard.h"
#include "core/platform/zKeyboard.h"
#include "core/platform/zPlatform.h"
#include "core/platform/zSystemServices.h"
#include "core/platform/zUserDialogs.h"
#include "core/platform/zWindowSystem.h"
#include "core/settings/Unit_SettingField.h"
#include "core/ui/Unit_ChatWindowsPage.h"
#include "core/util/xCodePage.h"
#include "core/util/xWnd.h"
#include "platform/win32/zClipboard_Win32.h"
#include "platform/win32/zSystemServices_Win32.h"
#include "platform/win32/zWin32Platform.h"

using namespace e2e;
using fakemsg::ClientWindows;
using fakemsg::Windows;

namespace {

// The parent and its --try-lock child must ask for the same name, or the child would win a lock of
// its own and the refusal could not be tested.
const char MutexName[] = "vtm_Quillet_exe";
// The adapters of the agent's rows (AddUserRows).
const char HelpDeskAdapter[] = "TChatAssistant_UserRow（帮助台）";
// The text in the full-width brackets is the row's name= value, so renaming a row in AddUserRows
// means changing the constant here as well.
const char HelpDeskWebAdapter[] = "TChatAssistant_UserRow（网页会话）";
// Used at creation and again at each docking. The chat adapter's rectangle gives the panel its
// left, top and height only; its right bound of 9999 is not a width to use.
constexpr int PanelWidth = 260;

// The core knows a window as an integer of pointer size, the Win32 calls as an HWND. A null handle
// becomes 0, which the checks below treat as no window.
TWnd H(HWND AWnd) { return reinterpret_cast<TWnd>(AWnd); }

// The docked side panel, as a real window of this process that never takes
// the activation.
class TE2ePanel : public TAssistantPanel {
 public:
  // Creates the window hidden, since WS_VISIBLE is not among its styles: Visible is false until
  // the first docking. WS_EX_NOACTIVATE keeps the panel from taking the front, which the detection
  // reads to find the chat window. CheckWindowRects builds windows from the same class, so the
  // panel has to be constructed before it runs.
  TE2ePanel() {
    WNDCLASSEXW C{};
    C.cbSize = sizeof C;
    C.lpfnWndProc = DefWindowProcW;
    C.hInstance = GetModuleHandleW(nullptr);
    C.lpszClassName = L"QuilletE2EPanel";
    // A window class takes a system colour in place of a brush when it is given as the colour's
    // index plus one.
    C.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    RegisterClassExW(&C);
    FWnd = CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE | WS_EX_TOPMOST, L"QuilletE2EPanel", L"助手面板",
                           WS_POPUP, 0, 0, PanelWidth, 400, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  }
  ~TE2ePanel() override { DestroyWindow(FWnd); }
  // A copy would hold the same handle, and the second destructor would destroy the window again.
  TE2ePanel(const TE2ePanel&) = delete;
  TE2ePanel& operator=(const TE2ePanel&) = delete;

  TWnd Handle() const override { return H(FWnd); }
  bool Visible() const override { return IsWindowVisible(FWnd) != FALSE; }
  void Hide() override { ShowWindow(FWnd, SW_HIDE); }
  // CurrentChatAssistant must be set when this is called, because it is used without a check. A
  // chat side rectangle from 58 to 542 gives the panel a height of 484. SWP_NOACTIVATE leaves the
  // chat window in front.
  void ShowToChatWindowSide() override {
    const TRect R = CurrentChatAssistant->GetRightSideRect();
    SetWindowPos(FWnd, HWND_TOPMOST, R.Left, R.Top, PanelWidth, R.Bottom - R.Top, SWP_NOACTIVATE | SWP_SHOWWINDOW);
    FIsManualShown = false;
  }
  std::vector<TOwnedComponent> OwnedComponents() const override { return {}; }

  HWND Wnd() const { return FWnd; }
  RECT ScreenRect() const {
    RECT R{};
    GetWindowRect(FWnd, &R);
    return R;
  }

 private:
  HWND FWnd = nullptr;
};

// Message boxes are recorded instead of shown: a real one would wait for a
// person.
class TE2eDialogs : public TUserDialogs {
 public:
  // Answers Ok at once, so the caller goes on without a person. CheckClipboardEdges reads the last
  // recorded text to see that the agent was told.
  int MessageBox(TWnd, const std::string& AText, const std::string&, std::uint32_t) override {
    Texts.push_back(AText);
    return MsgBoxResult::Ok;
  }
  void OpenRegionalSettings() override {}
  std::vector<std::string> Texts;
};

// Takes the detector's requests and only stores them. No timer runs in this driver: the detection
// moves when a check calls Tick, and the stored switch shows what the detector asked for.
class TE2eHost : public TDetectionHost {
 public:
  void SetDetectTimerEnabled(bool AEnabled) override { TimerEnabled = AEnabled; }
  void SetCurrentHelperLabel(const std::string& AText) override { Label = AText; }
  // Starts as on; the recognition check expects it to be on again once a docking is complete.
  bool TimerEnabled = true;
  std::string Label;
};

// Also the form in which rectangles go to ExpectEq: its ToText knows strings, booleans and what
// std::to_string takes, but no rectangle.
std::string RectText(const TRect& R) {
  return "(" + std::to_string(R.Left) + "," + std::to_string(R.Top) + ")-(" + std::to_string(R.Right) + "," +
         std::to_string(R.Bottom) + ")";
}
std::string RectText(const RECT& R) { return RectText(TRect{R.left, R.top, R.right, R.bottom}); }

// The table holds a position and a size, so right and bottom are sums: X 100 with a width of 700
// ends at 800. As in a Win32 RECT, that bound lies just outside the window.
TRect CreationRect(int AIndex) {
  const auto& W = Windows[AIndex];
  return {W.X, W.Y, W.X + W.Width, W.Y + W.Height};
}

// Only for the details of a failed check. Each item appears as its format with the byte count, for
// example "CF_DIB(136) ".
std::string ClipboardText(const TClipboardContent& AContent) {
  std::string R;
  for (const auto& I : AContent) R += I.Format + "(" + std::to_string(I.Data.size()) + ") ";
  return R;
}

// Every item of AExpected is in AActual with the same bytes.
bool ContainsAll(const TClipboardContent& AActual, const TClipboardContent& AExpected) {
  // Extra formats and longer data are accepted. The system offers text in converted formats of its
  // own, and a global memory block may be larger than was asked for, so the expected bytes are
  // compared as a prefix. An expected item without bytes asks only that its format is there.
  for (const auto& E : AExpected) {
    bool Found = false;
    for (const auto& A : AActual)
      if (A.Format == E.Format && A.Data.size() >= E.Data.size() &&
          std::equal(E.Data.begin(), E.Data.end(), A.Data.begin()))
        Found = true;
    if (!Found) return false;
  }
  return true;
}

bool HasFormat(const TClipboardContent& AContent, const std::string& AFormat) {
  for (const auto& I : AContent)
    if (I.Format == AFormat) return true;
  return false;
}

// Reads RRGGBB and compares each channel by itself against the picture's colour. With a tolerance
// of 12, a channel meant to be 100 may lie between 88 and 112. The length is tested first so that
// the three substr calls stay within the text.
bool ColourClose(const std::string& AHex, int ATolerance) {
  if (AHex.size() != 6) return false;
  const int R = std::stoi(AHex.substr(0, 2), nullptr, 16);
  const int G = std::stoi(AHex.substr(2, 2), nullptr, 16);
  const int B = std::stoi(AHex.substr(4, 2), nullptr, 16);
  return std::abs(R - PictureR) <= ATolerance && std::abs(G - PictureG) <= ATolerance &&
         std::abs(B - PictureB) <= ATolerance;
}

// Keeps empty parts: "a,,b" gives "a", "" and "b", and a text without a separator gives itself as
// the only part. The result therefore has one part more than there are separators, and it is never
// empty.
std::vector<std::string> SplitList(const std::string& AText, char ASep) {
  std::vector<std::string> R;
  std::size_t P = 0;
  for (std::size_t S = AText.find(ASep); S != std::string::npos; S = AText.find(ASep, P)) {
    R.push_back(AText.substr(P, S - P));
    P = S + 1;
  }
  R.push_back(AText.substr(P));
  return R;
}

bool EndsWithText(const std::string& AText, const std::string& AEnd) {
  // Guards the iterator below: with an ending longer than the text, end() minus its length would
  // point before the first character.
  if (AText.size() < AEnd.size()) return false;
  return std::equal(AEnd.begin(), AEnd.end(), AText.end() - static_cast<std::ptrdiff_t>(AEnd.size()),
                    [](char A, char B) {
                      // The cast is needed because tolower is undefined for negative values, and
                      // the bytes of a UTF-8 path can be negative as plain char.
                      return std::tolower(static_cast<unsigned char>(A)) == std::tolower(static_cast<unsigned char>(B));
                    });
}

// A PNG held in memory as top-down 32-bit BGRA pixels (straight alpha);
// empty when it does not decode.
std::vector<std::uint8_t> DecodePngBgra(const std::vector<std::uint8_t>& APng, UINT& AWidth, UINT& AHeight) {
  using win32::TComPtr;
  // Zeroed first, so a decoding that stops early leaves 0 by 0 and the caller's size check fails
  // as well.
  AWidth = AHeight = 0;
  TComPtr<IWICImagingFactory> Factory;
  TComPtr<IWICStream> Stream;
  TComPtr<IWICBitmapDecoder> Decoder;
  TComPtr<IWICBitmapFrameDecode> Frame;
  TComPtr<IWICFormatConverter> Converter;
  // One chain of conditions: the first failure skips the rest, so no step uses a pointer that an
  // earlier step did not fill. The thread must have COM initialised, which Run's TComScope sees
  // to. The converter brings other PNG pixel layouts to BGRA, so the caller can rely on four bytes
  // a pixel.
  if (APng.empty() ||
      FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                              Factory.ReceiveVoid())) ||
      FAILED(Factory->CreateStream(Stream.Receive())) ||
      FAILED(Stream->InitializeFromMemory(const_cast<BYTE*>(APng.data()), static_cast<DWORD>(APng.size()))) ||
      FAILED(Factory->CreateDecoder(GUID_ContainerFormatPng, nullptr, Decoder.Receive())) ||
      FAILED(Decoder->Initialize(Stream.Get(), WICDecodeMetadataCacheOnDemand)) ||
      FAILED(Decoder->GetFrame(0, Frame.Receive())) || FAILED(Factory->CreateFormatConverter(Converter.Receive())) ||
      FAILED(Converter->Initialize(Frame.Get(), GUID_WICPixelFormat32bppBGRA, WICBitmapDitherTypeNone, nullptr, 0.0,
                                   WICBitmapPaletteTypeCustom)) ||
      FAILED(Converter->GetSize(&AWidth, &AHeight)) || AWidth == 0 || AHeight == 0)
    return {};
  // Widened before the multiplication, so the product is not formed in 32 bits. Rows follow each
  // other without padding, which makes the stride AWidth * 4; a 48 by 32 picture takes 6144 bytes.
  std::vector<std::uint8_t> Pixels(static_cast<std::size_t>(AWidth) * AHeight * 4);
  if (FAILED(Converter->CopyPixels(nullptr, AWidth * 4, static_cast<UINT>(Pixels.size()), Pixels.data()))) return {};
  return Pixels;
}

// Child mode of the mutex check: 0 when the lock was won, 1 when refused.
int TryLockChild() {
  // Uses the Win32 services directly, because no platform object exists in this mode. The lock is
  // a temporary that ends with the return statement, so the parent learns the result from the exit
  // code alone.
  TSystemServices_Win32 System;
  return System.TryLockSingleInstance(MutexName) ? 0 : 1;
}

// The driver as a second process, waited for; its exit code. AInherit hands
// it every inheritable handle of ours.
int RunSelf(const std::vector<std::wstring>& AArguments, bool AInherit = false) {
  wchar_t Self[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, Self, MAX_PATH);
  // Kept in a variable of its own because CreateProcessW may write into the command line it is
  // given.
  std::wstring Line = BuildCommandLine(Self, AArguments);
  STARTUPINFOW Si{};
  Si.cb = sizeof Si;
  PROCESS_INFORMATION Pi{};
  // -1 marks a start that failed. The child modes answer with other codes, so a check can tell the
  // two apart.
  if (!CreateProcessW(Self, Line.data(), nullptr, nullptr, AInherit, 0, nullptr, nullptr, &Si, &Pi)) return -1;
  // The wait ends after a minute but does not kill the child. If it is still running then, the
  // exit code read below is STILL_ACTIVE, 259, which the callers do not expect, so the check fails
  // instead of hanging.
  WaitForSingleObject(Pi.hProcess, 60000);
  DWORD Code = 99;
  GetExitCodeProcess(Pi.hProcess, &Code);
  CloseHandle(Pi.hThread);
  CloseHandle(Pi.hProcess);
  return static_cast<int>(Code);
}

// The driver as a program that RunProgram runs: "--child <mode> ...".
// Each mode writes to its standard output unconverted (no CR added).
int ChildRun(int AArgc, wchar_t** AArgv) {
  // The modes echo, lots and handle return before the process id is written, because their output
  // is compared exactly. The modes after that point write the id as their first line, from which
  // CheckRunProgram learns which processes must be gone.
  const HANDLE Out = GetStdHandle(STD_OUTPUT_HANDLE);
  auto Write = [Out](const std::string& AText) {
    DWORD Written = 0;
    // A short write counts as failure too; the lots mode uses this to stop with exit code 1.
    return WriteFile(Out, AText.data(), static_cast<DWORD>(AText.size()), &Written, nullptr) && Written == AText.size();
  };
  const std::wstring Mode = AArgc >= 3 ? AArgv[2] : L"";
  // echo <exit code> <arguments>: what arrived, one argument a line.
  if (Mode == L"echo" && AArgc >= 4) {
    // Arguments start at index 4, after "--child", the mode and the exit code. An empty argument
    // gives an empty line, so it can be told from a missing one.
    for (int I = 4; I < AArgc; ++I) Write(Narrow(AArgv[I]) + "\n");
    return _wtoi(AArgv[3]);
  }
  // lots <bytes>: more than the pipe holds, so it blocks until read.
  if (Mode == L"lots" && AArgc >= 4) {
    const std::string Block(4096, 'x');
    // 300000 bytes go out as 73 blocks of 4096 and a last one of 992: Left falls by 4096 each
    // time, and the minimum cuts the final block.
    for (int Left = _wtoi(AArgv[3]); Left > 0; Left -= static_cast<int>(Block.size()))
      if (!Write(Block.substr(0, static_cast<std::size_t>(std::min<int>(Left, 4096))))) return 1;
    return 0;
  }
  // handle <value>: the file an inherited handle of that value names (0),
  // or none (1).
  if (Mode == L"handle" && AArgc >= 4) {
    // An inherited handle has the same value in the child as in the parent, so the number can
    // travel as text on the command line.
    const auto Value = static_cast<std::uintptr_t>(_wcstoui64(AArgv[3], nullptr, 10));
    wchar_t Path[MAX_PATH] = {};
    const DWORD Length =
        GetFinalPathNameByHandleW(reinterpret_cast<HANDLE>(Value), Path, MAX_PATH, FILE_NAME_NORMALIZED);
    // The call returns 0 when it fails and the needed size when the buffer is too small. Only a
    // length below MAX_PATH means that Path holds a name.
    const bool Named = Length > 0 && Length < MAX_PATH;
    Write(Named ? Narrow(Path) : std::string("none"));
    return Named ? 0 : 1;
  }
  // The process id first: the caller checks the process is gone.
  Write(std::to_string(GetCurrentProcessId()) + "\n");
  if (Mode == L"crash") {
    // A write to a read-only page of its own: a sure access violation (under
    // Wine a write through a null pointer did not always fault).
    auto* Page = static_cast<volatile int*>(VirtualAlloc(nullptr, 4096, MEM_RESERVE | MEM_COMMIT, PAGE_READONLY));
    // The pointer is volatile, so the store is really made. If it did not fault, the process would
    // end with 0, and the caller's check for a crash would fail.
    if (Page) *Page = 1;
    return 0;
  }
  // A breakpoint nobody catches: a crash of the warning-status kind.
  if (Mode == L"break") {
    // With nobody to handle it, the breakpoint exception ends the process and its code becomes the
    // exit code.
    DebugBreak();
    return 0;
  }
  // tree: starts a hanging copy of itself, names it, and hangs too.
  if (Mode == L"tree") {
    wchar_t Self[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, Self, MAX_PATH);
    std::wstring Line = BuildCommandLine(Self, {L"--child", L"hang"});
    STARTUPINFOW Si{};
    Si.cb = sizeof Si;
    PROCESS_INFORMATION Pi{};
    if (!CreateProcessW(Self, Line.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr, &Si, &Pi))
      return 3;
    // Written as the second line of digits, after this process's own id, so that the caller checks
    // both processes. The handles closed below are not needed for that, and closing them does not
    // end the copy.
    Write(std::to_string(Pi.dwProcessId) + "\n");
    CloseHandle(Pi.hThread);
    CloseHandle(Pi.hProcess);
  }
  // Long enough that only a kill ends it within the suite's time.
  if (Mode == L"hang" || Mode == L"tree") {
    ::Sleep(120000);
    return 0;
  }
  // An unknown mode lands here, and so does a known one with too few arguments, because its
  // condition above did not hold.
  return 2;
}

// Keeps what one run shares: the fake messenger's log, the settings, the adapters, the panel and
// the detector. The checks also share the desktop's foreground window, the clipboard and
// CurrentChatAssistant, so they are not independent: each docks to its own window first, and the
// order in Run counts where a check destroys a window or adds settings.
class TDriver {
 public:
  // Members are initialised in the order of their declaration, so FWorkDir is ready before FChecks
  // and FLog build their paths from it. They must read the member: the parameter has been moved
  // from by then. The result file is opened here, before the first check.
  TDriver(std::wstring AFakeExe, std::wstring AWorkDir)
      : FFakeExe(std::move(AFakeExe)),
        FWorkDir(std::move(AWorkDir)),
        FChecks(FWorkDir + L"\\results.txt"),
        FLog(FWorkDir + L"\\fake 信使 log.txt") {}

  int Run();

 private:
  TWindowSystem& Ws() { return TPlatform::Windows(); }
  TClipboard& Clipboard() { return TPlatform::Clipboard(); }
  // Asks the fake's control window on each call instead of keeping handles. StartFake polls this
  // until the answer is not null.
  HWND Fake(int AIndex) { return reinterpret_cast<HWND>(FakeCommand(fakemsg::CmdWindowHandle, AIndex)); }
  // The window belongs to another process, so the request alone proves nothing: the result tells
  // whether the front really changed while waiting.
  bool BringToFront(HWND AWnd) {
    Ws().SetForegroundWindow(H(AWnd));
    return WaitUntil([&] { return ::GetForegroundWindow() == AWnd; });
  }
  // Foreground + one detection tick; the adapter's class name or "".
  std::string DetectWith(HWND AWnd) {
    // The window has to be in front before the tick, since the detection judges the foreground
    // window. The tick leaves its result in CurrentChatAssistant, which the checks then use to
    // send.
    BringToFront(AWnd);
    FDetector->Tick();
    return CurrentChatAssistant ? CurrentChatAssistant->ClassName() : std::string();
  }

  // Each client program has a control window of its own, so the command also names the program.
  // AIndex counts in ClientWindows, not in Windows.
  HWND Client(int AIndex) {
    return reinterpret_cast<HWND>(FakeCommand(fakemsg::CmdWindowHandle, AIndex, ClientWindows[AIndex].Program));
  }
  // Throws when StartClients has not registered the program's log yet.
  TFakeLog& ClientLog(int AIndex) { return FClientLogs.at(ClientWindows[AIndex].Program); }
  // nullptr for a row of the agent's: it keeps its send key in the row.
  TSettingPart_Software* SettingOf(const std::string& AAdapter) {
    // Compared by its beginning, because the row's name follows in brackets. An adapter not named
    // here falls through to QQ's settings, so a new messenger among the client windows needs a
    // line of its own.
    if (AAdapter.starts_with("TChatAssistant_UserRow")) return nullptr;
    if (AAdapter == "TChatAssistant_WeChat") return FSetting.WeChat;
    if (AAdapter == "TChatAssistant_AliWorkBench") return FSetting.AliWorkBench;
    return FSetting.QQ;
  }

  void CheckDpiAwareness();
  bool StartFake();
  bool StartClients();
  void CheckClientWindows();
  void AddUserRows();
  void CheckClientRecognition();
  void CheckClientSending();
  void CheckWindowSystem();
  void CheckWindowRects();
  void CheckRecognition();
  void CheckWineDifferences();
  void CheckSending();
  void CheckPictures();
  void CheckFiles();
  void CheckClipboardEdges();
  void CheckHungWindow();
  void CheckSystemServices();
  void CheckRunProgram();
  void CheckVanishingWindow();
  void WriteGbkWidths();

  std::wstring FFakeExe;
  std::wstring FWorkDir;
  // Set in Run, not in the constructor. The test pictures and the files to send are created in it.
  std::wstring FFilesDir;
  TE2eChecks FChecks;
  TFakeLog FLog;
  // Registered as the active setting for the whole run. The checks change it directly, and the
  // adapters found by the detection see the change at their next call.
  TSettingField FSetting;
  TChatAssistantList FAssistants;
  TE2eHost FHost;
  TE2eDialogs FDialogs;
  // Declared before the detector, which is given its plain pointer: members are destroyed in
  // reverse order, so the detector goes first.
  std::unique_ptr<TE2ePanel> FPanel;
  std::unique_ptr<TChatWindowDetector> FDetector;
  // Looked up with operator[], which adds an empty path for an unknown key. A mistyped key thus
  // shows as a failed picture check, not as an exception.
  std::map<std::string, std::wstring> FPictures;
  // The key is the client's program file name, as ClientPrograms lists it.
  std::map<std::wstring, TFakeLog> FClientLogs;
};

bool TDriver::StartFake() {
  FChecks.Section("start");
  // The log path has blanks and Chinese: the argument must arrive whole.
  const std::string LogPath = Narrow(FWorkDir + L"\\fake 信使 log.txt");
  FChecks.Expect(TPlatform::System().StartProgram(Narrow(FFakeExe), {LogPath}), "the fake messenger starts");
  // Searching from record 0 is right here: the fake may have written "ready" before this line is
  // reached.
  const auto Ready = FLog.WaitFor(0, [](const auto& R) { return !R.empty() && R[0] == "ready"; });
  if (!FChecks.Expect(Ready.has_value(), "the fake messenger reports ready (its log path arrived intact)"))
    return false;
  // The fields after "ready" name one window each, with its result. A window that could not be
  // created is recorded as a failure, but the run goes on; only a missing answer of the control
  // window makes the start fail.
  for (std::size_t i = 1; i < Ready->size(); ++i)
    FChecks.Expect((*Ready)[i].ends_with("=ok"), "window created: " + (*Ready)[i]);
  return FChecks.Expect(WaitUntil([&] { return Fake(fakemsg::wiQQ) != nullptr; }), "the control window answers");
}

void TDriver::CheckWindowSystem() {
  FChecks.Section("window system");
  // Compares the backend's answers with the table the fake created its windows from. Two windows
  // need care: the hung one's caption is left to CheckHungWindow, and the maximised one has
  // neither the style nor the rectangle it was created with.
  for (int i = 0; i < fakemsg::wiCount; ++i) {
    const auto& W = Windows[i];
    const TWnd Wnd = H(Fake(i));
    const std::string Tag = W.Tag;
    FChecks.ExpectEq(Ws().GetClassName(Wnd), Narrow(W.ClassName), Tag + ": class name");
    if (i != fakemsg::wiHung) FChecks.ExpectEq(Ws().GetWindowText(Wnd), Narrow(W.Caption), Tag + ": caption");
    if (!W.Maximised) {
      FChecks.ExpectEq(Ws().GetStyle(Wnd), W.Style, Tag + ": style word read back exactly");
      FChecks.ExpectEq(Ws().GetStyleEx(Wnd), W.StyleEx, Tag + ": extended style word read back exactly");
      const auto Placement = Ws().GetScreenRect(Wnd);
      FChecks.Expect(Placement && *Placement == CreationRect(i), Tag + ": rectangle on the screen",
                     Placement ? RectText(*Placement) : "none");
    } else {
      // The table holds the style asked for at creation; the system adds WS_MAXIMIZE itself, so it
      // has to be added to the expected value.
      FChecks.ExpectEq(Ws().GetStyle(Wnd), W.Style | WS_MAXIMIZE, Tag + ": a maximised window carries WS_MAXIMIZE");
    }
    FChecks.Expect(Ws().IsWindow(Wnd) && Ws().IsWindowVisible(Wnd) && !Ws().IsIconic(Wnd),
                   Tag + ": a visible, not minimised window");
    FChecks.ExpectEq(Ws().GetParent(Wnd), TWnd{0}, Tag + ": top-level, no owner");
  }
  const TWnd AliIM = H(Fake(fakemsg::wiAliIM));
  const TWnd Child = Ws().FindChildWindow(AliIM, "StandardWindow", "contactlistpagecontainer");
  FChecks.Expect(Child != 0, "AliIM: the contact-list child is found by class and text");
  FChecks.Expect(Ws().FindChildWindow(AliIM, "standardwindow", "contactlistpagecontainer") != 0,
                 "the child's class name is matched without regard to case");
  FChecks.ExpectEq(Ws().FindChildWindow(AliIM, "StandardWindow", "other"), TWnd{0}, "a child with another text is not");
  FChecks.ExpectEq(Ws().FindChildWindow(H(Fake(fakemsg::wiAliWorkBench)), "StandardWindow", "contactlistpagecontainer"),
                   TWnd{0}, "AliWorkBench has no contact-list child");
  FChecks.ExpectEq(Ws().GetParent(Child), AliIM, "the child's parent");
  // The reference comes from GetWindowRect directly, not from the table, because the child does
  // not appear in it.
  const auto ChildRect = Ws().GetScreenRect(Child);
  RECT ChildScreen{};
  GetWindowRect(reinterpret_cast<HWND>(Child), &ChildScreen);
  FChecks.Expect(
      ChildRect && *ChildRect == TRect{ChildScreen.left, ChildScreen.top, ChildScreen.right, ChildScreen.bottom},
      "a child window's rectangle is in screen terms", ChildRect ? RectText(*ChildRect) : "none");
  // Checked against the Win32 call itself. The extra comparison with the window's X shows that the
  // frame was counted: without it, an answer equal to the window's own corner could pass
  // unnoticed.
  const TPoint Origin = Ws().ClientToScreen(AliIM, {0, 0});
  POINT Expected{0, 0};
  ClientToScreen(reinterpret_cast<HWND>(AliIM), &Expected);
  FChecks.Expect(Origin.X == Expected.x && Origin.Y == Expected.y && Origin.X > Windows[fakemsg::wiAliIM].X,
                 "client-to-screen maps the client origin");
  FChecks.Expect(Ws().ClientToScreen(0, {5, 7}) == TPoint{5, 7}, "client-to-screen of no window leaves the point");
  // GetWindowRect already answers in screen coordinates for a child. Mapping them again from the
  // parent would shift the rectangle by the parent's position, and this comparison would show it.
  FChecks.ExpectEq(RectText(TxWnd::GetNormalWindowRect(Child)), RectText(ChildScreen),
                   "the snapshot's rectangle of a child is mapped once");
  FChecks.ExpectEq(TxWnd::GetRootWindow(Child), AliIM, "the root walk ends at the top-level window");

  // A standard dialog owned by the panel makes it busy.
  FChecks.Expect(!HasOpenDialog(*FPanel), "the panel without a dialog is not busy");
  // WS_POPUP without WS_CHILD makes the panel the owner, not the parent. The dialog is never
  // shown, so being owned and existing is enough to make the panel busy.
  HWND Dialog = CreateWindowExW(0, L"#32770", L"提示", WS_POPUP | WS_CAPTION, 10, 10, 200, 100, FPanel->Wnd(), nullptr,
                                GetModuleHandleW(nullptr), nullptr);
  const auto Dialogs = Ws().FindTopLevelWindows("#32770");
  // Other programs may have #32770 windows too, so the check looks for this one in the list and
  // does not compare the count.
  FChecks.Expect(std::find(Dialogs.begin(), Dialogs.end(), H(Dialog)) != Dialogs.end(),
                 "the #32770 enumeration finds the dialog");
  FChecks.ExpectEq(Ws().GetParent(H(Dialog)), H(FPanel->Wnd()), "an owned top-level window reports its owner");
  FChecks.Expect(HasOpenDialog(*FPanel), "a standard dialog owned by the panel makes it busy");
  DestroyWindow(Dialog);
  FChecks.Expect(!HasOpenDialog(*FPanel), "busy no more once the dialog is gone");
  FChecks.ExpectEq(Ws().GetClassName(H(FPanel->Wnd())), std::string("QuilletE2EPanel"), "own window's class name");
}

void TDriver::CheckWindowRects() {
  FChecks.Section("window rectangles");
  // A maximised window stands where it is maximised, not at its restored rectangle.
  const HWND Max = Fake(fakemsg::wiQQMaximised);
  RECT Current{};
  GetWindowRect(Max, &Current);
  const auto Maximised = Ws().GetScreenRect(H(Max));
  // The second condition shows that the window has left its creation rectangle. If it had not been
  // maximised, the first comparison would prove nothing.
  FChecks.Expect(Maximised && *Maximised == TRect{Current.left, Current.top, Current.right, Current.bottom} &&
                     !(*Maximised == CreationRect(fakemsg::wiQQMaximised)),
                 "another process's maximised window: where it stands", Maximised ? RectText(*Maximised) : "none");
  // Windows of this process: Wine keeps their restored rectangle as Windows does.
  const TRect Restored{30, 40, 530, 440};
  // A window placement is given in workspace coordinates for ordinary windows but in screen
  // coordinates for tool windows, so a rectangle derived from it has to be right for both kinds.
  for (const DWORD StyleEx : {DWORD{0}, DWORD{WS_EX_TOOLWINDOW}}) {
    const std::string Tag = StyleEx ? "own tool window" : "own window";
    HWND Own =
        CreateWindowExW(StyleEx, L"QuilletE2EPanel", L"own", WS_OVERLAPPEDWINDOW, Restored.Left, Restored.Top,
                        Restored.Width(), Restored.Height(), nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    struct TStep {
      int Show;
      const char* Name;
    };
    // The steps build on each other. After SW_MAXIMIZE and then SW_MINIMIZE the expected rectangle
    // is the restored (30,40)-(530,440), not the maximised one the window had just before.
    for (const TStep& Step : {TStep{SW_SHOWNOACTIVATE, "shown"}, TStep{SW_MAXIMIZE, "maximised"},
                              TStep{SW_MINIMIZE, "minimised"}, TStep{SW_SHOWNORMAL, "restored"}}) {
      ShowWindow(Own, Step.Show);
      PumpFor(5);
      RECT Now{};
      GetWindowRect(Own, &Now);
      const bool Iconic = IsIconic(Own) != FALSE;
      // GetWindowRect is no reference for a minimised window, because it reports where the icon
      // stands. The known creation rectangle is used there, and the current one in the other
      // states.
      const TRect Want = Iconic ? Restored : TRect{Now.left, Now.top, Now.right, Now.bottom};
      const auto Got = Ws().GetScreenRect(H(Own));
      // The maximise step must also differ from the restored rectangle, or it would pass without
      // the window having grown.
      FChecks.Expect(Got && *Got == Want && (Step.Show != SW_MAXIMIZE || !(Want == Restored)),
                     Tag + " " + Step.Name + ": " + (Iconic ? "the restored rectangle" : "where it stands"),
                     (Got ? RectText(*Got) : "none") + " want " + RectText(Want));
    }
    DestroyWindow(Own);
  }
}

void TDriver::CheckRecognition() {
  FChecks.Section("recognition and docking");
  struct TCase {
    int Index;
    const char* Expected;
  };
  // Windows that dock and windows that do not take turns. Each entry without an adapter follows
  // one that docks, so the panel is visible beforehand and its hiding is really tested.
  const TCase Cases[] = {
      {fakemsg::wiQQ, "TChatAssistant_QQ"},
      {fakemsg::wiQQProfile, ""},
      {fakemsg::wiQQCRM, "TChatAssistant_QQCRM"},
      {fakemsg::wiQQCRMRemote, ""},
      {fakemsg::wiAliIM, "TChatAssistant_AliIM"},
      {fakemsg::wiAliIMMain, ""},
      {fakemsg::wiAliWorkBench, "TChatAssistant_AliWorkBench"},
      {fakemsg::wiQQMaximised, ""},
      {fakemsg::wiWeChat, "TChatAssistant_WeChat"},
  };
  for (const auto& C : Cases) {
    const HWND Wnd = Fake(C.Index);
    const std::string Tag = Windows[C.Index].Tag;
    const std::string Got = DetectWith(Wnd);
    FChecks.ExpectEq(Got, std::string(C.Expected), Tag + ": detection");
    if (*C.Expected) {
      const TRect Chat = CreationRect(C.Index);
      const bool IsQQ = C.Index == fakemsg::wiQQ;
      // QQ's panel stands 1 to the right and 8 in from top and bottom, the others' 8 to the right
      // and 6 in. A QQ window at (100,50)-(800,550) gives left 801, top 58 and bottom 542; another
      // messenger's gives 808, 56 and 544.
      const TRect Want{Chat.Right + (IsQQ ? 1 : 8), Chat.Top + (IsQQ ? 8 : 6), 9999, Chat.Bottom - (IsQQ ? 8 : 6)};
      FChecks.ExpectEq(RectText(CurrentChatAssistant->GetRightSideRect()), RectText(Want),
                       Tag + ": right-side rectangle");
      // The right edge is left out of the comparison, because the panel keeps its own width.
      const RECT P = FPanel->ScreenRect();
      FChecks.Expect(FPanel->Visible() && P.left == Want.Left && P.top == Want.Top && P.bottom == Want.Bottom,
                     Tag + ": the panel docks there", RectText(P));
      FChecks.ExpectEq(FHost.Label, std::string(C.Expected), Tag + ": the helper label names the adapter");
      FChecks.Expect(FHost.TimerEnabled, Tag + ": the detection timer is back on after docking");
    } else {
      FChecks.Expect(!FPanel->Visible(), Tag + ": a non-chat window in front hides the docked panel");
    }
  }
  // A steady chat window: the tick changes nothing.
  DetectWith(Fake(fakemsg::wiQQ));
  // A copy of the global snapshot. The second tick sees the same window again and must leave the
  // snapshot equal and the adapter set.
  const TForegroundWindowParams Before = ChatWindowParams;
  FDetector->Tick();
  FChecks.Expect(ChatWindowParams == Before && CurrentChatAssistant != nullptr, "a steady chat window stays docked");
  // Switched off: QQ's windows are not docked.
  FSetting.QQ->IsUsed = false;
  // QQ CRM has a switch of its own. Docking to it first also means that the next line starts from
  // a docked state, so an empty answer for QQ comes from the switch.
  FChecks.ExpectEq(DetectWith(Fake(fakemsg::wiQQCRM)), std::string("TChatAssistant_QQCRM"), "QQ CRM still docks");
  FChecks.ExpectEq(DetectWith(Fake(fakemsg::wiQQ)), std::string(), "QQ switched off: its chat window is not docked");
  // Switched back on because later checks dock to QQ again.
  FSetting.QQ->IsUsed = true;
}

void TDriver::CheckWineDifferences() {
  // These expectations describe Wine. If one of them fails after a change of Wine, the behaviour
  // of the platform has changed, and the checks that depend on it have to be looked at again.
  FChecks.Section("Wine's known differences (expected here, not on Windows)");
  // 1. Another process's minimised window: its "restored" rectangle is where
  // it stands minimised (Windows: the rectangle it restores to).
  const HWND Profile = Fake(fakemsg::wiQQProfile);
  ShowWindow(Profile, SW_MINIMIZE);
  WaitUntil([&] { return IsIconic(Profile) != FALSE; });
  RECT Iconic{};
  GetWindowRect(Profile, &Iconic);
  const auto Minimised = Ws().GetScreenRect(H(Profile));
  // The second half makes sure that the rectangle differs from the creation rectangle, so the
  // window was really minimised when it was read.
  FChecks.Expect(Minimised && *Minimised == TRect{Iconic.left, Iconic.top, Iconic.right, Iconic.bottom} &&
                     !(*Minimised == CreationRect(fakemsg::wiQQProfile)),
                 "another process's minimised window: restored rectangle = current rectangle",
                 Minimised ? RectText(*Minimised) + " current " + RectText(Iconic) : "none");
  // Restored and waited for, so the window has its normal rectangle again when later checks bring
  // it to the front.
  ShowWindow(Profile, SW_RESTORE);
  WaitUntil([&] { return IsIconic(Profile) == FALSE; });

  // 2. No foreground event hook fires.
  static int ForegroundEvents = 0;
  // The counter is static because the hook takes a plain function pointer: its lambda cannot
  // capture a local.
  ForegroundEvents = 0;
  HWINEVENTHOOK Hook = SetWinEventHook(
      EVENT_SYSTEM_FOREGROUND, EVENT_SYSTEM_FOREGROUND, nullptr,
      [](HWINEVENTHOOK, DWORD, HWND, LONG, LONG, DWORD, DWORD) { ++ForegroundEvents; }, 0, 0, WINEVENT_OUTOFCONTEXT);
  BringToFront(Fake(fakemsg::wiQQCRM));
  BringToFront(Fake(fakemsg::wiAliIM));
  // An out-of-context hook is delivered through the message queue of the thread that set it.
  // Without pumping, a count of 0 would say nothing.
  PumpFor(20);
  FChecks.Expect(
      ForegroundEvents == 0, "no foreground event reaches a hook",
      "hook " + std::string(Hook ? "installed" : "refused") + ", events " + std::to_string(ForegroundEvents));
  if (Hook) UnhookWinEvent(Hook);

  // 3. The foreground lock is not enforced: a background process takes the front.
  FChecks.Expect(GetForegroundWindow() == Fake(fakemsg::wiAliIM), "another process's window is in front");
  LockSetForegroundWindow(LSFW_LOCK);
  SetForegroundWindow(Fake(fakemsg::wiAliWorkBench));
  FChecks.Expect(WaitUntil([&] { return GetForegroundWindow() == Fake(fakemsg::wiAliWorkBench); }),
                 "a background process brings a window to the front despite the lock");
  // Taken back at once, because the checks that follow rely on bringing windows to the front.
  LockSetForegroundWindow(LSFW_UNLOCK);
}

void TDriver::CheckSending() {
  FChecks.Section("sending text and picture");
  // The blanks at both ends, the line break and the check mark are there to show that the text is
  // neither trimmed nor converted on its way.
  const std::string Text = "  您好，欢迎光临！\r\n订单已发货 ✓  ";
  struct TCase {
    int Index;
    TMessageKey Key;
    const char* ExpectedKey;  // "" for none
  };
  // Each messenger gets a different key setting, and mkDefault must end in the same Alt+S as
  // mkAltS. The empty string stands for mkNone, where no key may be pressed.
  const TCase Cases[] = {
      {fakemsg::wiQQ, TMessageKey::mkDefault, "Alt+S"},           {fakemsg::wiQQCRM, TMessageKey::mkEnter, "Enter"},
      {fakemsg::wiAliIM, TMessageKey::mkCtrlEnter, "Ctrl+Enter"}, {fakemsg::wiAliWorkBench, TMessageKey::mkNone, ""},
      {fakemsg::wiWeChat, TMessageKey::mkAltS, "Alt+S"},
  };
  {
    // Wine loads much on first use; one unchecked send first.
    DetectWith(Fake(fakemsg::wiQQ));
    FSetting.QQ->SetMessageKeyT(TMessageKey::mkEnter);
    // A position in the log, taken before the action: WaitFor and Select then look only at records
    // written after it. Taking it after the send could miss a record that arrived quickly.
    const std::size_t Mark = FLog.Count();
    CurrentChatAssistant->SendTextAndImage("预热", Narrow(FPictures["png"]));
    // The size is tested before the fields are read, as the log also holds shorter records. The
    // key record is the last thing a send leaves, so the pastes are in the log once it arrives.
    FLog.WaitFor(Mark, [&](const auto& R) { return R.size() >= 3 && R[0] == "key" && R[1] == "qq"; });
  }
  for (const auto& C : Cases) {
    const std::string Tag = Windows[C.Index].Tag;
    const std::string Adapter = DetectWith(Fake(C.Index));
    // Without an adapter CurrentChatAssistant is null, so the rest of the case has to be skipped.
    if (!FChecks.Expect(!Adapter.empty(), Tag + ": docked before the send")) continue;
    CurrentChatAssistant->GetMessageKey_ForSendText();
    // The key is changed after the docking: the adapter already chosen must read it at the time of
    // the send.
    switch (C.Index) {
      case fakemsg::wiQQ: FSetting.QQ->SetMessageKeyT(C.Key); break;
      case fakemsg::wiQQCRM: FSetting.QQCRM->SetMessageKeyT(C.Key); break;
      case fakemsg::wiAliIM: FSetting.AliIM->SetMessageKeyT(C.Key); break;
      case fakemsg::wiAliWorkBench: FSetting.AliWorkBench->SetMessageKeyT(C.Key); break;
      default: FSetting.WeChat->SetMessageKeyT(C.Key); break;
    }
    // The agent's clipboard: text, a picture and private data of another program.
    const TClipboardContent Agent = {
        {"CF_UNICODETEXT", {}}, {"Quillet Agent Data", {1, 2, 3, 4, 5}}, {"CF_DIB", MakeDib(5, 4, 0x10, 0x20, 0x30)}};
    // The text item in the table is empty; its bytes are filled in on this copy.
    TClipboardContent AgentContent = Agent;
    const std::wstring AgentText = L"坐席自己的内容";
    // Size plus one takes the terminating zero along, which CF_UNICODETEXT needs: seven characters
    // and the zero make 16 bytes.
    AgentContent[0].Data.assign(reinterpret_cast<const std::uint8_t*>(AgentText.c_str()),
                                reinterpret_cast<const std::uint8_t*>(AgentText.c_str() + AgentText.size() + 1));
    FChecks.Expect(Clipboard().RestoreSnapshot(AgentContent), Tag + ": the agent's clipboard is set");
    // Leave the chat window first, so the send has to bring it back.
    BringToFront(Fake(fakemsg::wiQQProfile));

    const std::size_t Mark = FLog.Count();
    const bool Sent = CurrentChatAssistant->SendTextAndImage(Text, Narrow(FPictures["png"]));
    FChecks.Expect(Sent, Tag + ": SendTextAndImage returns true");
    // Waited for by itself, so that a key record that comes too early cannot hide a missing
    // picture.
    const auto Picture = FLog.WaitFor(
        Mark, [&](const auto& R) { return R.size() >= 3 && R[0] == "paste" && R[1] == Tag && R[2] == "picture"; });
    FChecks.Expect(Picture.has_value(), Tag + ": the picture is pasted");
    if (*C.ExpectedKey) {
      FLog.WaitFor(Mark, [&](const auto& R) { return R.size() >= 3 && R[0] == "key" && R[1] == Tag; });
    } else {
      // A key we press ourselves closes the record: nothing may come before it.
      TPlatform::Keyboard().KeyEvent(VK::Return, false, false);
      TPlatform::Keyboard().KeyEvent(VK::Return, true, false);
      FLog.WaitFor(Mark, [&](const auto& R) { return R.size() >= 3 && R[0] == "key" && R[1] == Tag; });
    }
    // A paste record holds "paste", the window's tag and the kind. A text follows escaped in field
    // 3; a picture has its size in field 3 and its colour in field 5. The last field lists the
    // clipboard formats that were offered.
    const auto Pastes = FLog.Select(Mark, "paste", Tag);
    const auto Keys = FLog.Select(Mark, "key", Tag);
    FChecks.Expect(Pastes.size() == 2, Tag + ": two pastes, text then picture", std::to_string(Pastes.size()));
    if (Pastes.size() == 2) {
      // Unescape undoes the log's own quoting, so the line break and blanks of the sent text can
      // be compared exactly.
      FChecks.Expect(Pastes[0][2] == "text" && Unescape(Pastes[0][3]) == Text, Tag + ": the text arrives unchanged",
                     Pastes[0][2] + " " + Unescape(Pastes[0].size() > 3 ? Pastes[0][3] : ""));
      FChecks.Expect(
          Pastes[1][2] == "picture" && Pastes[1][3] == "48x32" && Pastes[1].size() > 5 && ColourClose(Pastes[1][5], 0),
          Tag + ": the picture arrives with its size and colour",
          Pastes[1].size() > 5 ? Pastes[1][3] + " " + Pastes[1][5] : "short record");
      // Text and picture are two separate clipboard writes, so each must carry the three marker
      // formats by itself.
      for (const auto& P : Pastes) {
        const auto Formats = SplitList(P.back(), ',');
        auto Has = [&](const char* F) { return std::find(Formats.begin(), Formats.end(), F) != Formats.end(); };
        FChecks.Expect(Has("ExcludeClipboardContentFromMonitorProcessing") && Has("CanIncludeInClipboardHistory") &&
                           Has("CanUploadToCloudClipboard"),
                       Tag + ": the pasted " + P[2] + " is marked for clipboard-history tools", P.back());
      }
    }
    if (*C.ExpectedKey) {
      FChecks.Expect(Keys.size() == 1 && Keys[0][2] == C.ExpectedKey, Tag + ": the send key " + C.ExpectedKey,
                     Keys.empty() ? "none" : Keys[0][2]);
    } else {
      // Exactly one key, and it is the Enter pressed above: a second record would be a key that
      // the send pressed although mkNone was set.
      FChecks.Expect(Keys.size() == 1 && Keys[0][2] == "Enter", Tag + ": no send key (only our own Enter after it)",
                     Keys.empty() ? "none" : Keys[0][2]);
    }
    if (C.Index == fakemsg::wiWeChat) {
      const auto Clicks = FLog.Select(Mark, "click", Tag);
      const auto& W = Windows[C.Index];
      // The click is counted from the window's lower right corner: a window of 700 by 500 gets it
      // at 600,460. A second click would fail the check too.
      FChecks.Expect(
          Clicks.size() == 1 && Clicks[0][2] == std::to_string(W.Width - 100) + "," + std::to_string(W.Height - 40),
          "wechat: the input box gets the click at (width - 100, height - 40)", Clicks.empty() ? "none" : Clicks[0][2]);
    }
    // The marker formats belong to the content written for the paste. Their absence shows that
    // this content is gone and the agent's own is back in its place.
    const auto After = Clipboard().TakeSnapshot();
    FChecks.Expect(After && ContainsAll(*After, AgentContent) && !HasFormat(*After, "CanIncludeInClipboardHistory"),
                   Tag + ": the agent's clipboard is back, all of it", After ? ClipboardText(*After) : "unreadable");
    FChecks.ExpectEq(H(GetForegroundWindow()), H(Fake(C.Index)), Tag + ": the chat window is in front");
  }
  // Paste only: no key.
  DetectWith(Fake(fakemsg::wiQQ));
  // A mark of its own, so the records of the QQ case in the loop above are not counted again.
  const std::size_t Mark = FLog.Count();
  FChecks.Expect(CurrentChatAssistant->PasteTextAndImage("只粘贴", ""), "PasteTextAndImage with text only");
  // Our own Enter closes the record here as well. If the paste had sent a key, two key records
  // would follow the mark.
  TPlatform::Keyboard().KeyEvent(VK::Return, false, false);
  TPlatform::Keyboard().KeyEvent(VK::Return, true, false);
  FLog.WaitFor(Mark, [&](const auto& R) { return R.size() >= 3 && R[0] == "key" && R[1] == "qq"; });
  const auto Pastes = FLog.Select(Mark, "paste", "qq");
  const auto Keys = FLog.Select(Mark, "key", "qq");
  FChecks.Expect(Pastes.size() == 1 && Pastes[0][2] == "text" && Unescape(Pastes[0][3]) == "只粘贴",
                 "paste only: the text arrives");
  FChecks.Expect(Keys.size() == 1 && Keys[0][2] == "Enter", "paste only: no send key");
  // Blanks alone count as no text, so with no picture either there is nothing to paste.
  FChecks.Expect(!CurrentChatAssistant->PasteTextAndImage("   ", ""), "blanks only and no picture: false");
}

void TDriver::CheckPictures() {
  FChecks.Section("pictures");
  DetectWith(Fake(fakemsg::wiQQ));
  // With mkNone the Enter pressed below is the only key expected, so waiting for it covers the
  // whole send.
  FSetting.QQ->SetMessageKeyT(TMessageKey::mkNone);
  struct TCase {
    const char* Key;
    int Tolerance;
    bool Pasted;
  };
  // JPEG changes colours slightly, hence the tolerance of 12; the other formats must match
  // exactly. The .dat file holds BMP data, so the decoding has to go by the content and not by the
  // ending. The undecodable file still counts as sent, because its text goes out.
  const TCase Cases[] = {{"bmp", 0, true},       {"gif", 0, true},         {"jpg", 12, true},
                         {"jpeg", 12, true},     {"png", 0, true},         {"PNG-upper", 0, true},
                         {"other-ext", 0, true}, {"outside-gbk", 0, true}, {"undecodable", 0, false}};
  for (const auto& C : Cases) {
    const std::wstring Path = FPictures[C.Key];
    const std::size_t Mark = FLog.Count();
    FChecks.Expect(CurrentChatAssistant->SendTextAndImage("图" + std::string(C.Key), Narrow(Path)),
                   std::string(C.Key) + ": sent");
    TPlatform::Keyboard().KeyEvent(VK::Return, false, false);
    TPlatform::Keyboard().KeyEvent(VK::Return, true, false);
    FLog.WaitFor(Mark, [&](const auto& R) { return R.size() >= 3 && R[0] == "key" && R[1] == "qq"; });
    const auto Pastes = FLog.Select(Mark, "paste", "qq");
    if (C.Pasted) {
      // The size test comes before fields 3 and 5 are read, and the short circuit keeps a case
      // with too few pastes from indexing past the end.
      FChecks.Expect(Pastes.size() == 2 && Pastes[1][2] == "picture" && Pastes[1][3] == "48x32" &&
                         Pastes[1].size() > 5 && ColourClose(Pastes[1][5], C.Tolerance),
                     std::string(C.Key) + ": text, then the decoded picture",
                     Pastes.size() == 2 && Pastes[1].size() > 5 ? Pastes[1][3] + " " + Pastes[1][5]
                                                                : std::to_string(Pastes.size()) + " pastes");
    } else {
      FChecks.Expect(Pastes.size() == 1 && Pastes[0][2] == "text", std::string(C.Key) + ": only the text is pasted",
                     std::to_string(Pastes.size()) + " pastes");
    }
  }
  // A missing picture with text: only the text; without text: nothing at all.
  const std::string Missing = Narrow(FFilesDir + L"\\没有这个文件.png");
  std::size_t Mark = FLog.Count();
  FChecks.Expect(CurrentChatAssistant->SendTextAndImage("缺图", Missing), "missing picture with text: sent");
  TPlatform::Keyboard().KeyEvent(VK::Return, false, false);
  TPlatform::Keyboard().KeyEvent(VK::Return, true, false);
  FLog.WaitFor(Mark, [&](const auto& R) { return R.size() >= 3 && R[0] == "key" && R[1] == "qq"; });
  const auto Pastes = FLog.Select(Mark, "paste", "qq");
  FChecks.Expect(Pastes.size() == 1 && Pastes[0][2] == "text", "missing picture: only the text is pasted");
  // The system raises this number with each change of the clipboard. An equal number therefore
  // excludes even a write that was undone afterwards, which comparing the content could not.
  const auto Sequence = Clipboard().SequenceNumber();
  FChecks.Expect(!CurrentChatAssistant->SendTextAndImage("", Missing), "missing picture, no text: false");
  FChecks.ExpectEq(Clipboard().SequenceNumber(), Sequence, "missing picture, no text: the clipboard is untouched");
  // The backend alone.
  FChecks.Expect(!Clipboard().WritePicture(Missing, true), "backend: a missing picture is refused");
  FChecks.Expect(!Clipboard().WritePicture(Narrow(FPictures["undecodable"]), true),
                 "backend: an undecodable picture is refused");
  FChecks.ExpectEq(Clipboard().SequenceNumber(), Sequence, "backend: a refused picture leaves the clipboard alone");

  // Transparent parts arrive white, not in the colour the file keeps under them.
  FChecks.Expect(Clipboard().WritePicture(Narrow(FPictures["transparent"]), false),
                 "transparent PNG: on the clipboard");
  const auto Content = Clipboard().TakeSnapshot();
  std::vector<std::uint8_t> Dib;
  std::vector<std::uint8_t> Png;
  // An unreadable clipboard gives an empty list here, so Dib and Png stay empty and the checks on
  // the PNG report it.
  for (const auto& Item : Content ? *Content : TClipboardContent{}) {
    if (Item.Format == "CF_DIB") Dib = Item.Data;
    if (Item.Format == "PNG") Png = Item.Data;
  }
  // Beside the DIB goes a PNG that keeps the transparency.
  UINT PngWidth = 0;
  UINT PngHeight = 0;
  const auto Bgra = DecodePngBgra(Png, PngWidth, PngHeight);
  // The length is tested first, so the four signature bytes can be read.
  FChecks.Expect(Png.size() > 8 && Png[0] == 0x89 && Png[1] == 'P' && Png[2] == 'N' && Png[3] == 'G',
                 "transparent PNG: a \"PNG\" format beside CF_DIB", std::to_string(Png.size()) + " bytes");
  FChecks.Expect(PngWidth == PictureWidth && PngHeight == PictureHeight, "transparent PNG: the PNG has the size",
                 std::to_string(PngWidth) + "x" + std::to_string(PngHeight));
  // Skipped when the PNG did not decode; the size check above has then already failed.
  for (int Band = 0; Band < 3 && !Bgra.empty(); ++Band) {
    const TBand& B = TransparentBands[Band];
    // The middle of the band on the middle row. In a picture of 48 by 32 the columns are 8, 24 and
    // 40, and the first sample lies at (16 * 48 + 8) * 4 = 3104.
    const std::size_t At =
        (static_cast<std::size_t>(PictureHeight / 2) * PngWidth + PictureWidth * (2 * Band + 1) / 6) * 4;
    // The bytes stand in the order blue, green, red, alpha. The colour is compared only where
    // alpha is not 0, since under a fully transparent pixel it cannot be seen.
    const bool Same =
        Bgra[At + 3] == B.Alpha && (B.Alpha == 0 || (Bgra[At + 2] == B.R && Bgra[At + 1] == B.G && Bgra[At] == B.B));
    FChecks.Expect(Same, "transparent PNG: band " + std::to_string(Band) + " keeps its colour and alpha in the PNG",
                   "alpha " + std::to_string(Bgra[At + 3]));
  }
  for (int Band = 0; Band < 3; ++Band) {
    const TBand& B = TransparentBands[Band];
    // Mixes the channel with white by its alpha; the added 127 rounds the division. Alpha 255
    // keeps the channel and alpha 0 gives 255. A channel of 0 with alpha 128 gives (32385 + 127) /
    // 255 = 127.
    auto Blend = [&](unsigned AChannel) { return (AChannel * B.Alpha + 255u * (255u - B.Alpha) + 127u) / 255u; };
    const std::uint32_t Want = (Blend(B.R) << 16) | (Blend(B.G) << 8) | Blend(B.B);
    const auto Got = DibPixel(Dib, PictureWidth * (2 * Band + 1) / 6, PictureHeight / 2);
    char Text[32];
    std::snprintf(Text, sizeof Text, "got %06X, want %06X", Got ? static_cast<unsigned>(*Got) : 0u,
                  static_cast<unsigned>(Want));
    FChecks.Expect(
        Got && *Got == Want,
        "transparent PNG: band " + std::to_string(Band) + " (alpha " + std::to_string(B.Alpha) + ") blended onto white",
        Text);
  }
}

void TDriver::CheckFiles() {
  FChecks.Section("files");
  struct TCase {
    int Index;
    std::wstring Name;
    const char* ExpectedKey;
  };
  // WeChat's adapter presses the send key after a file too; QQ and AliIM only paste it. The names
  // bring in a blank, full-width brackets, Korean and an emoji, so the path has to stay Unicode
  // all the way.
  const TCase Cases[] = {{fakemsg::wiQQ, L"报价单 2024.txt", ""},
                         {fakemsg::wiWeChat, L"合同（最终版）.txt", "Ctrl+Enter"},
                         {fakemsg::wiAliIM, L"파일_😀_名.txt", ""}};
  FSetting.WeChat->SetMessageKeyT(TMessageKey::mkCtrlEnter);
  for (const auto& C : Cases) {
    const std::string Tag = Windows[C.Index].Tag;
    const std::wstring Path = FFilesDir + L"\\" + C.Name;
    WriteBytes(Path, "quillet e2e file");
    DetectWith(Fake(C.Index));
    // The agent had copied files of its own.
    const std::wstring AgentPath = FFilesDir + L"\\坐席的文件.txt";
    WriteBytes(AgentPath, "agent");
    // Set as a cut, so the restored clipboard must also bring back the effect: content restored as
    // a copy would not match the snapshot.
    FChecks.Expect(Clipboard().WriteFileList({Narrow(AgentPath)}, TDropEffect::deMove, false),
                   Tag + ": the agent's file list (cut) is set");
    // Taken from the clipboard, not built by hand, so the comparison afterwards includes what the
    // system itself reports for such a list.
    const auto Agent = Clipboard().TakeSnapshot();
    const std::size_t Mark = FLog.Count();
    // The blanks around the path must be trimmed by SendFile, since the record below has to show
    // the bare path.
    FChecks.Expect(CurrentChatAssistant->SendFile("  " + Narrow(Path) + " "), Tag + ": SendFile returns true");
    if (!*C.ExpectedKey) {
      TPlatform::Keyboard().KeyEvent(VK::Return, false, false);
      TPlatform::Keyboard().KeyEvent(VK::Return, true, false);
    }
    FLog.WaitFor(Mark, [&](const auto& R) { return R.size() >= 3 && R[0] == "key" && R[1] == Tag; });
    const auto Pastes = FLog.Select(Mark, "paste", Tag);
    const auto Keys = FLog.Select(Mark, "key", Tag);
    // The "1" is the copy effect. The agent's own list was a cut, so an effect left over from it
    // would show here.
    FChecks.Expect(Pastes.size() == 1 && Pastes[0][2] == "files" && Pastes[0].size() > 5 && Pastes[0][3] == "wide" &&
                       Pastes[0][4] == "1" && Unescape(Pastes[0][5]) == Narrow(Path),
                   Tag + ": the file list arrives (wide, copy, the path intact)",
                   Pastes.empty() || Pastes[0].size() < 6
                       ? "none"
                       : Pastes[0][3] + " " + Pastes[0][4] + " " + Unescape(Pastes[0][5]));
    // Where the adapter presses nothing, the Enter sent above is the one key that may appear.
    const std::string WantKey = *C.ExpectedKey ? C.ExpectedKey : "Enter";
    FChecks.Expect(Keys.size() == 1 && Keys[0][2] == WantKey,
                   Tag + (*C.ExpectedKey ? ": the file send key" : ": no file send key"),
                   Keys.empty() ? "none" : Keys[0][2]);
    const auto After = Clipboard().TakeSnapshot();
    FChecks.Expect(Agent && After && ContainsAll(*After, *Agent), Tag + ": the agent's file list is back",
                   After ? ClipboardText(*After) : "unreadable");
  }
}

void TDriver::CheckClipboardEdges() {
  FChecks.Section("clipboard edges");
  TClipboard& Cb = Clipboard();
  FChecks.Expect(Cb.WriteText("序号测试", false), "text written");
  // Reading must not change this number: a changed one would look like a new write to a program
  // that watches the clipboard.
  const auto Seq = Cb.SequenceNumber();
  FChecks.Expect(Cb.ReadText() == std::optional<std::string>("序号测试"), "text read back");
  FChecks.ExpectEq(Cb.SequenceNumber(), Seq, "reading leaves the sequence number");
  FChecks.Expect(Cb.WriteText("再写一次", false) && Cb.SequenceNumber() != Seq, "a write changes the sequence number");

  // An empty clipboard before the send is empty after it.
  FChecks.Expect(Cb.RestoreSnapshot({}), "the clipboard emptied");
  FChecks.Expect(!Cb.ReadText().has_value(), "no text on an empty clipboard");
  DetectWith(Fake(fakemsg::wiQQ));
  FSetting.QQ->SetMessageKeyT(TMessageKey::mkEnter);
  std::size_t Mark = FLog.Count();
  FChecks.Expect(CurrentChatAssistant->SendTextAndImage("空剪贴板", ""), "send with an empty clipboard");
  FLog.WaitFor(Mark, [&](const auto& R) { return R.size() >= 3 && R[0] == "key" && R[1] == "qq"; });
  const auto Empty = Cb.TakeSnapshot();
  // A snapshot without items means a clipboard that was read and is empty; no snapshot at all
  // means it could not be opened. Both conditions are needed to tell them apart.
  FChecks.Expect(Empty && Empty->empty(), "the clipboard is empty again afterwards",
                 Empty ? ClipboardText(*Empty) : "unreadable");

  // Held open by another program.
  FChecks.Expect(Cb.WriteText("锁之前", false), "text before the lock");
  // The calls below have to run while the fake still holds the clipboard. It reports the end of
  // the lock with a "clipboard-released" record, which is waited for further down.
  FChecks.ExpectEq(static_cast<int>(FakeCommand(fakemsg::CmdLockClipboard, 4000)), 1,
                   "another program holds the clipboard");
  FChecks.Expect(!Cb.WriteText("锁住了", true), "locked: writing text fails");
  FChecks.Expect(!Cb.TakeSnapshot().has_value(), "locked: no snapshot");
  FChecks.Expect(!Cb.RestoreSnapshot({}), "locked: no restore");
  FChecks.Expect(!Cb.WriteFileList({"C:\\x.txt"}, TDropEffect::deCopy, true), "locked: no file list");
  Mark = FLog.Count();
  // The send must give up here. Pressing the paste key although its own text could not be written
  // would put the agent's earlier content into the customer's chat.
  const bool Sent = CurrentChatAssistant->SendTextAndImage("锁住时发送", "");
  FChecks.Expect(!Sent, "locked: the send reports failure (nothing of the agent's is pasted)");
  FChecks.Expect(!FDialogs.Texts.empty() && FDialogs.Texts.back() == "剪贴板正被其它程序占用，没有发送。请稍后再试。",
                 "locked: the agent is told");
  // Waited for before the pastes are counted, and so that the clipboard can be opened again for
  // the last check.
  FLog.WaitFor(Mark, [](const auto& R) { return !R.empty() && R[0] == "clipboard-released"; });
  FChecks.ExpectEq(FLog.Select(Mark, "paste", "qq").size(), std::size_t{0}, "locked: nothing was pasted");
  FChecks.Expect(Cb.ReadText() == std::optional<std::string>("锁之前"), "released: the earlier text is still there");
}

void TDriver::CheckHungWindow() {
  FChecks.Section("hung window");
  const TWnd Hung = H(Fake(fakemsg::wiHung));
  // The reference before the hang: it shows that the empty caption read later comes from the
  // window not answering.
  FChecks.ExpectEq(Ws().GetWindowText(Hung), Narrow(Windows[fakemsg::wiHung].Caption), "caption while it answers");
  const std::size_t Mark = FLog.Count();
  FChecks.ExpectEq(static_cast<int>(FakeCommand(fakemsg::CmdHang, 8000)), 1, "the window stops answering");
  PumpFor(5);
  // The read has to end by itself with an empty text. Without a limit it would block the driver
  // for as long as the window hangs.
  FChecks.ExpectEq(Ws().GetWindowText(Hung), std::string(), "hung: the caption read gives up and is empty");
  // A click that waited for the window would return only after the hang.
  Ws().ClickClientPoint(Hung, {10, 10});
  // If the click had waited for the window, the hang would be over by now and the caption readable
  // again. The empty text therefore proves that the click returned early.
  FChecks.ExpectEq(Ws().GetWindowText(Hung), std::string(), "hung: the click gives up while the window still hangs");
  FChecks.ExpectEq(FLog.Select(Mark, "click", "hung").size(), std::size_t{0}, "hung: the click was not taken yet");
  TForegroundWindowParams S;
  S.Init_By(Hung);
  // Class name and style are kept by the system and need no answer from the window's thread, so
  // the snapshot can hold them although the caption is missing.
  FChecks.Expect(S.CurrentCaption.empty() && S.CurrentClassName == "TXGuiFoundation" && S.CurrentStyle == 0x960F0000u,
                 "hung: the snapshot has everything but the caption");
  // This wait also keeps the checks that follow from starting while the window still hangs.
  FChecks.Expect(WaitUntil([&] { return !Ws().GetWindowText(Hung).empty(); }, 30000),
                 "the caption is back once it answers");
  // Whether a click given up on still arrives later is the system's affair.
  FChecks.Note("hung: clicks taken after the hang: " + std::to_string(FLog.Select(Mark, "click", "hung").size()));
}

void TDriver::CheckVanishingWindow() {
  FChecks.Section("vanishing window");
  const HWND Vanishing = Fake(fakemsg::wiVanishing);
  FChecks.ExpectEq(DetectWith(Vanishing), std::string("TChatAssistant_QQ"), "docked to a chat window");
  TForegroundWindowParams S;
  // Taken while the window lives, for the comparison after its end further down.
  S.Init_By(H(Vanishing));
  FChecks.ExpectEq(static_cast<int>(FakeCommand(fakemsg::CmdDestroy, fakemsg::wiVanishing)), 1,
                   "the window is destroyed");
  const TWnd Gone = H(Vanishing);
  FChecks.Expect(!Ws().IsWindow(Gone) && !Ws().IsWindowVisible(Gone) && !Ws().IsIconic(Gone), "no longer a window");
  // These values are the backend's form of no answer: empty texts, zero styles, no rectangle, no
  // child, not cloaked. The adapters compare them like any others, so none of the queries may
  // throw.
  FChecks.Expect(Ws().GetClassName(Gone).empty() && Ws().GetWindowText(Gone).empty() && Ws().GetStyle(Gone) == 0 &&
                     Ws().GetStyleEx(Gone) == 0 && !Ws().GetScreenRect(Gone) &&
                     Ws().FindChildWindow(Gone, "EDIT", "") == 0 && Ws().GetProcessImageName(Gone).empty() &&
                     !Ws().IsCloaked(Gone),
                 "every query of the stale handle is empty");
  // This call and the next have no result to compare; they only have to return when given a handle
  // without a window.
  Ws().ClickClientPoint(Gone, {10, 10});
  Ws().SetForegroundWindow(Gone);
  TForegroundWindowParams Stale;
  Stale.Init_By(Gone);
  FChecks.Expect(Stale.CurrentClassName.empty() && Stale.CurrentRect == TRect{} &&
                     FAssistants.GetMatchedAssistant(Stale) == nullptr,
                 "a snapshot of the stale handle is empty and matches nothing");
  // The snapshot still holds the class, caption and style of a window that docked. Only asking
  // about the handle again can reveal that the window is gone.
  FChecks.Expect(FAssistants.GetMatchedAssistant(S) == nullptr, "the snapshot taken before never matches now");
  // Sending to a docked window that is gone must not crash.
  BringToFront(Fake(fakemsg::wiQQCRMRemote));
  // No tick has run since the window was destroyed, so CurrentChatAssistant still points to the
  // adapter that docked to it.
  CurrentChatAssistant->SendTextAndImage("发往消失的窗口", "");
  FChecks.Expect(true, "a send to a vanished window returns");
  BringToFront(Fake(fakemsg::wiQQ));
  FDetector->Tick();
  FChecks.ExpectEq(CurrentChatAssistant ? CurrentChatAssistant->ClassName() : std::string(),
                   std::string("TChatAssistant_QQ"), "detection goes on");
}

void TDriver::CheckSystemServices() {
  FChecks.Section("system services");
  TSystemServices& System = TPlatform::System();
  {
    const std::optional<std::string> Token = System.ProtectSecret("team-password", "秘密 secret1");
    FChecks.Expect(Token.has_value() && Token->rfind("dpapi:", 0) == 0,
                   "secrets: the account's protection gives a token");
    FChecks.Expect(Token && Token->find("secret1") == std::string::npos, "secrets: the token does not show the secret");
    FChecks.Expect(Token && System.RevealSecret(*Token) == std::optional<std::string>("秘密 secret1"),
                   "secrets: the token gives the secret back");
    // Without a token a short text is used, long enough for the index below. The check then still
    // runs instead of ending the driver with an exception.
    std::string Damaged = Token.value_or("dpapi:00");
    // Changes the third character from the end to a different digit whatever it was: "0" becomes
    // "1", anything else becomes "0".
    Damaged[Damaged.size() - 3] = Damaged[Damaged.size() - 3] == '0' ? '1' : '0';
    FChecks.Expect(!System.RevealSecret(Damaged).has_value(), "secrets: a damaged token gives nothing");
  }
  {
    // Held until the end of this block, so the child started inside it is refused. The same child
    // started after the block must win, which shows that destroying the object gives up the lock.
    auto Lock = System.TryLockSingleInstance(MutexName);
    FChecks.Expect(Lock != nullptr, "the single-instance lock is taken");
    FChecks.Expect(System.TryLockSingleInstance(MutexName) == nullptr, "a second lock in this process fails");
    FChecks.ExpectEq(RunSelf({L"--try-lock"}), 1, "a second process is refused the lock");
  }
  FChecks.ExpectEq(RunSelf({L"--try-lock"}), 0, "released: another process gets it");

  wchar_t Self[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, Self, MAX_PATH);
  const std::string ExePath = Narrow(Self);
  TApp App(ExePath);
  // Removes what an earlier run may have left. The result is ignored, because the value is often
  // not there.
  System.DeleteAutostartEntry(TApp::AutoRunValueName);
  FChecks.Expect(!App.IsAutoRun(), "autostart: off while the value is missing");
  App.SetAutoRun(true);
  // Read by its literal name and not through TApp's constant: a changed constant would lose the
  // entries of installed programs, and this check would show it.
  const auto Entry = System.ReadAutostartEntry("VantormQuillet");
  FChecks.Expect(Entry && App.IsAutoRun(), "autostart: on after writing", Entry ? *Entry : "missing");
  HKEY Key = nullptr;
  DWORD Type = 0;
  // Looks into the registry without the service under test. Only the value's type is asked for, so
  // no buffer is passed; a missing key or value leaves Type at 0, and the check fails.
  if (RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Run", 0, KEY_QUERY_VALUE,
                    &Key) == ERROR_SUCCESS) {
    RegQueryValueExW(Key, L"VantormQuillet", nullptr, &Type, nullptr, nullptr);
    RegCloseKey(Key);
  }
  FChecks.ExpectEq(static_cast<int>(Type), REG_SZ, "autostart: a REG_SZ under HKCU Run");
  // The same path in other letter case and quotes already counts as on.
  std::string Variant = "\"" + ExePath + "\"";
  // Raises ASCII letters only, so the bytes of Chinese characters in the path stay as they are.
  for (auto& C : Variant)
    if (C >= 'a' && C <= 'z') C = static_cast<char>(C - 'a' + 'A');
  System.WriteAutostartEntry("VantormQuillet", Variant);
  App.SetAutoRun(true);
  // Compared character by character: a rewrite by SetAutoRun would have put the path back in its
  // own letter case.
  FChecks.Expect(System.ReadAutostartEntry("VantormQuillet") == std::optional<std::string>(Variant),
                 "autostart: an equivalent value is left as it is");
  App.SetAutoRun(false);
  FChecks.Expect(!System.ReadAutostartEntry("VantormQuillet").has_value() && !App.IsAutoRun(),
                 "autostart: the value is deleted");
  FChecks.Expect(!System.DeleteAutostartEntry("VantormQuillet"), "autostart: deleting a missing value reports false");

  const auto FreeC = System.FreeDiskSpace("C:");
  const auto FreeWork = System.FreeDiskSpace(Narrow(FWorkDir));
  // The shift by 20 turns bytes into megabytes for the message.
  FChecks.Expect(FreeC && *FreeC > 0, "disk: free space of C:", FreeC ? std::to_string(*FreeC >> 20) + " MB" : "none");
  FChecks.Expect(FreeWork && *FreeWork > 100ull * 1024 * 1024, "disk: free space of the work folder's drive",
                 FreeWork ? std::to_string(*FreeWork >> 20) + " MB" : "none");
  // Relies on the test machine having no drive Q.
  FChecks.Expect(!System.FreeDiskSpace("Q:\\").has_value(), "disk: a drive that does not exist is unreadable");
  wchar_t Name[128] = {};
  // Goes in as the buffer's size in characters and comes back as the length of the name.
  DWORD NameLength = 128;
  GetComputerNameW(Name, &NameLength);
  FChecks.Expect(!System.ComputerName().empty() && System.ComputerName() == Narrow(Name) && App.PCName == Narrow(Name),
                 "the computer's name", System.ComputerName());
  const TRect Work = System.WorkArea();
  FChecks.Expect(Work.Width() > 0 && Work.Height() > 0, "the work area", RectText(Work));
  const std::string Desktop = System.DesktopFolder();
  // The closing backslash is part of the result, so a file name can be appended directly.
  FChecks.Expect(!Desktop.empty() && Desktop.back() == '\\', "the desktop folder", Desktop);

  const std::wstring LinkPath = FFilesDir + L"\\新建文件夹\\Vantorm客服聊天助手.lnk";
  FChecks.Expect(System.CreateShortcut(Narrow(LinkPath), ExePath, App.ExePath), "a shortcut is saved");
  FChecks.Expect(FileExists(LinkPath), "the shortcut's missing folder was created");
  IShellLinkW* Link = nullptr;
  IPersistFile* File = nullptr;
  wchar_t Target[MAX_PATH] = {};
  // Reads the link back through the shell's own COM objects, independent of the service. Each step
  // runs only if the one before succeeded; after a failure Target stays empty and the comparison
  // fails. COM is held open by Run.
  if (SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                 reinterpret_cast<void**>(&Link))) &&
      SUCCEEDED(Link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&File))) &&
      SUCCEEDED(File->Load(LinkPath.c_str(), STGM_READ)))
    Link->GetPath(Target, MAX_PATH, nullptr, 0);
  // Both pointers start as null, so only what was obtained is released, whichever step failed.
  if (File) File->Release();
  if (Link) Link->Release();
  // Compared without regard to case, since Windows paths do not depend on it.
  FChecks.Expect(lstrcmpiW(Target, Self) == 0, "the shortcut points at the program", Narrow(Target));
  // A shortcut dropped on a list counts as its target.
  const std::optional<std::string> Read = System.ShortcutTarget(Narrow(LinkPath));
  FChecks.Expect(Read && lstrcmpiW(win32::Widen(*Read).c_str(), Self) == 0, "a shortcut's target is read back",
                 Read.value_or("(none)"));
  FChecks.Expect(!System.ShortcutTarget(Narrow(FFilesDir + L"\\没有.lnk")), "a missing shortcut has no target");

  {
    // The search's desktop-wide shortcut: a press reaches it through the
    // thread's own message loop; a combination already held is refused.
    int Pressed = 0;
    const TShortcutKey F12{true, true, false, false, 0x7B};  // Ctrl+Alt+F12
    FChecks.Expect(System.RegisterGlobalShortcut(F12, [&] { ++Pressed; }) == TShortcutRegistration::srRegistered,
                   "shortcut: Ctrl+Alt+F12 registered");
    // The modifiers go down before the key and come up after it. A shortcut fires only while they
    // are held, and a modifier left down would spoil the keys that later checks press.
    for (const BYTE Vk : {BYTE(VK_CONTROL), BYTE(VK_MENU), BYTE(VK_F12)}) keybd_event(Vk, 0, 0, 0);
    for (const BYTE Vk : {BYTE(VK_F12), BYTE(VK_MENU), BYTE(VK_CONTROL)}) keybd_event(Vk, 0, KEYEVENTF_KEYUP, 0);
    // The shortcut arrives as a message in the queue of the thread that registered it, so this
    // thread has to pump. After five seconds without a press the loop gives up, and the check
    // below reports 0.
    const ULONGLONG Until = GetTickCount64() + 5000;
    while (Pressed == 0 && GetTickCount64() < Until) {
      MSG Msg;
      while (PeekMessageW(&Msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&Msg);
        DispatchMessageW(&Msg);
      }
      ::Sleep(10);
    }
    FChecks.ExpectEq(Pressed, 1, "shortcut: the press arrives through the message loop");
    // Unregistered before the block ends, because the callback holds a reference to the local
    // Pressed.
    System.UnregisterGlobalShortcut();
    const TShortcutKey Held{true, true, false, false, 0x7A};  // Ctrl+Alt+F11
    // Takes the combination with the Win32 call itself, so the service finds it held by someone
    // else. If this already fails, the check fails too, since nothing would have been tested.
    const bool Other = RegisterHotKey(nullptr, 7, MOD_CONTROL | MOD_ALT, VK_F11) != 0;
    FChecks.Expect(Other && System.RegisterGlobalShortcut(Held, [] {}) == TShortcutRegistration::srTaken,
                   "shortcut: a combination already held is reported as taken");
    if (Other) UnregisterHotKey(nullptr, 7);
  }

  // Characters that GBK cannot hold count 1, as the emoji and the Thai letter below show; a
  // character that Windows maps to a similar one counts as that one does.
  FChecks.ExpectEq(TxCodePage::GbkByteCount(U'A'), 1, "GBK: ASCII counts 1");
  FChecks.ExpectEq(TxCodePage::GbkByteCount(U'中'), 2, "GBK: a Chinese character counts 2");
  FChecks.ExpectEq(TxCodePage::GbkByteCount(U'😀'), 1, "GBK: a character outside GBK counts 1");
  FChecks.ExpectEq(TxCodePage::GbkByteCount(U'ก'), 1, "GBK: Thai is outside GBK");
  FChecks.ExpectEq(TxCodePage::GbkByteCount(U'¥'), 2, "GBK: the yen sign counts 2 (best fit)");
  FChecks.ExpectEq(TxCodePage::GbkByteCount(U'Ǖ'), 2, "GBK: a pinyin tone capital counts 2");

  // Blanks, an inner quote, a trailing backslash, backslashes before a quote and an empty
  // argument: the cases in which simple quoting goes wrong.
  const std::vector<std::wstring> Args = {L"plain", L"with blank", L"quote\"inside", L"trail\\", L"back\\\\\"q", L""};
  const std::wstring Line = BuildCommandLine(L"C:\\Program Files\\x.exe", Args);
  int Count = 0;
  // The system's own parser is the reference for how a started program will see the line.
  LPWSTR* Parsed = CommandLineToArgvW(Line.c_str(), &Count);
  // The program name comes first, so six arguments must give seven parts. It is compared apart
  // because Windows reads it by simpler rules than the arguments.
  bool Same =
      Parsed && Count == static_cast<int>(Args.size()) + 1 && std::wstring(Parsed[0]) == L"C:\\Program Files\\x.exe";
  for (int i = 1; Same && i < Count; ++i) Same = Args[static_cast<size_t>(i - 1)] == Parsed[i];
  // The array and its strings are one allocation, so a single LocalFree is enough.
  if (Parsed) LocalFree(Parsed);
  FChecks.Expect(Same, "an argument vector survives the command line", Narrow(Line));
}

// RunProgram on the driver itself, as the program runs its database
// checking program: how each end is told apart and what comes back.
void TDriver::CheckRunProgram() {
  FChecks.Section("running a program to its end");
  TSystemServices& System = TPlatform::System();
  wchar_t Self[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, Self, MAX_PATH);
  // Running a copy under this path tests the program's own path for blanks and Chinese, not just
  // its arguments.
  const std::wstring Copy = FFilesDir + L"\\检查 程序.exe";
  FChecks.Expect(CopyFileW(Self, Copy.c_str(), FALSE) != 0, "the driver copied under a path with a blank and Chinese");
  const std::string Program = Narrow(Copy);

  // Command-line quoting: blanks, quotes, backslashes before a quote or the
  // end, an empty argument.
  const std::vector<std::string> Awkward = {"plain",   "with blank",  "say \"hi\"", "中文 参数.fdb",
                                            "trail\\", "back\\\\\"q", "",           "C:\\Program Files\\x y\\"};
  // The 7 is the exit code the child is asked to return, so one case covers the arguments and a
  // code other than 0.
  std::vector<std::string> EchoAwkward = {"--child", "echo", "7"};
  EchoAwkward.insert(EchoAwkward.end(), Awkward.begin(), Awkward.end());
  std::string Echoed;
  for (const std::string& A : Awkward) Echoed += A + "\n";
  // More than a pipe's buffer takes, so the child blocks until someone reads. RunProgram has to
  // read while it waits: waiting for the end first would leave both stuck.
  constexpr int Lots = 300000;
  constexpr DWORD AccessViolation = 0xC0000005;
  // An uncaught exception ends a process with its code as the exit code. This one starts with 8,
  // not C, so a crash test that accepts only codes beginning with C would miss it.
  constexpr DWORD Breakpoint = 0x80000003;
  // Ten minutes in milliseconds, longer than the hang mode's own 120000: a case that uses it does
  // not end through the time limit.
  constexpr int Forever = 600000;

  enum class TStop { sNever, sWhileRunning };
  struct TCase {
    const char* What;
    std::string Program;
    std::vector<std::string> Arguments;
    int Timeout;
    TStop Stop;
    TProgramEnd End;
    int ExitCode;
    // Its exact output; for the modes that write process ids, the check is
    // that these processes are gone.
    std::optional<std::string> Output;
  };
  // ExitCode is compared only for programs that exited or crashed; the 0 in the other cases is not
  // looked at. A program that did not start must report empty output.
  const std::vector<TCase> Cases = {
      {"exit code 0, nothing written",
       Program,
       {"--child", "echo", "0"},
       Forever,
       TStop::sNever,
       TProgramEnd::peExited,
       0,
       ""},
      {"awkward arguments arrive intact, exit code 7", Program, EchoAwkward, Forever, TStop::sNever,
       TProgramEnd::peExited, 7, Echoed},
      {"more output than a pipe holds",
       Program,
       {"--child", "lots", std::to_string(Lots)},
       Forever,
       TStop::sNever,
       TProgramEnd::peExited,
       0,
       std::string(Lots, 'x')},
      {"an access violation is a crash",
       Program,
       {"--child", "crash"},
       Forever,
       TStop::sNever,
       TProgramEnd::peCrashed,
       static_cast<int>(AccessViolation),
       std::nullopt},
      {"a breakpoint nobody catches is a crash",
       Program,
       {"--child", "break"},
       Forever,
       TStop::sNever,
       TProgramEnd::peCrashed,
       static_cast<int>(Breakpoint),
       std::nullopt},
      {"a hang is killed at the time limit",
       Program,
       {"--child", "hang"},
       1000,
       TStop::sNever,
       TProgramEnd::peTimedOut,
       0,
       std::nullopt},
      {"what it started is killed too",
       Program,
       {"--child", "tree"},
       1000,
       TStop::sNever,
       TProgramEnd::peTimedOut,
       0,
       std::nullopt},
      {"a hang is killed once the stop flag is set",
       Program,
       {"--child", "hang"},
       Forever,
       TStop::sWhileRunning,
       TProgramEnd::peStopped,
       0,
       std::nullopt},
      {"a missing program does not start",
       Narrow(FFilesDir + L"\\没有 程序.exe"),
       {},
       Forever,
       TStop::sNever,
       TProgramEnd::peNotStarted,
       0,
       ""},
      {"a folder does not start", Narrow(FFilesDir), {}, Forever, TStop::sNever, TProgramEnd::peNotStarted, 0, ""},
      {"an empty path does not start", "", {}, Forever, TStop::sNever, TProgramEnd::peNotStarted, 0, ""},
  };
  for (const TCase& Case : Cases) {
    const std::string What = std::string("run: ") + Case.What;
    std::atomic<bool> Stop{false};
    std::thread Stopper;
    // Sets the flag half a second into the run, so the child is already hanging when the stop
    // comes. The other cases pass a flag that stays false.
    if (Case.Stop == TStop::sWhileRunning)
      Stopper = std::thread([&Stop] {
        ::Sleep(500);
        Stop = true;
      });
    const ULONGLONG Began = GetTickCount64();
    const TProgramRun Run = System.RunProgram(Case.Program, Case.Arguments, Case.Timeout, &Stop);
    const ULONGLONG Took = GetTickCount64() - Began;
    // Joined before the round ends: the thread writes to the local Stop, and destroying a thread
    // that is still joinable would end the whole driver.
    if (Stopper.joinable()) Stopper.join();
    FChecks.ExpectEq(static_cast<int>(Run.End), static_cast<int>(Case.End), What + ": how it ended");
    if (Case.End == TProgramEnd::peExited || Case.End == TProgramEnd::peCrashed)
      FChecks.ExpectEq(Run.ExitCode, Case.ExitCode, What + ": exit code");
    if (Case.Output) {
      // Cases with an exact output end here. What follows is for the modes that write process ids.
      FChecks.Expect(Run.Output == *Case.Output, What + ": output",
                     std::to_string(Run.Output.size()) + " bytes: " + Run.Output.substr(0, 200));
      continue;
    }
    // The leading lines of digits: the ids it wrote (under Wine the crash
    // debugger's report follows).
    std::vector<DWORD> Ids;
    for (const std::string& Line : SplitList(Run.Output, '\n')) {
      // Also stops at the empty part that follows the last line break: "120\n124\n" gives the ids
      // 120 and 124. The test for digits comes first, so std::stoul gets nothing it cannot read.
      if (Line.empty() || Line.find_first_not_of("0123456789") != std::string::npos) break;
      Ids.push_back(static_cast<DWORD>(std::stoul(Line)));
    }
    // An output without ids counts as failure; otherwise a child that wrote nothing would pass.
    bool Gone = !Ids.empty();
    for (const DWORD Id : Ids) {
      // A null handle means the process can no longer be opened. A handle to one that has ended is
      // already signalled, so the wait returns at once; only a living process uses up the ten
      // seconds and fails the check.
      const HANDLE Process = OpenProcess(SYNCHRONIZE, FALSE, Id);
      // A kill is not synchronous for what it started: a bound, no timing.
      if (Process && WaitForSingleObject(Process, 10000) != WAIT_OBJECT_0) Gone = false;
      if (Process) CloseHandle(Process);
    }
    FChecks.Expect(Gone, What + ": each process it names is gone", Run.Output.substr(0, 200));
    // Far inside the program's own two minutes: it was killed, not waited out.
    FChecks.Expect(Took < 60000, What + ": ended in bounded time", std::to_string(Took) + " ms");
  }

  // The open database must not go with the checking program: an inheritable
  // handle of ours is not handed on (the probe does see one that is).
  const std::wstring Held = FFilesDir + L"\\打开的 数据库.fdb";
  // The last field makes the handle inheritable. Without it no child could get the handle, and the
  // check below would pass for the wrong reason.
  SECURITY_ATTRIBUTES Inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  const HANDLE File = CreateFileW(Held.c_str(), GENERIC_READ | GENERIC_WRITE, 0, &Inherit, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  FChecks.Expect(File != INVALID_HANDLE_VALUE, "run: an inheritable handle of ours is open");
  // Both probes need a real handle, so there is nothing to ask without one.
  if (File == INVALID_HANDLE_VALUE) return;
  const std::wstring Value = std::to_wstring(reinterpret_cast<std::uintptr_t>(File));
  // The counter-test: started with inheritance the child must see the file, which proves that the
  // probe can find it at all.
  FChecks.ExpectEq(RunSelf({L"--child", L"handle", Value}, true), 0, "run: the probe sees a handle handed on");
  // Exit code 1 and "none" mean that the number names no file in the child, so RunProgram did not
  // pass the handle on.
  const TProgramRun Probe = System.RunProgram(Program, {"--child", "handle", Narrow(Value)}, Forever);
  FChecks.Expect(Probe.End == TProgramEnd::peExited && Probe.ExitCode == 1 && Probe.Output == "none",
                 "run: our inheritable handle does not go with the program", Probe.Output);
  // Closed only now, since both probes look for it while it is open.
  CloseHandle(File);
}

bool TDriver::StartClients() {
  FChecks.Section("today's clients: copies of the fake under their program names");
  const std::wstring Dir = FWorkDir + L"\\clients";
  // The result is not checked, because the folder may be there from an earlier run; copying into
  // it fails if it is really missing.
  CreateDirectoryW(Dir.c_str(), nullptr);
  bool Ok = true;
  for (const wchar_t* Program : fakemsg::ClientPrograms) {
    const std::wstring Exe = Dir + L"\\" + Program;
    const std::wstring Log = Dir + L"\\" + Program + L".log";
    // Registered before the start, so ClientLog finds the program's log in each later check.
    FClientLogs.emplace(Program, TFakeLog(Log));
    // Ok stands last, so the check runs even after an earlier failure. With Ok in front, one
    // failed copy would skip the others.
    Ok = FChecks.Expect(CopyFileW(FFakeExe.c_str(), Exe.c_str(), FALSE) != FALSE, Narrow(Program) + ": copied") && Ok;
    Ok = FChecks.Expect(TPlatform::System().StartProgram(Narrow(Exe), {Narrow(Log), Narrow(fakemsg::ClientsSwitch)}),
                        Narrow(Program) + ": started") &&
         Ok;
  }
  // A second loop, so the programs start up side by side and the waits do not add up.
  for (const wchar_t* Program : fakemsg::ClientPrograms) {
    const auto Ready = FClientLogs.at(Program).WaitFor(0, [](const auto& R) { return !R.empty() && R[0] == "ready"; });
    if (!FChecks.Expect(Ready.has_value(), Narrow(Program) + ": reports ready")) {
      Ok = false;
      // Without a ready record there are no window fields to read.
      continue;
    }
    for (std::size_t i = 1; i < Ready->size(); ++i)
      Ok = FChecks.Expect((*Ready)[i].ends_with("=ok"), "window created: " + (*Ready)[i]) && Ok;
  }
  for (int i = 0; i < fakemsg::ciCount; ++i)
    Ok = FChecks.Expect(WaitUntil([&] { return Client(i) != nullptr; }),
                        std::string(ClientWindows[i].Tag) + ": its program's control window answers") &&
         Ok;
  // False makes Run skip the client checks, which need these windows.
  return Ok;
}

void TDriver::CheckClientWindows() {
  FChecks.Section("today's clients: program names");
  wchar_t Self[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, Self, MAX_PATH);
  FChecks.ExpectEq(Ws().GetProcessImageName(H(FPanel->Wnd())), Narrow(Self), "own window: this program's full path");
  const std::string Classic = Ws().GetProcessImageName(H(Fake(fakemsg::wiQQ)));
  // The classic fake runs from another folder than the client copies, so this ending also tells
  // the two apart.
  FChecks.Expect(EndsWithText(Classic, "\\fake-messenger-win32.exe"), "another process's window: its program", Classic);
  for (int i = 0; i < fakemsg::ciCount; ++i) {
    const auto& W = ClientWindows[i];
    const std::string Tag = W.Tag;
    const TWnd Wnd = H(Client(i));
    const std::string Image = Ws().GetProcessImageName(Wnd);
    // The colon in second place means a path with a drive letter, and the size test makes reading
    // it possible. The folder in the ending shows that it is the client's own copy that was named.
    FChecks.Expect(Image.size() > 3 && Image[1] == ':' && EndsWithText(Image, "\\clients\\" + Narrow(W.Program)),
                   Tag + ": the full path of its program", Image);
    FChecks.ExpectEq(TxWnd::GetWindowProcessFileName(Wnd), Narrow(W.Program), Tag + ": its program's file name");
    FChecks.Expect(!Ws().IsCloaked(Wnd), Tag + ": not cloaked");
    FChecks.ExpectEq(Ws().GetClassName(Wnd), Narrow(W.ClassName), Tag + ": class name");
    FChecks.ExpectEq(Ws().GetWindowText(Wnd), Narrow(W.Caption), Tag + ": caption");
    // Recognition of these windows can therefore not rest on a child window, as AliIM's contact
    // list would allow.
    FChecks.Expect(GetWindow(reinterpret_cast<HWND>(Wnd), GW_CHILD) == nullptr, Tag + ": no child windows");
    const auto Rect = Ws().GetScreenRect(Wnd);
    const TRect Want{W.X, W.Y, W.X + W.Width, W.Y + W.Height};
    FChecks.Expect(Rect && *Rect == Want, Tag + ": rectangle on the screen", Rect ? RectText(*Rect) : "none");
  }
}

void TDriver::CheckClientRecognition() {
  FChecks.Section("today's clients: recognition and docking");
  struct TCase {
    int Index;
    const char* Expected;
  };
  // As in CheckRecognition, each look-alike follows a window that docks, so the panel's hiding can
  // be seen. That is why the help desk's chat window appears twice.
  const TCase Cases[] = {
      {fakemsg::ciWeixinMain, "TChatAssistant_WeChat"},
      {fakemsg::ciWeixinLogin, ""},
      {fakemsg::ciWeixinChat, "TChatAssistant_WeChat"},
      {fakemsg::ciWeixinPopover, ""},
      {fakemsg::ciQQMain, "TChatAssistant_QQ"},
      {fakemsg::ciOtherChromium, ""},
      {fakemsg::ciQQChat, "TChatAssistant_QQ"},
      {fakemsg::ciQianniuNotice, ""},
      {fakemsg::ciQianniuReception, "TChatAssistant_AliWorkBench"},
      // The agent's rows (AddUserRows): the caption, the switch and the
      // program each keep a look-alike out.
      {fakemsg::ciHelpDeskSettings, ""},
      {fakemsg::ciHelpDeskChat, HelpDeskAdapter},
      {fakemsg::ciHelpDeskTickets, ""},
      {fakemsg::ciHelpDeskChat, HelpDeskAdapter},
      {fakemsg::ciBrowserHelpDesk, ""},
      {fakemsg::ciHelpDeskWeb, HelpDeskWebAdapter},
  };
  for (const auto& C : Cases) {
    const auto& W = ClientWindows[C.Index];
    const std::string Tag = W.Tag;
    FChecks.ExpectEq(DetectWith(Client(C.Index)), std::string(C.Expected), Tag + ": detection");
    if (*C.Expected) {
      const TRect Chat{W.X, W.Y, W.X + W.Width, W.Y + W.Height};
      // Goes by the adapter and not by the index, since two of the client windows belong to QQ.
      const bool IsQQ = std::string(C.Expected) == "TChatAssistant_QQ";
      // The same distances as for the classic windows: a reception window that ends at 800 gets
      // its panel at 808, a QQ window at 801.
      const TRect Want{Chat.Right + (IsQQ ? 1 : 8), Chat.Top + (IsQQ ? 8 : 6), 9999, Chat.Bottom - (IsQQ ? 8 : 6)};
      const RECT P = FPanel->ScreenRect();
      FChecks.Expect(FPanel->Visible() && P.left == Want.Left && P.top == Want.Top && P.bottom == Want.Bottom,
                     Tag + ": the panel docks beside it", RectText(P));
    } else {
      FChecks.Expect(!FPanel->Visible(), Tag + ": a look-alike in front hides the docked panel");
    }
  }
  // Switched off, today's windows are left alone as the classic ones are.
  FSetting.WeChat->IsUsed = false;
  FChecks.ExpectEq(DetectWith(Client(fakemsg::ciWeixinMain)), std::string(), "wechat switched off: not docked");
  // Switched on again for the sending checks that follow.
  FSetting.WeChat->IsUsed = true;
  // A row switched off on the settings page takes effect at once.
  TChatWindowsPage Page(FSetting.ChatWindows->Entries());
  // First off, then on, so the row is in use again when the sending checks come.
  for (const bool On : {false, true}) {
    Page.SetUsed(0, On);
    // Index 0 is the row stored as Window1. The page's entries are handed back to the settings
    // before the detection looks, with no saving or new start in between.
    FSetting.ChatWindows->SetEntries(Page.Entries());
    FChecks.ExpectEq(DetectWith(Client(fakemsg::ciHelpDeskChat)), std::string(On ? HelpDeskAdapter : ""),
                     std::string("helpdesk: its row switched ") + (On ? "on again: docked" : "off: not docked"));
  }
}

// The agent's chat windows as the settings text stores them: one that
// sends with Ctrl+Enter, one switched off, one that sends with Ctrl+S and
// takes no files (its caption's leading blank escaped).
void TDriver::AddUserRows() {
  FChecks.Section("the agent's own chat windows: rows in the settings text");
  // The reference before the rows exist: that the window docks later is then due to the agent's
  // row.
  FChecks.ExpectEq(DetectWith(Client(fakemsg::ciHelpDeskChat)), std::string(), "helpdesk: no messenger's row takes it");
  // Appended to the present text, so the messengers' own settings pass through the same reading.
  // Window1 and Window3 are on and Window2 is off, which the recognition cases count on.
  FSetting.SetBlobText(FSetting.BlobText() +
                       "\n[ChatWindows]\n"
                       "Window1=name=帮助台;on=1;program=HelpDesk.exe;class=HelpDesk*Frame;caption=contains;text=会话;"
                       "minwidth=400;minheight=400;notowned=1;visible=1;key=ctrl+enter;presskey=1;files=1\n"
                       "Window2=name=工单;on=0;program=HelpDesk.exe;class=HelpDeskTicketFrame;caption=any;text=;"
                       "minwidth=0;minheight=0;notowned=1;visible=1;key=enter;presskey=1;files=1\n"
                       "Window3=name=网页会话;on=1;program=HelpDesk.exe;class=HelpDeskWebFrame;caption=endswith;"
                       "text=%20- 网页版;minwidth=0;minheight=0;notowned=1;visible=1;key=ctrl+s;presskey=1;files=0\n");
  const auto& Entries = FSetting.ChatWindows->Entries();
  // Each Row is tested before use, because an entry that was not understood has none. AllRead
  // guards the checks below for the same reason.
  const bool AllRead = Entries.size() == 3 && Entries[0].Row && Entries[1].Row && Entries[2].Row;
  FChecks.Expect(AllRead, "the three rows are read", std::to_string(Entries.size()) + " entries");
  if (AllRead) {
    FChecks.Expect(Entries[0].Row->IsUsed && Entries[0].Row->SendKey == TMessageKey::mkCtrlEnter,
                   "the first row is on and sends with Ctrl+Enter");
    FChecks.Expect(!Entries[1].Row->IsUsed, "the second row is off");
    // The stored "%20- " has become a blank and a dash: without the escape the leading blank could
    // be lost in reading.
    FChecks.ExpectEq(Entries[2].Row->CaptionText, std::string(" - 网页版"), "the third row's caption text");
  }
  // The messengers' own settings came through the same text unchanged.
  FChecks.Expect(FSetting.WeChat->IsUsed && FSetting.QQ->IsUsed, "the messengers stay switched on");
}

void TDriver::CheckClientSending() {
  FChecks.Section("today's clients: sending text, picture and file");
  const std::string Text = "  您好，这里是客服！\r\n请稍候 ✓  ";
  struct TCase {
    int Index;
    TMessageKey Key;
    const char* TextKey;  // what the text send presses
    const char* FileKey;  // what the file send presses, "" none
    // True unless a case says otherwise; only the web row, stored with files=0, sets it to false.
    bool TakesFiles = true;
  };
  // QQ and the reception window press no key after a file, while WeChat and the first help desk
  // row press the same one as after a text. For the two rows the expected key differs from Key on
  // purpose, to show that the row's own key decides.
  const TCase Cases[] = {
      {fakemsg::ciWeixinMain, TMessageKey::mkDefault, "Alt+S", "Alt+S"},
      {fakemsg::ciWeixinChat, TMessageKey::mkCtrlEnter, "Ctrl+Enter", "Ctrl+Enter"},
      {fakemsg::ciQQMain, TMessageKey::mkDefault, "Alt+S", ""},
      {fakemsg::ciQQChat, TMessageKey::mkEnter, "Enter", ""},
      {fakemsg::ciQianniuReception, TMessageKey::mkCtrlEnter, "Ctrl+Enter", ""},
      // The row's own key; the messengers' setting (Key) is not asked.
      {fakemsg::ciHelpDeskChat, TMessageKey::mkEnter, "Ctrl+Enter", "Ctrl+Enter"},
      {fakemsg::ciHelpDeskWeb, TMessageKey::mkEnter, "Ctrl+S", "", false},
  };
  // Keys pressed right after the activation must find the window active in
  // its own program, which takes the activation on its own time.
  for (const auto& C : Cases) {
    // Another program goes in front first, so each case is a real change of activation.
    BringToFront(Client(fakemsg::ciOtherChromium));
    const HWND Wnd = Client(C.Index);
    Ws().SetForegroundWindow(H(Wnd));
    GUITHREADINFO Info{};
    Info.cbSize = sizeof(Info);
    // Asked at once, without waiting: SetForegroundWindow itself must not return before the window
    // is active in its own thread. Otherwise the first keys of a send could go to the wrong
    // window.
    const bool Active = ::GetGUIThreadInfo(::GetWindowThreadProcessId(Wnd, nullptr), &Info) && Info.hwndActive == Wnd;
    FChecks.Expect(Active, std::string(ClientWindows[C.Index].Tag) + ": active in its program once brought to front");
  }
  for (const auto& C : Cases) {
    const auto& W = ClientWindows[C.Index];
    const std::string Tag = W.Tag;
    TFakeLog& Log = ClientLog(C.Index);
    const std::string Adapter = DetectWith(Client(C.Index));
    if (!FChecks.Expect(!Adapter.empty(), Tag + ": docked before the send")) continue;
    // Null for an agent's row, which has no messenger setting to change.
    if (TSettingPart_Software* Setting = SettingOf(Adapter)) Setting->SetMessageKeyT(C.Key);
    FChecks.Expect(Clipboard().WriteText("坐席自己的内容", false), Tag + ": the agent's clipboard text is set");
    // Leave the chat window first, so the send has to bring it back.
    BringToFront(Client(fakemsg::ciOtherChromium));

    // Counted in the client's own log: each program writes its own, so a mark from FLog would not
    // fit here.
    std::size_t Mark = Log.Count();
    FChecks.Expect(CurrentChatAssistant->SendTextAndImage(Text, Narrow(FPictures["png"])), Tag + ": text sent");
    Log.WaitFor(Mark, [&](const auto& R) { return R.size() >= 3 && R[0] == "key" && R[1] == Tag; });
    const auto Pastes = Log.Select(Mark, "paste", Tag);
    const auto Keys = Log.Select(Mark, "key", Tag);
    FChecks.Expect(Pastes.size() == 2, Tag + ": two pastes, text then picture", std::to_string(Pastes.size()));
    if (Pastes.size() == 2) {
      FChecks.Expect(Pastes[0][2] == "text" && Pastes[0].size() > 3 && Unescape(Pastes[0][3]) == Text,
                     Tag + ": the text arrives unchanged");
      FChecks.Expect(
          Pastes[1][2] == "picture" && Pastes[1][3] == "48x32" && Pastes[1].size() > 5 && ColourClose(Pastes[1][5], 0),
          Tag + ": the picture arrives with its size and colour",
          Pastes[1].size() > 5 ? Pastes[1][3] + " " + Pastes[1][5] : "short record");
      const auto Formats = SplitList(Pastes[1].back(), ',');
      // A program can choose between the two: the PNG keeps transparent parts, the DIB is the form
      // that older programs read.
      FChecks.Expect(std::find(Formats.begin(), Formats.end(), "PNG") != Formats.end() &&
                         std::find(Formats.begin(), Formats.end(), "CF_DIB") != Formats.end(),
                     Tag + ": the picture is offered as PNG and as CF_DIB", Pastes[1].back());
    }
    FChecks.Expect(Keys.size() == 1 && Keys[0][2] == C.TextKey, Tag + ": the send key " + C.TextKey,
                   Keys.empty() ? "none" : Keys[0][2]);
    if (Adapter == "TChatAssistant_WeChat") {
      const auto Clicks = Log.Select(Mark, "click", Tag);
      // Only the first click is compared, and a further one does not fail the check.
      FChecks.Expect(
          !Clicks.empty() && Clicks[0][2] == std::to_string(W.Width - 100) + "," + std::to_string(W.Height - 40),
          Tag + ": the focus click lands at (width - 100, height - 40)", Clicks.empty() ? "none" : Clicks[0][2]);
    }
    FChecks.ExpectEq(H(GetForegroundWindow()), H(Client(C.Index)), Tag + ": the chat window is in front");
    FChecks.Expect(Clipboard().ReadText() == std::optional<std::string>("坐席自己的内容"),
                   Tag + ": the agent's clipboard text is back");

    // The tag makes the name different for each window, so a file left from an earlier case cannot
    // be taken for this one.
    const std::wstring Path = FFilesDir + L"\\资料 " + Widen(Tag) + L".txt";
    WriteBytes(Path, "quillet e2e client file");
    Mark = Log.Count();
    // A row without files must make SendFile return false, and then nothing may be pasted either,
    // which the branch below checks.
    FChecks.ExpectEq(CurrentChatAssistant->SendFile(Narrow(Path)), C.TakesFiles,
                     Tag + (C.TakesFiles ? ": SendFile returns true" : ": its row takes no files: SendFile refuses"));
    if (!*C.FileKey) {
      // A key we press ourselves closes the record: nothing may come before it.
      TPlatform::Keyboard().KeyEvent(VK::Return, false, false);
      TPlatform::Keyboard().KeyEvent(VK::Return, true, false);
    }
    Log.WaitFor(Mark, [&](const auto& R) { return R.size() >= 3 && R[0] == "key" && R[1] == Tag; });
    const auto Files = Log.Select(Mark, "paste", Tag);
    const auto FileKeys = Log.Select(Mark, "key", Tag);
    if (C.TakesFiles)
      FChecks.Expect(
          Files.size() == 1 && Files[0][2] == "files" && Files[0].size() > 5 && Unescape(Files[0][5]) == Narrow(Path),
          Tag + ": the file list arrives", Files.empty() || Files[0].size() < 6 ? "none" : Files[0][5]);
    else
      FChecks.ExpectEq(Files.size(), std::size_t{0}, Tag + ": nothing is pasted");
    // Where nothing is pressed after the file, or the file is refused, our own Enter is the one
    // key expected.
    const std::string WantKey = *C.FileKey ? C.FileKey : "Enter";
    FChecks.Expect(FileKeys.size() == 1 && FileKeys[0][2] == WantKey,
                   Tag + (*C.FileKey ? ": the file send key" : ": no file send key"),
                   FileKeys.empty() ? "none" : FileKeys[0][2]);
  }
}

// The native side compares this with its own helper (run-e2e-wine.sh).
void TDriver::WriteGbkWidths() {
  FChecks.Section("GBK widths of the BMP");
  std::string Dump;
  // FormatRow asks the given function for the widths, so the rows have the layout of gbkdump and
  // only the counting comes from this program. The dump is built whole and written at once.
  for (unsigned High = 0; High < gbkdump::RowCount; ++High)
    Dump += gbkdump::FormatRow(High, [](char32_t C) { return TxCodePage::GbkByteCount(C); }) + "\n";
  FChecks.Expect(WriteBytes(FWorkDir + L"\\gbk-widths-cp936.txt", Dump),
                 "the widths of every BMP code point are written");
}

void TDriver::CheckDpiAwareness() {
  FChecks.Section("DPI awareness");
  // Windows 10 1607 and later (and Wine): asked by name, as the program is
  // built for older systems too.
  using TContext = HANDLE;
  using TGetThreadContext = TContext(WINAPI*)();
  using TAwarenessOf = int(WINAPI*)(TContext);
  using TSameContext = BOOL(WINAPI*)(TContext, TContext);
  // The library is already loaded and this call takes no reference to it, so nothing has to be
  // freed.
  HMODULE User = GetModuleHandleW(L"user32.dll");
  const auto GetThreadContext = reinterpret_cast<TGetThreadContext>(
      reinterpret_cast<void*>(GetProcAddress(User, "GetThreadDpiAwarenessContext")));
  const auto AwarenessOf = reinterpret_cast<TAwarenessOf>(
      reinterpret_cast<void*>(GetProcAddress(User, "GetAwarenessFromDpiAwarenessContext")));
  const auto SameContext =
      reinterpret_cast<TSameContext>(reinterpret_cast<void*>(GetProcAddress(User, "AreDpiAwarenessContextsEqual")));
  // An older system lacks these functions and the pointers are null, so the check ends before
  // calling through them.
  if (!FChecks.Expect(GetThreadContext && AwarenessOf && SameContext, "the DPI awareness calls exist")) return;
  const TContext Context = GetThreadContext();
  // The contexts are predefined values and not real handles: -4 names the second per-monitor
  // version, -3 the first.
  const TContext PerMonitorV2 = reinterpret_cast<TContext>(static_cast<std::intptr_t>(-4));
  constexpr int PerMonitorAware = 2;  // DPI_AWARENESS_PER_MONITOR_AWARE
  FChecks.ExpectEq(AwarenessOf(Context), PerMonitorAware, "the manifest makes the program per-monitor aware");
  // Wine 8 knows no second version (its context is invalid there): the
  // manifest's fallback, the first version, is then in force.
  const TContext PerMonitorV1 = reinterpret_cast<TContext>(static_cast<std::intptr_t>(-3));
  // A system that does not know the context gives another answer than 2, which tells whether the
  // manifest's first choice could apply.
  const bool KnowsV2 = AwarenessOf(PerMonitorV2) == PerMonitorAware;
  // Compared through the system's function because two context values may differ and still mean
  // the same awareness.
  FChecks.Expect(SameContext(Context, KnowsV2 ? PerMonitorV2 : PerMonitorV1) != FALSE,
                 KnowsV2 ? "in its second version" : "in its first version, the fallback where v2 is unknown (Wine)",
                 "context " + std::to_string(reinterpret_cast<std::intptr_t>(Context)));
  FChecks.Note(KnowsV2 ? "per-monitor v2 known here" : "this system knows no per-monitor v2 (Wine 8)");
}

int TDriver::Run() {
  // Asked before the platform object and the first window exist, so the answer reflects the
  // manifest and nothing set later.
  CheckDpiAwareness();
  // A local that lasts to the end of Run, because the checks reach the backend through TPlatform's
  // static functions.
  TWin32Platform Platform;
  // Set before the first check that sends, so a failing send cannot open a real box and stop the
  // run.
  TPlatform::SetUserDialogs(&FDialogs);
  SetActiveSetting(&FSetting);
  FAssistants.InitAssistantList();
  FPanel = std::make_unique<TE2ePanel>();
  FDetector = std::make_unique<TChatWindowDetector>(FAssistants, FHost);
  FDetector->SetPanel(FPanel.get());

  // A Chinese folder name, so the paths of pictures and files that are sent are never plain ASCII.
  FFilesDir = FWorkDir + L"\\发送测试";
  CreateDirectoryW(FFilesDir.c_str(), nullptr);
  FPictures["bmp"] = FFilesDir + L"\\图片.bmp";
  FPictures["gif"] = FFilesDir + L"\\图片.gif";
  FPictures["jpg"] = FFilesDir + L"\\图片.jpg";
  FPictures["jpeg"] = FFilesDir + L"\\图片.jpeg";
  FPictures["png"] = FFilesDir + L"\\图片.png";
  FPictures["PNG-upper"] = FFilesDir + L"\\大写.PNG";
  FPictures["other-ext"] = FFilesDir + L"\\位图.dat";
  FPictures["outside-gbk"] = FFilesDir + L"\\그림_😀.png";
  FPictures["undecodable"] = FFilesDir + L"\\坏图.png";
  FPictures["transparent"] = FFilesDir + L"\\透明.png";
  {
    FChecks.Section("test pictures");
    // The image encoders are COM objects. This scope ends with the block, and the checks open one
    // of their own.
    win32::TComScope Com;
    FChecks.Expect(WriteBmp(FPictures["bmp"]) && WriteBmp(FPictures["other-ext"]), "BMP written");
    FChecks.Expect(WriteGif(FPictures["gif"]), "GIF written");
    FChecks.Expect(WriteWithEncoder(FPictures["jpg"], GUID_ContainerFormatJpeg) &&
                       WriteWithEncoder(FPictures["jpeg"], GUID_ContainerFormatJpeg),
                   "JPEG written");
    FChecks.Expect(WriteWithEncoder(FPictures["png"], GUID_ContainerFormatPng) &&
                       WriteWithEncoder(FPictures["PNG-upper"], GUID_ContainerFormatPng) &&
                       WriteWithEncoder(FPictures["outside-gbk"], GUID_ContainerFormatPng),
                   "PNG written");
    FChecks.Expect(WriteBytes(FPictures["undecodable"], "this is not a picture at all"), "a broken picture written");
    FChecks.Expect(WriteTransparentPng(FPictures["transparent"]), "a PNG with transparent parts written");
  }
  // Needed by DecodePngBgra and by the shell link in CheckSystemServices; it stays open until Run
  // returns.
  win32::TComScope Com;

  // Without the fake the window checks have nothing to work on and are skipped; its failed start
  // is already recorded, so the verdict is FAIL all the same.
  if (StartFake()) {
    CheckWindowSystem();
    CheckWindowRects();
    CheckRecognition();
    CheckWineDifferences();
    CheckSending();
    CheckPictures();
    CheckFiles();
    CheckClipboardEdges();
    CheckHungWindow();
    CheckSystemServices();
    CheckRunProgram();
    // Last of the classic checks, because it destroys one of the fake's windows, which
    // CheckWindowSystem still expects to find.
    CheckVanishingWindow();
    if (StartClients()) {
      CheckClientWindows();
      // Before the recognition, which expects the agent's rows, and after the clients' start,
      // since it looks at one of their windows.
      AddUserRows();
      CheckClientRecognition();
      CheckClientSending();
    }
    // Sent to each program even when StartClients failed, as some of them may be running.
    for (const wchar_t* Program : fakemsg::ClientPrograms) FakeCommand(fakemsg::CmdQuit, 0, Program);
  }
  // Needs neither the fake nor the clients, so it runs in any case.
  WriteGbkWidths();
  FakeCommand(fakemsg::CmdQuit, 0);
  // The detector goes before the panel whose plain pointer it was given.
  FDetector.reset();
  FPanel.reset();
  // The settings are a member of the driver, so the global pointer is cleared before they go.
  SetActiveSetting(nullptr);
  return FChecks.Finish();
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  // Tested before the number of arguments, because this mode comes alone and would otherwise be
  // turned away with 2. Both child modes return without creating a TDriver, which would open the
  // parent's result file again.
  if (argc >= 2 && std::wstring(argv[1]) == L"--try-lock") return TryLockChild();
  if (argc >= 2 && std::wstring(argv[1]) == L"--child") return ChildRun(argc, argv);
  // 2 stands for a wrong call, apart from the 0 and 1 that Finish returns.
  if (argc < 3) return 2;
  // The first argument is the fake messenger's program, the second the work folder, which has to
  // exist already: the result file is opened in it straight away.
  TDriver Driver(argv[1], argv[2]);
  return Driver.Run();
}
