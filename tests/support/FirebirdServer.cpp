/*
 * Runs a private Firebird server as a child process. The constructor calls Prepare, which fills
 * the root folder and has isql make the security database, and then Start, which spawns the server
 * and polls its port until a connection succeeds. FPid ties the rest together: above 0 there is a
 * child to signal, 0 means none, and the signalling methods then do nothing. A failed step leaves
 * its reason in FProblem, with the child's log where there is one.
 */
#include "support/FirebirdServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr const char* ServerProgram = "/usr/sbin/firebird";
constexpr const char* IsqlProgram = "/usr/bin/isql-fb";
constexpr const char* FirebirdHome = "/usr/lib/x86_64-linux-gnu/firebird/3.0";

// Binding with port 0 lets the kernel pick an unused port, which getsockname then reads back. The
// socket is closed again so that the server can bind that port itself. Returns 0 on failure.
int FreePort() {
  const int Socket = socket(AF_INET, SOCK_STREAM, 0);
  if (Socket < 0) return 0;
  sockaddr_in Address{};
  Address.sin_family = AF_INET;
  Address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t Size = sizeof Address;
  int Port = 0;
  if (bind(Socket, reinterpret_cast<sockaddr*>(&Address), sizeof Address) == 0 &&
      getsockname(Socket, reinterpret_cast<sockaddr*>(&Address), &Size) == 0)
    Port = ntohs(Address.sin_port);
  close(Socket);
  return Port;
}

// A completed TCP connect is the whole test; no Firebird protocol is spoken and the connection is
// closed at once.
bool Accepts(int APort) {
  const int Socket = socket(AF_INET, SOCK_STREAM, 0);
  if (Socket < 0) return false;
  sockaddr_in Address{};
  Address.sin_family = AF_INET;
  Address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  Address.sin_port = htons(static_cast<std::uint16_t>(APort));
  const bool Done = connect(Socket, reinterpret_cast<sockaddr*>(&Address), sizeof Address) == 0;
  close(Socket);
  return Done;
}

// The text goes unescaped into a quoted SQL string in Prepare, so the alphabet must stay free of
// quotes. The array has 34 characters and a terminating null; taking 1 off sizeof keeps the null
// out of the password.
std::string RandomPassword() {
  std::random_device Random;
  static constexpr char Digits[] = "0123456789abcdefghijkmnpqrstuvwxyz";
  std::string Text;
  for (int I = 0; I < 16; ++I) Text += Digits[Random() % (sizeof Digits - 1)];
  return Text;
}

// The parent's environment without its FIREBIRD* variables, and the
// server's own.
std::vector<std::string> ServerEnvironment(const fs::path& ARoot) {
  std::vector<std::string> Environment;
  // rfind with position 0 matches only at the start: FIREBIRD_TMP=/x is dropped, MY_FIREBIRD=x
  // stays. Inherited values thus cannot compete with the ones appended below.
  for (char** Entry = environ; *Entry != nullptr; ++Entry)
    if (std::string(*Entry).rfind("FIREBIRD", 0) != 0) Environment.emplace_back(*Entry);
  Environment.push_back("FIREBIRD=" + ARoot.string());
  Environment.push_back("FIREBIRD_LOCK=" + (ARoot / "lock").string());
  Environment.push_back("FIREBIRD_TMP=" + (ARoot / "tmp").string());
  return Environment;
}

// Returns the child's PID, or 0 when it could not be spawned. The pointer arrays borrow the
// strings of AArguments and AEnvironment, which must stay unchanged until posix_spawn returns.
// AArguments[0] must be a full path, since posix_spawn does not search PATH.
pid_t Spawn(const std::vector<std::string>& AArguments, const std::vector<std::string>& AEnvironment,
            const fs::path& ALog) {
  std::vector<char*> Argv;
  for (const std::string& Argument : AArguments) Argv.push_back(const_cast<char*>(Argument.c_str()));
  Argv.push_back(nullptr);
  std::vector<char*> Envp;
  for (const std::string& Entry : AEnvironment) Envp.push_back(const_cast<char*>(Entry.c_str()));
  Envp.push_back(nullptr);
  posix_spawn_file_actions_t Actions;
  posix_spawn_file_actions_init(&Actions);
  posix_spawn_file_actions_addopen(&Actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&Actions, 1, ALog.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
  // Must follow the open of descriptor 1: the actions run in order, and stderr is to share the
  // log.
  posix_spawn_file_actions_adddup2(&Actions, 1, 2);
  pid_t Child = 0;
  const int Result = posix_spawn(&Child, Argv[0], &Actions, nullptr, Argv.data(), Envp.data());
  posix_spawn_file_actions_destroy(&Actions);
  return Result == 0 ? Child : 0;
}

// Polls every 20 ms and also reaps the child, so no zombie remains once it returns true. The check
// comes before the time test and so runs at least once.
bool WaitGone(pid_t APid, std::chrono::milliseconds ATimeout) {
  const auto End = std::chrono::steady_clock::now() + ATimeout;
  do {
    int Status = 0;
    if (waitpid(APid, &Status, WNOHANG) == APid) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  } while (std::chrono::steady_clock::now() < End);
  return false;
}

std::string ReadText(const fs::path& APath) {
  std::ifstream In(APath);
  return std::string((std::istreambuf_iterator<char>(In)), std::istreambuf_iterator<char>());
}

}  // namespace

