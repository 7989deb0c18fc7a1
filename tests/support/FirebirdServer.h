#pragma once
#include <sys/types.h>

#include <string>

#include "support/TempDir.h"

// A private Firebird server for a test: its own root folder (firebird.conf,
// databases.conf, a security database made with isql-fb), a free port on
// 127.0.0.1 and a fixed port for events, started from /usr/sbin/firebird as
// a child that alone gets the FIREBIRD variables. Stopped by its PID.
class TFirebirdServer {
 public:
  TFirebirdServer();
  ~TFirebirdServer();
  TFirebirdServer(const TFirebirdServer&) = delete;
  TFirebirdServer& operator=(const TFirebirdServer&) = delete;

  // Whether the server runs and accepts connections; Problem() says why not.
  bool Running() const { return FPid > 0; }
  const std::string& Problem() const { return FProblem; }
  static bool Installed();

  const std::string& Host() const { return FHost; }
  int Port() const { return FPort; }
  int AuxPort() const { return FAuxPort; }
  const std::string& SysdbaPassword() const { return FSysdbaPassword; }
  // The path of a database file in the server's folder (the server and
  // the tests share the machine).
  std::string DatabasePath(const std::string& AName) const;
  pid_t Pid() const { return FPid; }

  // Freezes and thaws the server process (SIGSTOP / SIGCONT).
  void Pause();
  void Resume();
  // SIGKILL, as a crash.
  void Kill();
  // SIGTERM, then SIGKILL after 5 s.
  void Stop();
  // Starts it again on the same folder and ports; true when it accepts.
  bool Start();

 private:
  bool Prepare();

  TTempDir FRoot;
  std::string FHost = "127.0.0.1";
  int FPort = 0;
  int FAuxPort = 0;
  std::string FSysdbaPassword;
  pid_t FPid = 0;
  std::string FProblem;
};
