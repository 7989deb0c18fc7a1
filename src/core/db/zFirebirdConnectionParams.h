#pragma once
#include <cstdint>
#include <string>

// Where and as whom the database object connects.
struct TFirebirdConnectionParams {
  std::string ServerIP;
  std::int32_t ServerPort = 3050;
  // Database file path, or the alias on a server.
  std::string AliasName;
  std::string UserName;
  std::string Password;
  // The SQL role to connect with (a server applies none by itself).
  std::string RoleName;
  // Character set name, upper case.
  std::string lc_ctype;

  void Clear();
  // A local file without a server host. An empty user name becomes the
  // default user and an empty password the default password.
  void FromLocal(const std::string& AFdbFilePath, const std::string& ACharSet, const std::string& AUserName,
                 const std::string& APassword);
  void FromLocal_UTF8(const std::string& AFdbFilePath);
  void FromLocal_NONE(const std::string& AFdbFilePath);
  void FromRemote(const std::string& AServerIP, std::int32_t AServerPort, const std::string& AAliasName,
                  const std::string& AUserName, const std::string& APassword, const std::string& ACharSet);

  // Credentials of the local database file (not of a person). The password
  // is a setting of the layer; it starts at the value the database files
  // were made with.
  static const std::string& DefaultUserName();
  static const std::string& DefaultPassword();
  static void SetDefaultPassword(const std::string& APassword);
};