bool TFirebirdServer::Installed() { return fs::exists(ServerProgram) && fs::exists(IsqlProgram); }

// Does not report a failed setup by itself: the object then exists with FPid 0, so callers check
// Running() first.
TFirebirdServer::TFirebirdServer() {
  if (!Installed()) {
    FProblem = "the Firebird server is not installed (firebird3.0-server)";
    return;
  }
  if (Prepare()) Start();
}

// The body runs before the members are destroyed, so the server is stopped while FRoot still
// exists.
TFirebirdServer::~TFirebirdServer() { Stop(); }

// Only builds the path: "shop" gives data/shop.fdb under the root. Prepare makes the data folder.
std::string TFirebirdServer::DatabasePath(const std::string& AName) const {
  return (FRoot.Path() / "data" / (AName + ".fdb")).string();
}

bool TFirebirdServer::Prepare() {
  const fs::path Root = FRoot.Path();
  fs::create_directories(Root / "lock");
  fs::create_directories(Root / "tmp");
  fs::create_directories(Root / "data");
  // FIREBIRD points the programs at this root, so the installed files they need are linked or
  // copied into it.
  for (const char* Name : {"intl", "firebird.msg", "plugins"})
    fs::create_symlink(fs::path(FirebirdHome) / Name, Root / Name);
  fs::copy_file(fs::path(FirebirdHome) / "plugins.conf", Root / "plugins.conf");
  FPort = FreePort();
  FAuxPort = FreePort();
  FSysdbaPassword = RandomPassword();
  std::ofstream(Root / "firebird.conf") << "RemoteServicePort = " << FPort << "\n"
                                        << "RemoteAuxPort = " << FAuxPort << "\n"
                                        << "RemoteBindAddress = 127.0.0.1\n"
                                        << "ServerMode = Super\n"
                                        << "AuthServer = Srp\n"
                                        << "UserManager = Srp\n"
                                        << "WireCrypt = Enabled\n"
                                        << "SecurityDatabase = " << (Root / "security3.fdb").string() << "\n";
  std::ofstream(Root / "databases.conf") << "";
  // The temporary stream closes the file at the end of the statement, so the script is complete on
  // disk before isql reads it.
  std::ofstream(Root / "security.sql") << "create database '" << (Root / "security3.fdb").string()
                                       << "' user SYSDBA;\ncreate user SYSDBA password '" << FSysdbaPassword
                                       << "' using plugin Srp;\ncommit;\n";
  const pid_t Isql =
      Spawn({IsqlProgram, "-q", "-i", (Root / "security.sql").string()}, ServerEnvironment(Root), Root / "isql.log");
  int Status = 0;
  // isql must have been spawned, have exited normally with code 0 and have left the database file;
  // otherwise its log becomes the problem text.
  if (Isql <= 0 || waitpid(Isql, &Status, 0) != Isql || !WIFEXITED(Status) || WEXITSTATUS(Status) != 0 ||
      !fs::exists(Root / "security3.fdb")) {
    FProblem = "cannot make the security database: " + ReadText(Root / "isql.log");
    return false;
  }
  return true;
}

// Needs the folder, ports and configuration from Prepare and reuses them, so databases survive a
// Kill or Stop followed by Start. With a child already there it returns true without checking the
// port.
bool TFirebirdServer::Start() {
  if (FPid > 0) return true;
  const fs::path Root = FRoot.Path();
  FPid = Spawn({ServerProgram}, ServerEnvironment(Root), Root / "server.log");
  if (FPid <= 0) {
    FProblem = "cannot start " + std::string(ServerProgram);
    FPid = 0;
    return false;
  }
  // A spawned process is not listening yet, so the port is tried every 20 ms for up to 20 seconds.
  const auto End = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < End) {
    if (Accepts(FPort)) return true;
    int Status = 0;
    if (waitpid(FPid, &Status, WNOHANG) == FPid) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  FProblem = "the server did not start: " + ReadText(Root / "server.log");
  Kill();
  return false;
}

// FPid stays set, so Running() is still true while the server is frozen.
void TFirebirdServer::Pause() {
  if (FPid > 0) kill(FPid, SIGSTOP);
}

void TFirebirdServer::Resume() {
  if (FPid > 0) kill(FPid, SIGCONT);
}

// SIGKILL also ends a process frozen by Pause, so no SIGCONT is needed first.
void TFirebirdServer::Kill() {
  if (FPid <= 0) return;
  kill(FPid, SIGKILL);
  WaitGone(FPid, std::chrono::seconds(10));
  FPid = 0;
}

void TFirebirdServer::Stop() {
  if (FPid <= 0) return;
  // A server frozen by Pause would not act on SIGTERM until continued, and would use up the 5
  // seconds.
  kill(FPid, SIGCONT);
  kill(FPid, SIGTERM);
  if (!WaitGone(FPid, std::chrono::seconds(5))) Kill();
  FPid = 0;
}
