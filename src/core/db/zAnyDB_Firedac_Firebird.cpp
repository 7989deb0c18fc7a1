/*
 * Fills in the parameters of the bound Firebird connection for a local file or a remote server,
 * and reads the server's clock. The local and remote variants build a TFirebirdConnectionParams
 * and hand it to SetConnectionParams. Nothing is opened here, so OpenConnection has to follow, and
 * BindConnection has to come before, since without a connection the settings are dropped.
 */
#include "core/db/zAnyDB_Firedac_Firebird.h"

#include "core/db/DmDB_Unit.h"

void TAnyDB_Firedac_Firebird::SetConnectionParams(const TFirebirdConnectionParams& AFirebirdParams) {
  if (FConnection == nullptr) return;
  // CloseConnection also commits an active transaction, so switching databases keeps the pending
  // work.
  if (FConnection->Connected()) CloseConnection();
  // Without this, Server, Port and RoleName from an earlier remote setup would remain when a local
  // file, which sets none of them, is chosen next.
  FConnection->ClearParams();
  if (!AFirebirdParams.ServerIP.empty()) {
    FConnection->SetParam("Server", AFirebirdParams.ServerIP);
    FConnection->SetParam("Port", std::to_string(AFirebirdParams.ServerPort));
    if (!AFirebirdParams.RoleName.empty()) FConnection->SetParam("RoleName", AFirebirdParams.RoleName);
  }
  FConnection->SetParam("Database", AFirebirdParams.AliasName);
  FConnection->SetParam("User_Name", AFirebirdParams.UserName);
  FConnection->SetParam("Password", AFirebirdParams.Password);
  FConnection->SetParam("CharacterSet", AFirebirdParams.lc_ctype);
  FConnection->SetParam("DriverID", "FB");
}

void TAnyDB_Firedac_Firebird::SetConnectionParams_Local_UTF8(const std::string& AfdbFilePath) {
  TFirebirdConnectionParams P;
  P.FromLocal_UTF8(AfdbFilePath);
  SetConnectionParams(P);
}

void TAnyDB_Firedac_Firebird::SetConnectionParams_Local_NONE(const std::string& AfdbFilePath) {
  TFirebirdConnectionParams P;
  P.FromLocal_NONE(AfdbFilePath);
  SetConnectionParams(P);
}

void TAnyDB_Firedac_Firebird::SetConnectionParams_Remote(const std::string& AServerIP, std::int32_t AServerPort,
                                                         const std::string& AAliasName, const std::string& AUserName,
                                                         const std::string& APassword, const std::string& ACharSet) {
  TFirebirdConnectionParams P;
  P.FromRemote(AServerIP, AServerPort, AAliasName, AUserName, APassword, ACharSet);
  SetConnectionParams(P);
}

TDateTime TAnyDB_Firedac_Firebird::GetServerDateTime() {
  const auto Set = OpenFreshQuery("select current_timeStamp from rdb$database", TAnyFieldParamList());
  if (!Set->Active() || Set->Eof()) return {};
  // A value that does not convert ends as the unset time too, like a failed query.
  try {
    return Set->Fields(0).AsDateTime();
  } catch (const std::exception&) {
    return {};
  }
}
