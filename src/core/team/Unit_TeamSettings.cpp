/*
 * Works between the page's values, the stored settings and the server. LoginOf combines the values
 * with what is stored, and Check tries the resulting login on a connection of its own, leaving the
 * settings untouched. SaveToMemory is separate and does not require a successful check.
 */
#include "core/team/Unit_TeamSettings.h"

#include "core/db/DmDB_Unit.h"
#include "core/db/zFbSession.h"
#include "core/settings/Unit_SettingField.h"
#include "core/settings/Unit_SettingPart_Team.h"
#include "core/team/Unit_TeamPassword.h"
#include "core/team/Unit_TeamSchema.h"
#include "core/util/xStr.h"

namespace TTeamSettings {

TValues ValuesOf(const TSettingField& ASetting) {
  const TSettingPart_Team& Team = *ASetting.Team;
  // The password field starts empty, so the stored one is not shown and an untouched field keeps
  // it.
  return {Team.Host, Team.Port, Team.Database, Team.User, ""};
}

TTeamLogin LoginOf(const TValues& AValues, const TSettingPart_Team& AStored, const TTeamPassword& APassword) {
  // Starting from a copy of the stored settings keeps the role, which the page's values do not
  // include.
  TSettingPart_Team Team = AStored;
  Team.Host = TxStr::Trim(AValues.Host);
  Team.Port = AValues.Port;
  Team.Database = TxStr::Trim(AValues.Database);
  Team.User = TxStr::Trim(AValues.User);
  std::string Password = AValues.NewPassword;
  // A token that cannot be revealed ends as an empty password, which Check reports as NoPassword
  // without contacting the server.
  if (Password.empty()) Password = APassword.Reveal(AStored.PasswordToken).value_or("");
  return TeamLoginOf(Team, Password);
}

std::string Check(const TTeamLogin& ALogin) {
  if (ALogin.Host.empty() || ALogin.Database.empty() || ALogin.User.empty()) return Incomplete;
  if (ALogin.Password.empty()) return NoPassword;
  TFbConnection Server;
  ALogin.Apply(Server);
  try {
    Server.Open();
    // A role not granted is dropped silently: what the server took says
    // whether this login edits.
    const std::string Role = TxStr::Trim(TFbSession(Server).Scalar("SELECT CURRENT_ROLE FROM RDB$DATABASE").AsString());
    Server.Close();
    // Firebird gives NONE when no role is in effect, which counts as an agent here.
    return TxStr::SameText(Role, TTeamSchema::EditorRole) ? ConnectedAsLead : ConnectedAsAgent;
  } catch (const TFbError& E) {
    return DescribeTeamError(E, ALogin);
  }
}

bool SaveToMemory(const TValues& AValues, const std::string& ANewToken, TSettingField& ASetting) {
  TSettingPart_Team& Team = *ASetting.Team;
  const TSettingPart_Team Before = Team;
  Team.Host = TxStr::Trim(AValues.Host);
  Team.Port = AValues.Port;
  Team.Database = TxStr::Trim(AValues.Database);
  Team.User = TxStr::Trim(AValues.User);
  // An empty token means no new password, so the old token stays.
  if (!ANewToken.empty()) Team.PasswordToken = ANewToken;
  // Compared after trimming, so added outer spaces alone do not count as a change.
  return Team.Host != Before.Host || Team.Port != Before.Port || Team.Database != Before.Database ||
         Team.User != Before.User || Team.PasswordToken != Before.PasswordToken;
}

}  // namespace TTeamSettings
