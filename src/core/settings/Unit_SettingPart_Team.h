#pragma once
#include <string>

#include "core/settings/zIniField.h"

// Section "Team": the team server this agent follows. Empty host: no team.
// The password is never in the text: only the token its protection gives.
class TSettingPart_Team : public TIniPart {
 public:
  static constexpr const char* SectionName = "Team";
  static constexpr int DefaultPort = 3050;
  // Firebird ignores a role not granted: agents and leads can all ask for it.
  static constexpr const char* DefaultRole = "TEAM_EDITOR";

  std::string Host;
  int Port = DefaultPort;
  std::string Database;
  std::string User;
  std::string Role = DefaultRole;
  std::string PasswordToken;

  bool Configured() const { return !Host.empty() && !Database.empty() && !User.empty(); }

  // Written only when set, so the settings text of an agent without a team
  // stays as it was.
  void ExchangeWithIni(TMemIniDoc& AIni, TIniOperation AOp) override {
    if (AOp == TIniOperation::ioRead) {
      Host = AIni.ReadString(SectionName, "Host", "");
      Port = AIni.ReadInteger(SectionName, "Port", DefaultPort);
      Database = AIni.ReadString(SectionName, "Database", "");
      User = AIni.ReadString(SectionName, "User", "");
      Role = AIni.ReadString(SectionName, "Role", DefaultRole);
      PasswordToken = AIni.ReadString(SectionName, "Password", "");
      return;
    }
    if (Host.empty() && Database.empty() && User.empty() && PasswordToken.empty()) return;
    AIni.WriteString(SectionName, "Host", Host);
    AIni.WriteInteger(SectionName, "Port", Port);
    AIni.WriteString(SectionName, "Database", Database);
    AIni.WriteString(SectionName, "User", User);
    AIni.WriteString(SectionName, "Role", Role);
    AIni.WriteString(SectionName, "Password", PasswordToken);
  }
};
