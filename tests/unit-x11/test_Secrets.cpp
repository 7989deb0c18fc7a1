// The team password and the desktop's keyring: a private session bus and a
// keyring daemon of the test's own, in a temporary home.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

#include "core/team/Unit_TeamPassword.h"
#include "platform/x11/zSecrets_X11.h"
#include "platform/x11/zSystemServices_X11.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;

namespace {

// Sets an environment variable for the object's life.
class TEnv {
 public:
  // Keeps the old value, or the fact that there was none, so that the destructor can bring back
  // either. The text is copied before setenv, which may invalidate the pointer from getenv. A null
  // AValue unsets the variable.
  TEnv(const char* AName, const char* AValue) : FName(AName) {
    if (const char* Old = std::getenv(AName)) FOld = Old;
    if (AValue != nullptr)
      setenv(AName, AValue, 1);
    else
      unsetenv(AName);
  }
  ~TEnv() {
    if (FOld)
      setenv(FName.c_str(), FOld->c_str(), 1);
    else
      unsetenv(FName.c_str());
  }

 private:
  std::string FName;
  std::optional<std::string> FOld;
};

// Starts the bus first and the keyring daemon second, since the daemon needs the bus address. A
// step that fails returns from the constructor and leaves Running() false; the destructor stops
// the processes whose ids were recorded.
class TKeyring {
 public:
  TKeyring() {
    if (!fs::exists("/usr/bin/dbus-daemon") || !fs::exists("/usr/bin/gnome-keyring-daemon")) return;
    const std::string Home = FHome.Path().string();
    const std::string Command = "HOME='" + Home + "' XDG_DATA_HOME='" + Home + "' XDG_RUNTIME_DIR='" + Home +
                                "' dbus-daemon --session --fork --print-address=1 --print-pid=1";
    // With --fork the command ends once the bus is up, so pclose does not wait for the bus itself.
    // The address arrives on the first line and the process id on the second.
    std::FILE* Out = popen(Command.c_str(), "r");
    if (Out == nullptr) return;
    char Line[512] = {};
    // fgets keeps the line break, so the last character is cut off.
    if (std::fgets(Line, sizeof Line, Out) != nullptr) FAddress = std::string(Line).substr(0, std::strlen(Line) - 1);
    if (std::fgets(Line, sizeof Line, Out) != nullptr) FBusPid = std::atoi(Line);
    pclose(Out);
    if (FAddress.empty() || FBusPid <= 0) return;
    // Set before the daemon starts: the daemon inherits environ, and StoreSecret runs in this
    // process, so both reach the private bus.
    FBus.emplace("DBUS_SESSION_BUS_ADDRESS", FAddress.c_str());
    // A login keyring kept as plain text, as a desktop without a login
    // password has it; it is the default collection.
    fs::create_directories(FHome.Path() / "keyrings");
    std::ofstream(FHome.Path() / "keyrings" / "login.keyring")
        << "[keyring]\ndisplay-name=Login\nctime=0\nmtime=0\nlock-on-idle=false\nlock-after=false\n";
    std::ofstream(FHome.Path() / "keyrings" / "default") << "login";
    // An empty password unlocks (and first makes) the login keyring.
    const std::string Daemon = "printf '' | HOME='" + Home + "' XDG_DATA_HOME='" + Home + "' XDG_RUNTIME_DIR='" + Home +
                               "' exec gnome-keyring-daemon --foreground --unlock --components=secrets >/dev/null 2>&1";
    const char* Argv[] = {"/bin/sh", "-c", Daemon.c_str(), nullptr};
    if (posix_spawn(&FDaemonPid, "/bin/sh", nullptr, nullptr, const_cast<char* const*>(Argv), environ) != 0) return;
    // A stored probe secret is the proof that the daemon answers. 250 tries with 40 ms between
    // them wait about 10 seconds, plus the time of the calls.
    for (int Try = 0; Try < 250 && !Running(); ++Try) {
      FRunning = x11::StoreSecret("probe", "x");
      if (!FRunning) std::this_thread::sleep_for(std::chrono::milliseconds(40));
    }
  }
  ~TKeyring() {
    // FDaemonPid is a child of this process and is reaped by waitpid. The bus detached itself, so
    // it is no child and can only be signalled.
    if (FDaemonPid > 0) {
      kill(FDaemonPid, SIGTERM);
      waitpid(FDaemonPid, nullptr, 0);
    }
    if (FBusPid > 0) kill(FBusPid, SIGTERM);
  }
  bool Running() const { return FRunning; }

 private:
  TTempDir FHome;
  std::string FAddress;
  pid_t FBusPid = 0;
  pid_t FDaemonPid = 0;
  bool FRunning = false;
  // Declared last and so destroyed first: the old bus address is back before the other members go.
  std::optional<TEnv> FBus;
};

TEST(X11SecretsTest, TheTeamPasswordGoesToTheDesktopsKeyringWhenOneRuns) {
  TKeyring Keyring;
  if (!Keyring.Running()) GTEST_SKIP() << "no keyring daemon could be started here";
  TTempDir Data;
  TSystemServices_X11 System(nullptr);
  const TTeamPassword Password(Data.FilePath("team.key"), &System);
  const std::string Token = Password.Protect("secret1");
  // The token names the place and does not hold the password, which is why the second Protect
  // below returns the same one.
  EXPECT_EQ(Token, "keyring:team-password");
  EXPECT_FALSE(fs::exists(Data.Path() / "team.key"));
  EXPECT_EQ(Password.Reveal(Token), std::optional<std::string>("secret1"));
  // A new password takes the old one's place.
  EXPECT_EQ(Password.Protect("secret2"), Token);
  EXPECT_EQ(Password.Reveal(Token), std::optional<std::string>("secret2"));
}

TEST(X11SecretsTest, WithoutASessionBusThePasswordIsSealedInstead) {
  TEnv NoBus("DBUS_SESSION_BUS_ADDRESS", nullptr);
  TTempDir Runtime;
  // A session bus can also be found through this folder, so clearing the address alone would not
  // be enough.
  TEnv NoRuntimeBus("XDG_RUNTIME_DIR", Runtime.Path().c_str());
  TTempDir Data;
  TSystemServices_X11 System(nullptr);
  const TTeamPassword Password(Data.FilePath("team.key"), &System);
  const std::string Token = Password.Protect("secret1");
  // rfind from position 0 tests the start only: 0 means the token begins with the prefix, npos
  // that it does not.
  EXPECT_EQ(Token.rfind("sealed1:", 0), 0u) << Token;
  EXPECT_EQ(Password.Reveal(Token), std::optional<std::string>("secret1"));
  // A token that points to the keyring cannot be resolved without one and gives no value.
  EXPECT_FALSE(Password.Reveal("keyring:team-password").has_value());
}

}  // namespace
