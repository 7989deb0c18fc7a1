#pragma once
#include <memory>
#include <string>
#include <vector>

#include "core/team/Unit_TeamServer.h"

class TFbConnection;

// What "status" reports.
struct TTeamStatus {
  std::vector<std::string> Users;
  std::vector<std::string> Leads;
  int Boards = 0;
  int Folders = 0;
  int Replies = 0;
  // The newest change's stamp (0 before any).
  double Stamp = 0;
};

// What "import" brought in.
struct TTeamImport {
  int Boards = 0;
  int Folders = 0;
  int Replies = 0;
};

// The admin's work on the team database, logged in as the server's
// administrator. Each command returns "" when done, otherwise what went
// wrong in the team's words; nothing is left half-done where the engine
// lets that be avoided.
class TTeamAdmin {
 public:
  explicit TTeamAdmin(TTeamLogin ALogin);
  ~TTeamAdmin();

  // Creates the team database; refuses one that exists.
  std::string Init();
  std::string Upgrade();
  std::string AddUser(const std::string& AName, const std::string& APassword, bool ALead);
  std::string RemoveUser(const std::string& AName);
  std::string SetLead(const std::string& AName, bool ALead);
  std::string Status(TTeamStatus& AStatus);
  // A lead's own database file (closed: the program must not have it
  // open) becomes team boards: every board, folder and reply with new team
  // keys, their order kept, the boards appended to the team's order; all
  // in one transaction, or nothing.
  std::string Import(const std::string& AFdbFilePath, TTeamImport& AResult);

  // A name the server stores as written: a letter, then letters, digits or
  // "_", at most 31 in all.
  static bool IsUserName(const std::string& AName);

 private:
  std::string Connect();
  bool UserExists(const std::string& AName);

  TTeamLogin FLogin;
  std::unique_ptr<TFbConnection> FConnection;
};
