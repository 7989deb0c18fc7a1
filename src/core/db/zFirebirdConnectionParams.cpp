/*
 * Fills the connection parameters for a local file or for a server. A local fill replaces empty
 * credentials with the defaults, a remote one does not. The default password is one value shared
 * by the whole process, so changing it reaches later local fills, while parameters filled before
 * keep their own copy.
 */
#include "core/db/zFirebirdConnectionParams.h"

#include "core/util/xStr.h"

namespace {
// The value the template database was made with; the only place it is
// written down.
std::string& GDefaultPassword() {
  // Built on the first call, so it is ready even when the initialiser of another static asks for
  // it.
  static std::string Password = "plumvixen";
  return Password;
}
}  // namespace

const std::string& TFirebirdConnectionParams::DefaultUserName() {
  static const std::string UserName = "SYSDBA";
  return UserName;
}

const std::string& TFirebirdConnectionParams::DefaultPassword() { return GDefaultPassword(); }

void TFirebirdConnectionParams::SetDefaultPassword(const std::string& APassword) { GDefaultPassword() = APassword; }

void TFirebirdConnectionParams::Clear() { *this = TFirebirdConnectionParams{}; }

void TFirebirdConnectionParams::FromLocal(const std::string& AFdbFilePath, const std::string& ACharSet,
                                          const std::string& AUserName, const std::string& APassword) {
  // Drops the host an earlier FromRemote may have left; RoleName is not touched.
  ServerIP.clear();
  ServerPort = 3050;
  AliasName = AFdbFilePath;
  lc_ctype = TxStr::UpperCaseAscii(ACharSet);
  UserName = AUserName.empty() ? DefaultUserName() : AUserName;
  Password = APassword.empty() ? DefaultPassword() : APassword;
}

void TFirebirdConnectionParams::FromLocal_UTF8(const std::string& AFdbFilePath) {
  FromLocal(AFdbFilePath, "UTF8", "", "");
}

void TFirebirdConnectionParams::FromLocal_NONE(const std::string& AFdbFilePath) {
  FromLocal(AFdbFilePath, "NONE", "", "");
}

void TFirebirdConnectionParams::FromRemote(const std::string& AServerIP, std::int32_t AServerPort,
                                           const std::string& AAliasName, const std::string& AUserName,
                                           const std::string& APassword, const std::string& ACharSet) {
  // Takes each value as given: empty credentials stay empty and the character set is not
  // upper-cased.
  ServerIP = AServerIP;
  ServerPort = AServerPort;
  AliasName = AAliasName;
  UserName = AUserName;
  Password = APassword;
  lc_ctype = ACharSet;
}
