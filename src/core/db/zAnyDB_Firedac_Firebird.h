#pragma once
#include <cstdint>
#include <string>

#include "core/db/zAnyDB_Firedac.h"
#include "core/db/zFirebirdConnectionParams.h"

// The database object of the system: the Firebird connection settings.
class TAnyDB_Firedac_Firebird : public TAnyDB_Firedac {
 public:
  // Closes an open connection and replaces the connection's parameters.
  void SetConnectionParams(const TFirebirdConnectionParams& AFirebirdParams);
  void SetConnectionParams_Local_UTF8(const std::string& AfdbFilePath);
  void SetConnectionParams_Local_NONE(const std::string& AfdbFilePath);
  void SetConnectionParams_Remote(const std::string& AServerIP, std::int32_t AServerPort, const std::string& AAliasName,
                                  const std::string& AUserName, const std::string& APassword,
                                  const std::string& ACharSet);
  // The server's current time stamp; 0 on failure.
  TDateTime GetServerDateTime();
};
