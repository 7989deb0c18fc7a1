#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "core/db/zAnyDB.h"

class TFbConnection;
class TFbTransaction;

// Runs the builder's statements on a Firebird connection. Every statement
// commits at once unless an explicit transaction (BeginTrans) is active.
class TAnyDB_Firedac : public TAnyDB {
 public:
  TAnyDB_Firedac();
  ~TAnyDB_Firedac() override;

  // Text blobs are always written in the connection's character set
  // (UTF8); the flag is kept for callers that set it.
  bool BolbTextIsWideString = false;

  // Neither is owned; both belong to the data module.
  void BindConnection(TFbConnection* AFdConnection, TFbTransaction* AIBTransaction);
  TFbConnection* Connection() const { return FConnection; }

  // Connects unless connected. On failure the lines of the connection
  // message are kept in LastConnectionMessage and shown when AShowError.
  bool OpenConnection(bool AShowError);
  void CloseConnection();
  bool ReOpenDatabase();
  bool ReopenConnection() { return ReOpenDatabase(); }
  bool IsConnected() const;
  std::string LastConnectionMessage;

  // Each true when done; a failure's message is kept in LastExceptionMessage.
  // Commit and roll back do nothing (true) without an active transaction; a
  // commit that fails rolls back.
  bool BeginTrans();
  bool CommitTrans();
  bool RollbackTrans();
  bool EndTrans(bool AIsCommit);

  std::int32_t GetGenerateID(const std::string& AGenerateName);
  std::int32_t GetMaxKeyID(const std::string& ATableNames, const std::string& AKeyFieldName);

  // Schema look-ups and direct execution on a connection.
  static bool TableExists(TFbConnection& AConnection, const std::string& ATableName);
  static bool FieldExists(TFbConnection& AConnection, const std::string& ATableName, const std::string& AFieldName);
  static bool ExecSqlOnConnection(TFbConnection& AConnection, const std::string& ASQL);

  // The lines of the connection failure message.
  static std::string MakeConnectionFailureText(const std::string& AServer, const std::string& ADatabase,
                                               const std::string& AErrorMessage, bool AIsClientError);
  static bool IsTransliterationError(const std::string& AErrorMessage, bool AIsClientError);
  // The engine read the file but found no sound database in it (empty,
  // cut short, not a database, damaged pages).
  static bool IsDamagedFileError(const std::string& AErrorMessage);

 protected:
  std::int32_t ExecSqlText(bool AClearAfter) override;
  std::unique_ptr<TAnyDataSet> OpenSqlText(bool AClearAfter) override;
  TAnyVariant SelectScalarText(bool AClearAfter) override;
  std::unique_ptr<TAnyDataSet> OpenFreshQuery(const std::string& ASQL, const TAnyFieldParamList& AParams) override;

  TFbConnection* FConnection = nullptr;
  TFbTransaction* FTransaction = nullptr;
};
