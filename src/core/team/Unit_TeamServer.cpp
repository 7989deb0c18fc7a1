/*
 * Carries the team login from the settings to a connection and turns engine errors into messages
 * for the user. TeamLoginOf builds the login, Apply writes it into a closed connection without
 * opening it, and DescribeTeamError explains a later failure using the same login's host or
 * database.
 */
#include "core/team/Unit_TeamServer.h"

#include "core/db/DmDB_Unit.h"
#include "core/settings/Unit_SettingPart_Team.h"

namespace {
// The engine's codes the team tells apart.
constexpr long NetworkError = 335544721;
constexpr long NetReadError = 335544726;
constexpr long NetWriteError = 335544727;
constexpr long LoginRefused = 335544472;
constexpr long IoError = 335544344;
constexpr long NoPrivilege = 335544352;
}  // namespace

std::string TeamText::Format(const char* AFormat, const std::string& AValue) {
  std::string Text = AFormat;
  const std::size_t At = Text.find("%s");
  // Only the first mark is replaced, and the inserted value is not scanned again, so a "%s" inside
  // it stays as text.
  if (At != std::string::npos) Text.replace(At, 2, AValue);
  return Text;
}

TTeamLogin TeamLoginOf(const TSettingPart_Team& ASettings, std::string APassword) {
  TTeamLogin Login;
  Login.Host = ASettings.Host;
  Login.Port = ASettings.Port;
  Login.Database = ASettings.Database;
  Login.User = ASettings.User;
  Login.Password = std::move(APassword);
  Login.Role = ASettings.Role;
  return Login;
}

std::string TTeamLogin::Address() const { return Host + "/" + std::to_string(Port) + ":" + Database; }

void TTeamLogin::Apply(TFbConnection& AConnection) const {
  // Parameters are cleared so that nothing from an earlier login remains, such as a role that this
  // one leaves empty.
  AConnection.Close();
  AConnection.ClearParams();
  AConnection.SetParam("Server", Host);
  AConnection.SetParam("Port", std::to_string(Port));
  AConnection.SetParam("Database", Database);
  AConnection.SetParam("User_Name", User);
  AConnection.SetParam("Password", Password);
  AConnection.SetParam("CharacterSet", "UTF8");
  AConnection.SetParam("ConnectTimeout", std::to_string(ConnectTimeout));
  if (!Role.empty()) AConnection.SetParam("RoleName", Role);
}

std::string DescribeTeamError(const TFbError& AError, const TTeamLogin& ALogin) {
  // The order decides when an error carries several codes. A refused login goes first because
  // SQLSTATE 28000 covers it too and would otherwise be told as a missing right.
  if (AError.Has(LoginRefused)) return TeamText::WrongLogin;
  if (AError.Has(NetworkError) || AError.Has(NetReadError) || AError.Has(NetWriteError))
    return TeamText::Format(TeamText::NotReachable, ALogin.Host + "/" + std::to_string(ALogin.Port));
  if (AError.Has(IoError)) return TeamText::Format(TeamText::NoDatabase, ALogin.Database);
  if (AError.Has(NoPrivilege) || AError.SqlState == "28000") return TeamText::Format(TeamText::NoRight, AError.what());
  return TeamText::Format(TeamText::Failed, AError.what());
}
