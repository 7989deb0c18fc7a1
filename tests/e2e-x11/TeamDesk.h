#pragma once
// Two whole programs on one X display following one private team server: a
// lead's and an agent's, each with its own data folder, and what a person
// does in their panels (XTest pointer and keys, the screen's pixels). Shared
// by the end-to-end test and the benchmark of a lead's change reaching an
// agent.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/app/Unit_App.h"
#include "core/app/Unit_StartUp.h"
#include "core/app/zVarMan.h"
#include "core/db/zFbClient.h"
#include "core/settings/Unit_SettingField.h"
#include "core/team/Unit_TeamPassword.h"
#include "core/team/Unit_TeamSchema.h"
#include "core/team/Unit_TeamWrite.h"
#include "support/FirebirdServer.h"
#include "support/TempDir.h"

// Xlib last: its macros (None, Bool, Status) would break the headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include "X11Caption.h"

namespace teamdesk {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Bound of the waits for another process (not a timing under test).
constexpr int WaitMs = 20000;

inline bool WaitFor(const std::function<bool()>& APredicate, int AMs = WaitMs) {
  const auto Deadline = Clock::now() + std::chrono::milliseconds(AMs);
  while (Clock::now() < Deadline) {
    if (APredicate()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return APredicate();
}

struct TXY {
  int X = 0, Y = 0;
};

// The panel's colours the screen is read by.
constexpr unsigned long SendGreen = 0x00A03C;       // a text reply's send button
constexpr unsigned long TeamButtonFace = 0xC8E6C8;  // a team board's button, not chosen

// A program run to its end with no output; its exit code, -1 when it could
// not run or did not end normally.
inline int RunQuietly(std::vector<std::string> AArgv) {
  std::vector<char*> Argv;
  for (std::string& Argument : AArgv) Argv.push_back(Argument.data());
  Argv.push_back(nullptr);
  posix_spawn_file_actions_t Actions;
  posix_spawn_file_actions_init(&Actions);
  posix_spawn_file_actions_addopen(&Actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&Actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&Actions, 1, 2);
  pid_t Pid = 0;
  const int Result = posix_spawn(&Pid, Argv[0], &Actions, nullptr, Argv.data(), environ);
  posix_spawn_file_actions_destroy(&Actions);
  int Ended = 0;
  if (Result != 0 || waitpid(Pid, &Ended, 0) != Pid || !WIFEXITED(Ended)) return -1;
  return WEXITSTATUS(Ended);
}

// One person at the program: a data folder of their own and the program
// started on it, ended by its PID.
class TPerson {
 public:
  TPerson(std::string AName, const fs::path& ABase) : FName(std::move(AName)), FHome(ABase / FName) {
    for (const char* Sub : {"home", "data", "runtime"}) fs::create_directories(FHome / Sub);
    chmod((FHome / "runtime").c_str(), 0700);
  }
  ~TPerson() { Stop(); }
  TPerson(const TPerson&) = delete;
  TPerson& operator=(const TPerson&) = delete;

  const std::string& Name() const { return FName; }
  // The program's data folder, as it finds it from XDG_DATA_HOME.
  fs::path DataFolder() const { return FHome / "data/quillet/"; }
  pid_t Pid() const { return FPid; }

  // The program with this person's folders; the rest of the environment is ours.
  bool Start(const std::string& AProgram) {
    std::vector<std::string> Environment;
    for (char** Entry = environ; *Entry != nullptr; ++Entry) {
      const std::string Text = *Entry;
      if (Text.rfind("HOME=", 0) != 0 && Text.rfind("XDG_DATA_HOME=", 0) != 0 && Text.rfind("XDG_RUNTIME_DIR=", 0) != 0)
        Environment.push_back(Text);
    }
    Environment.push_back("HOME=" + (FHome / "home").string());
    Environment.push_back("XDG_DATA_HOME=" + (FHome / "data").string());
    Environment.push_back("XDG_RUNTIME_DIR=" + (FHome / "runtime").string());
    std::vector<char*> Envp;
    for (std::string& Entry : Environment) Envp.push_back(Entry.data());
    Envp.push_back(nullptr);
    std::string Program = AProgram;
    char* Argv[] = {Program.data(), nullptr};
    posix_spawn_file_actions_t Actions;
    posix_spawn_file_actions_init(&Actions);
    posix_spawn_file_actions_addopen(&Actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&Actions, 1, "/dev/null", O_WRONLY, 0);
    const int Result = posix_spawn(&FPid, Argv[0], &Actions, nullptr, Argv, Envp.data());
    posix_spawn_file_actions_destroy(&Actions);
    if (Result != 0) FPid = 0;
    return FPid > 0;
  }
  // SIGTERM, as a logout ends it; SIGKILL after 20 s. Its exit code, or
  // minus the signal that ended it.
  int Stop() {
    if (FPid <= 0) return -1;
    kill(FPid, SIGTERM);
    int Ended = 0;
    const auto Deadline = Clock::now() + std::chrono::seconds(20);
    while (waitpid(FPid, &Ended, WNOHANG) == 0) {
      if (Clock::now() > Deadline) {
        kill(FPid, SIGKILL);
        waitpid(FPid, &Ended, 0);
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    FPid = 0;
    if (WIFEXITED(Ended)) return WEXITSTATUS(Ended);
    return WIFSIGNALED(Ended) ? -WTERMSIG(Ended) : -1;
  }

 private:
  std::string FName;
  fs::path FHome;
  pid_t FPid = 0;
};

// The team on its server: the database made and the two users added by the
// admin tool, one board with a folder and a reply written as the lead.
struct TTeam {
  static constexpr const char* LeadName = "lena";
  static constexpr const char* AgentName = "anna";
  static constexpr const char* Password = "secret1";
  static constexpr const char* FirstReply = "san tian nei fa huo";

  // "" when done, otherwise what went wrong.
  static std::string Make(const TFirebirdServer& AServer, const std::string& ATeamTool, const fs::path& AFolder,
                          std::int32_t& ABoard) {
    const fs::path Admin = AFolder / "sysdba.password";
    const fs::path Users = AFolder / "users.password";
    std::ofstream(Admin) << AServer.SysdbaPassword() << "\n";
    std::ofstream(Users) << Password << "\n";
    const std::string Server = AServer.Host() + "/" + std::to_string(AServer.Port());
    const std::string Database = AServer.DatabasePath("team");
    const auto Tool = [&](std::vector<std::string> AWords) {
      std::vector<std::string> Argv{ATeamTool, "--server",        Server,        "--database",
                                    Database,  "--password-file", Admin.string()};
      Argv.insert(Argv.end(), AWords.begin(), AWords.end());
      return RunQuietly(Argv) == 0;
    };
    if (!Tool({"init"})) return "quillet-team init failed";
    if (!Tool({"add-user", LeadName, "--lead", "--new-password-file", Users.string()}))
      return "quillet-team add-user (lead) failed";
    if (!Tool({"add-user", AgentName, "--new-password-file", Users.string()}))
      return "quillet-team add-user (agent) failed";
    TTeamLogin Login = LoginOf(AServer, LeadName);
    Login.Role = TTeamSchema::EditorRole;
    TFbConnection Connection;
    Login.Apply(Connection);
    Connection.Open();
    TTeamWriter Lead(Connection, Login);
    ABoard = Lead.Insert("T_BOARD", {{"BOARDNAME", "团队话术"}}).Key;
    const std::int32_t Folder = Lead.Insert("T_FOLDER", {{"BOARDID", TAnyVariant(ABoard)}, {"FOLDERNAME", "发货"}}).Key;
    const TTeamWriteOutcome Reply =
        Lead.Insert("T_KNOWLEDGE", {{"FOLDERID", TAnyVariant(Folder)}, {"PHRASE", FirstReply}});
    Connection.Close();
    return Reply.Result == TTeamWriteResult::twDone ? "" : "the first team rows: " + Reply.Problem;
  }

  static TTeamLogin LoginOf(const TFirebirdServer& AServer, const std::string& AUser) {
    TTeamLogin Login;
    Login.Host = AServer.Host();
    Login.Port = AServer.Port();
    Login.Database = AServer.DatabasePath("team");
    Login.User = AUser;
    Login.Password = Password;
    return Login;
  }

  // The person's first-start data folder with the team settings stored the
  // way the settings window's OK stores them: the password as the token of
  // the key file in the data folder. AServesWeChat: whether the program docks
  // beside WeChat's chat window (the lead's serves no messenger, so that
  // its panel stays free on the screen). Not while a program runs on it.
  static bool Configure(const TPerson& APerson, const TFirebirdServer& AServer, const std::string& AProgram,
                        bool AServesWeChat) {
    TVarMan VarMan;
    VarMan.CreateGlobalObjects({AProgram, APerson.DataFolder().string()});
    if (!TStartUp::OpenKnowledgeBase((APerson.DataFolder() / "backup/").string())) return false;
    TStartUp::LoadAll();
    TSettingField& Setting = ActiveSetting();
    TSettingPart_Team& Team = *Setting.Team;
    Team.Host = AServer.Host();
    Team.Port = AServer.Port();
    Team.Database = AServer.DatabasePath("team");
    Team.User = APerson.Name();
    Team.PasswordToken = TTeamPassword(App->DataPath + TTeamPassword::KeyFileName).Protect(Password);
    for (TSettingPart_Software* Part :
         std::initializer_list<TSettingPart_Software*>{Setting.QQ, Setting.QQCRM, Setting.AliIM, Setting.AliWorkBench})
      Part->IsUsed = false;
    Setting.WeChat->IsUsed = AServesWeChat;
    // One desktop, one search shortcut: the other program takes another.
    if (!AServesWeChat) Setting.General->SearchShortcut = "Ctrl+Alt+G";
    const bool Saved = !Team.PasswordToken.empty() && Setting.SaveToDB();
    VarMan.Clear();
    return Saved;
  }
};

// What a person sees of the program and does in it, on the X display.
class TScreen {
 public:
  explicit TScreen(Display* ADpy) : FDpy(ADpy) {}
  Display* Dpy() const { return FDpy; }

  std::string Caption(Window AWnd) const { return X11Caption(FDpy, AWnd); }

  pid_t PidOf(Window AWnd) const {
    Atom Type = 0;
    int Format = 0;
    unsigned long Count = 0, After = 0;
    unsigned char* Data = nullptr;
    pid_t Pid = 0;
    if (XGetWindowProperty(FDpy, AWnd, XInternAtom(FDpy, "_NET_WM_PID", False), 0, 1, False, XA_CARDINAL, &Type,
                           &Format, &Count, &After, &Data) == Success &&
        Data != nullptr && Count == 1 && Format == 32)
      Pid = static_cast<pid_t>(*reinterpret_cast<unsigned long*>(Data));
    if (Data != nullptr) XFree(Data);
    return Pid;
  }

  // The program's mapped top-level window whose caption starts with
  // ACaption (frames of a window manager looked into).
  std::optional<Window> WindowOf(pid_t APid, const std::string& ACaption) const {
    std::optional<Window> Found;
    Find(DefaultRootWindow(FDpy), 0, APid, ACaption, Found);
    return Found;
  }
  // The panel: the program's window with its caption (the start-up screen
  // has none; the main form never shows).
  std::optional<Window> PanelOf(pid_t APid) const { return WindowOf(APid, "Vantorm客服聊天助手 "); }

  // The client area's top-left corner on the screen.
  TXY Origin(Window AWnd) const {
    int X = 0, Y = 0;
    Window Child = 0;
    XTranslateCoordinates(FDpy, AWnd, DefaultRootWindow(FDpy), 0, 0, &X, &Y, &Child);
    return {X, Y};
  }

  // The rows (window coordinates) where column AX shows AColour; -1, -1
  // when nowhere.
  std::pair<int, int> RowsOf(Window AWnd, int AX, unsigned long AColour) const {
    XWindowAttributes A{};
    if (XGetWindowAttributes(FDpy, AWnd, &A) == 0 || A.map_state != IsViewable) return {-1, -1};
    XImage* Image = XGetImage(FDpy, AWnd, AX, 0, 1, static_cast<unsigned>(A.height), AllPlanes, ZPixmap);
    int First = -1, Last = -1;
    for (int Y = 0; Image != nullptr && Y < A.height; ++Y)
      if ((XGetPixel(Image, 0, Y) & 0xFFFFFFu) == AColour) {
        if (First < 0) First = Y;
        Last = Y;
      }
    if (Image != nullptr) XDestroyImage(Image);
    return {First, Last};
  }

  // The middle of the area where the window's top AHeight rows show
  // AColour, if they do.
  std::optional<TXY> MiddleOf(Window AWnd, int AHeight, unsigned long AColour) const {
    XWindowAttributes A{};
    if (XGetWindowAttributes(FDpy, AWnd, &A) == 0 || A.map_state != IsViewable) return std::nullopt;
    const int Height = std::min(AHeight, A.height);
    XImage* Image =
        XGetImage(FDpy, AWnd, 0, 0, static_cast<unsigned>(A.width), static_cast<unsigned>(Height), AllPlanes, ZPixmap);
    if (Image == nullptr) return std::nullopt;
    int Left = A.width, Top = Height, Right = -1, Bottom = -1;
    for (int Y = 0; Y < Height; ++Y)
      for (int X = 0; X < A.width; ++X)
        if ((XGetPixel(Image, X, Y) & 0xFFFFFFu) == AColour) {
          Left = std::min(Left, X);
          Right = std::max(Right, X);
          Top = std::min(Top, Y);
          Bottom = std::max(Bottom, Y);
        }
    XDestroyImage(Image);
    if (Right < 0) return std::nullopt;
    return TXY{(Left + Right) / 2, (Top + Bottom) / 2};
  }

  // The pixels of a band of the window's rows, to tell when it changes.
  std::vector<unsigned long> Band(Window AWnd, int ALeft, int ATop, int AWidth, int AHeight) const {
    std::vector<unsigned long> Pixels;
    XImage* Image = XGetImage(FDpy, AWnd, ALeft, ATop, static_cast<unsigned>(AWidth), static_cast<unsigned>(AHeight),
                              AllPlanes, ZPixmap);
    if (Image == nullptr) return Pixels;
    for (int Y = 0; Y < AHeight; ++Y)
      for (int X = 0; X < AWidth; ++X) Pixels.push_back(XGetPixel(Image, X, Y) & 0xFFFFFFu);
    XDestroyImage(Image);
    return Pixels;
  }

  // Where a window manager (or none) put the window's outer frame.
  TXY FrameAt(Window AWnd) const {
    Window W = AWnd;
    for (;;) {
      Window RootReturn = 0, Parent = 0;
      Window* Children = nullptr;
      unsigned Count = 0;
      XQueryTree(FDpy, W, &RootReturn, &Parent, &Children, &Count);
      if (Children != nullptr) XFree(Children);
      if (Parent == RootReturn || Parent == 0) break;
      W = Parent;
    }
    XWindowAttributes A{};
    XGetWindowAttributes(FDpy, W, &A);
    return {A.x, A.y};
  }

  // The person drags a window to AAt (its frame's corner, near enough).
  bool MoveTo(Window AWnd, TXY AAt) const {
    XMoveWindow(FDpy, AWnd, AAt.X, AAt.Y);
    XSync(FDpy, False);
    return WaitFor([&] {
      const TXY Now = FrameAt(AWnd);
      return std::abs(Now.X - AAt.X) < 40 && std::abs(Now.Y - AAt.Y) < 40;
    });
  }

  void MovePointer(TXY AAt) const {
    XTestFakeMotionEvent(FDpy, -1, AAt.X, AAt.Y, 0);
    XFlush(FDpy);
  }
  void Click(TXY AAt) const {
    MovePointer(AAt);
    // The program sees the pointer arrive before the button goes down.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    XTestFakeButtonEvent(FDpy, 1, True, 0);
    XFlush(FDpy);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    XTestFakeButtonEvent(FDpy, 1, False, 0);
    XFlush(FDpy);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
  }
  void PressKey(KeySym AKey) const {
    const KeyCode Code = XKeysymToKeycode(FDpy, AKey);
    XTestFakeKeyEvent(FDpy, Code, True, CurrentTime);
    XTestFakeKeyEvent(FDpy, Code, False, CurrentTime);
    XFlush(FDpy);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // Lower-case letters, digits and spaces, as typed on the keyboard.
  void Type(const std::string& AText) const {
    for (const char C : AText) PressKey(C == ' ' ? XK_space : static_cast<KeySym>(C));
  }

  // A pop-up menu of the program: its window that bypasses the window
  // manager, taller than a tooltip's single line.
  bool MenuShown(pid_t APid) const {
    Window RootReturn = 0, Parent = 0;
    Window* Children = nullptr;
    unsigned Count = 0;
    if (XQueryTree(FDpy, DefaultRootWindow(FDpy), &RootReturn, &Parent, &Children, &Count) == 0) return false;
    bool Found = false;
    for (unsigned I = 0; I < Count && !Found; ++I) {
      XWindowAttributes A{};
      Found = XGetWindowAttributes(FDpy, Children[I], &A) != 0 && A.map_state == IsViewable && A.override_redirect &&
              A.height >= 40 && PidOf(Children[I]) == APid;
    }
    if (Children != nullptr) XFree(Children);
    return Found;
  }

 private:
  void Find(Window AWnd, int ADepth, pid_t APid, const std::string& ACaption, std::optional<Window>& AFound) const {
    Window RootReturn = 0, Parent = 0;
    Window* Children = nullptr;
    unsigned Count = 0;
    if (XQueryTree(FDpy, AWnd, &RootReturn, &Parent, &Children, &Count) == 0) return;
    for (unsigned I = 0; I < Count && !AFound; ++I) {
      XWindowAttributes A{};
      if (PidOf(Children[I]) == APid) {
        if (Caption(Children[I]).rfind(ACaption, 0) == 0 && XGetWindowAttributes(FDpy, Children[I], &A) != 0 &&
            A.map_state == IsViewable && A.width > 100)
          AFound = Children[I];
      } else if (ADepth < 2) {
        Find(Children[I], ADepth + 1, APid, ACaption, AFound);
      }
    }
    if (Children != nullptr) XFree(Children);
  }

  Display* FDpy;
};

// A person's panel with the team board chosen: where its tree's rows are.
struct TTeamTree {
  Window Panel = 0;
  TXY At;  // the panel's client area on the screen
  // The first reply's row (panel coordinates) and the rows' height.
  int FirstRow = 0;
  int RowHeight = 0;
  // The middle of the N-th reply's row (0: the first).
  int RowMiddle(int AN) const { return FirstRow + AN * RowHeight + RowHeight / 2; }
};

// The person clicks the team board's button in their panel, then the
// pointer goes down the tree until the send button shows on a row: the
// first reply of the board's folder. "" when done, otherwise what failed.
inline std::string ChooseTeamBoard(const TScreen& AScreen, pid_t APid, TTeamTree& ATree) {
  std::optional<Window> Panel;
  std::optional<TXY> Button;
  if (!WaitFor([&] {
        Panel = AScreen.PanelOf(APid);
        return Panel && (Button = AScreen.MiddleOf(*Panel, 120, TeamButtonFace));
      }))
    return "no team board's button showed";
  ATree.Panel = *Panel;
  ATree.At = AScreen.Origin(*Panel);
  AScreen.Click({ATree.At.X + Button->X, ATree.At.Y + Button->Y});
  if (!WaitFor([&] { return !AScreen.MiddleOf(*Panel, 120, TeamButtonFace); })) return "the team board was not chosen";
  std::pair<int, int> Rows{-1, -1};
  for (int Y = 60; Y < 400 && Rows.first < 0; Y += 9) {
    AScreen.MovePointer({ATree.At.X + 120, ATree.At.Y + Y});
    // A short look per step: rows without a reply never show the button.
    for (int Look = 0; Look < 30 && Rows.first < 0; ++Look) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      Rows = AScreen.RowsOf(*Panel, 4, SendGreen);
    }
  }
  if (Rows.first < 0) return "no send button showed in the team board";
  ATree.FirstRow = Rows.first;
  ATree.RowHeight = Rows.second - Rows.first + 1;
  return "";
}

// The lead adds a text reply to the team board's folder through the panel:
// a click on the reply AN (the folder it is in becomes the target), the
// toolbar's add button, "添加回复(文字短语)" in its menu, the text typed
// into the dialog, then OK. AOk: the moment OK was clicked; the dialog
// may not have closed yet (DialogClosed). "" or what failed.
inline std::string AddReply(const TScreen& AScreen, pid_t APid, const TTeamTree& ATree, int AN,
                            const std::string& AText, Clock::time_point& AOk) {
  AScreen.Click({ATree.At.X + 120, ATree.At.Y + ATree.RowMiddle(AN)});
  // The toolbar stands right above the tree, whose first row is the folder;
  // its add button is the fifth, its middle 128 pixels in.
  AScreen.Click({ATree.At.X + 128, ATree.At.Y + ATree.FirstRow - ATree.RowHeight - 16});
  if (!WaitFor([&] { return AScreen.MenuShown(APid); })) return "the add button's menu did not open";
  // The keys go to the open menu once it holds the keyboard: the folder
  // entry, a separator, then the text reply.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  AScreen.PressKey(XK_Down);
  AScreen.PressKey(XK_Down);
  AScreen.PressKey(XK_Return);
  std::optional<Window> Dialog;
  if (!WaitFor([&] { return (Dialog = AScreen.WindowOf(APid, "添加回复")).has_value(); }))
    return "the add-reply dialog did not open";
  const TXY At = AScreen.Origin(*Dialog);
  // The text field (12, 28, 508 x 150), then OK (82 x 27 at 347, 428 of the
  // 532 x 468 dialog).
  AScreen.Click({At.X + 260, At.Y + 100});
  AScreen.Type(AText);
  AScreen.MovePointer({At.X + 388, At.Y + 441});
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  XTestFakeButtonEvent(AScreen.Dpy(), 1, True, 0);
  XTestFakeButtonEvent(AScreen.Dpy(), 1, False, 0);
  XFlush(AScreen.Dpy());
  AOk = Clock::now();
  return "";
}

inline bool DialogClosed(const TScreen& AScreen, pid_t APid) {
  return WaitFor([&] { return !AScreen.WindowOf(APid, "添加回复").has_value(); });
}

}  // namespace teamdesk
