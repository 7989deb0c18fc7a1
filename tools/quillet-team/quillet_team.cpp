// quillet-team --server HOST[/PORT] --database PATH [--user NAME] [--password-file FILE] COMMAND
//   init                      creates the team database on the server
//   upgrade                   brings its structure up to this version's
//   add-user NAME [--lead] [--new-password-file FILE]
//   remove-user NAME
//   set-lead NAME | unset-lead NAME
//   status                    users, leads, counts and the newest change
//   import FILE.fdb           a lead's own boards become team boards
// The administrator's login is the server's (SYSDBA unless --user says
// otherwise). Passwords come from a file or the terminal, never from the
// command line.
#include <termios.h>
#include <unistd.h>

#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "core/db/zFbClient.h"
#include "core/team/Unit_TeamAdmin.h"

namespace {

// Administers a team database from the command line. Run sorts the arguments into options and
// words, builds a TTeamLogin from them, obtains the administrator's password and hands the login
// to a TTeamAdmin, whose methods do the actual work. Those methods return a problem text, empty on
// success, which Report turns into output and an exit code. Results go to standard output, while
// prompts and errors go to standard error. The exit code is 0 for success, 1 for a failed
// operation or password step, and 2 for wrong usage.
int Usage() {
  std::cerr << "usage: quillet-team --server HOST[/PORT] --database PATH [--user NAME] [--password-file FILE] COMMAND\n"
               "commands: init | upgrade | status | add-user NAME [--lead] [--new-password-file FILE]\n"
               "          remove-user NAME | set-lead NAME | unset-lead NAME | import FILE.fdb\n";
  return 2;
}

bool ReadPasswordFile(const std::string& APath, std::string& APassword) {
  std::ifstream In(APath, std::ios::binary);
  if (!In) {
    std::cerr << "无法读取密码文件：" << APath << "\n";
    return false;
  }
  // Only the first line counts, so a final newline in the file does not become part of the
  // password. getline leaves the '\r' of a CRLF ending, which is dropped next.
  std::getline(In, APassword);
  if (!APassword.empty() && APassword.back() == '\r') APassword.pop_back();
  return true;
}

// Asks on the terminal without echo.
bool AskPassword(const std::string& APrompt, std::string& APassword) {
  // With input redirected there is no echo to switch off and nobody to answer the prompt.
  if (!isatty(STDIN_FILENO)) {
    std::cerr << "没有终端可以输入密码，请用密码文件。\n";
    return false;
  }
  std::cerr << APrompt << std::flush;
  termios Old{};
  tcgetattr(STDIN_FILENO, &Old);
  termios Quiet = Old;
  // Only ECHO is cleared, so line editing such as backspace still works while typing. Old stays
  // untouched so the terminal can be put back as it was.
  Quiet.c_lflag &= static_cast<tcflag_t>(~ECHO);
  tcsetattr(STDIN_FILENO, TCSANOW, &Quiet);
  std::getline(std::cin, APassword);
  tcsetattr(STDIN_FILENO, TCSANOW, &Old);
  // The user's Enter was not echoed either, so the cursor is still on the prompt's line.
  std::cerr << "\n";
  // False when input ends before anything is typed. A bare Enter counts as an answer and gives an
  // empty password.
  return static_cast<bool>(std::cin);
}

int Report(const std::string& AProblem, const std::string& ADone) {
  if (!AProblem.empty()) {
    std::cerr << AProblem << "\n";
    return 1;
  }
  std::cout << ADone << "\n";
  return 0;
}

int Run(int argc, char** argv) {
  std::map<std::string, std::string> Options;
  std::vector<std::string> Words;
  bool Lead = false;
  for (int I = 1; I < argc; ++I) {
    const std::string Argument = argv[I];
    if (Argument == "--lead") {
      Lead = true;
    } else if (Argument == "--password") {
      std::cerr << "密码不能写在命令行上（别人能看到），请用 --password-file 或在终端输入。\n";
      return 2;
    } else if (Argument.rfind("--", 0) == 0) {
      if (I + 1 >= argc) return Usage();
      // Takes the next argument as the value whatever it looks like, and a repeated option keeps
      // its last value. Unknown names are caught after the loop.
      Options[Argument] = argv[++I];
    } else {
      Words.push_back(Argument);
    }
  }
  for (const auto& [Name, Value] : Options)
    if (Name != "--server" && Name != "--database" && Name != "--user" && Name != "--password-file" &&
        Name != "--new-password-file")
      return Usage();
  // operator[] adds an empty entry for an absent option, so a missing option and an empty value
  // are treated alike, here and below.
  if (Words.empty() || Options["--server"].empty() || Options["--database"].empty()) return Usage();

  TTeamLogin Login;
  const std::string Server = Options["--server"];
  const std::size_t Slash = Server.find('/');
  // "db1/3051" gives host "db1" and port 3051. Without a slash, Slash is npos, substr keeps the
  // whole text and Port keeps the value TTeamLogin starts with.
  Login.Host = Server.substr(0, Slash);
  if (Slash != std::string::npos) {
    try {
      // stoi throws when no number can be read, as in "db1/", or when it does not fit an int; both
      // end in the usage text.
      Login.Port = std::stoi(Server.substr(Slash + 1));
    } catch (const std::exception&) {
      return Usage();
    }
  }
  Login.Database = Options["--database"];
  Login.User = Options["--user"].empty() ? "SYSDBA" : Options["--user"];
  if (!Options["--password-file"].empty() ? !ReadPasswordFile(Options["--password-file"], Login.Password)
                                          : !AskPassword("管理员 " + Login.User + " 的密码：", Login.Password))
    return 1;

  TTeamAdmin Admin(Login);
  const std::string Command = Words.front();
  // A user name, or the file path for import. Each command checks the word count, so those that
  // need it never see the empty default.
  const std::string Name = Words.size() > 1 ? Words[1] : "";
  if (Command == "init" && Words.size() == 1) return Report(Admin.Init(), "团队数据库已创建：" + Login.Address());
  if (Command == "upgrade" && Words.size() == 1) return Report(Admin.Upgrade(), "团队数据库结构已是最新。");
  if (Command == "add-user" && Words.size() == 2) {
    std::string Password;
    if (!Options["--new-password-file"].empty()) {
      if (!ReadPasswordFile(Options["--new-password-file"], Password)) return 1;
    } else {
      std::string Again;
      // Typed twice because the input is invisible; a password from a file needs no such check.
      if (!AskPassword(Name + " 的新密码：", Password) || !AskPassword("再输入一次：", Again)) return 1;
      if (Password != Again) {
        std::cerr << "两次输入的密码不一样。\n";
        return 1;
      }
    }
    return Report(Admin.AddUser(Name, Password, Lead), (Lead ? "已添加组长：" : "已添加客服：") + Name);
  }
  if (Command == "remove-user" && Words.size() == 2) return Report(Admin.RemoveUser(Name), "已删除用户：" + Name);
  if (Command == "set-lead" && Words.size() == 2) return Report(Admin.SetLead(Name, true), Name + " 现在是组长。");
  if (Command == "unset-lead" && Words.size() == 2) return Report(Admin.SetLead(Name, false), Name + " 现在不是组长。");
  if (Command == "import" && Words.size() == 2) {
    TTeamImport Imported;
    // Import must finish before the message is built from its counts. Inside Report's argument
    // list the order of evaluation would be unspecified, and the counts could be read before they
    // are filled.
    const std::string Problem = Admin.Import(Name, Imported);
    return Report(Problem, "已导入 " + std::to_string(Imported.Boards) + " 个版块、" +
                               std::to_string(Imported.Folders) + " 个文件夹、" + std::to_string(Imported.Replies) +
                               " 条回复。");
  }
  if (Command == "status" && Words.size() == 1) {
    TTeamStatus Status;
    // Report serves only the failure here; on success the figures are printed below.
    if (const std::string Problem = Admin.Status(Status); !Problem.empty()) return Report(Problem, "");
    std::cout << "数据库: " << Login.Address() << "\n用户:";
    for (const std::string& User : Status.Users) std::cout << " " << User;
    std::cout << "\n组长:";
    for (const std::string& User : Status.Leads) std::cout << " " << User;
    std::cout << "\n版块: " << Status.Boards << "\n文件夹: " << Status.Folders << "\n回复: " << Status.Replies
              << "\n最新修改: " << static_cast<long long>(Status.Stamp) << "\n";
    return 0;
  }
  return Usage();
}

}  // namespace

int main(int argc, char** argv) {
  const int Code = Run(argc, argv);
  // Runs after Run has returned, so its local TTeamAdmin is already destroyed when the engine
  // shuts down. Leaving through exit() inside Run would skip both steps.
  FbShutdownEngine();
  return Code;
}
