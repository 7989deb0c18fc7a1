/*
 * Runs SQL on a Firebird connection that the caller binds, and turns engine exceptions into return
 * values. Statements go through TryRun, which yields a result or nothing; from that come a row
 * count, a data set or a single value. The instance methods pass the bound transaction and put an
 * error's text in LastExceptionMessage, while the static schema look-ups pass no transaction and
 * drop the text. BindConnection has to come first: before it, connecting returns false and
 * statements fail.
 */
#include "core/db/zAnyDB_Firedac.h"

#include <algorithm>
#include <optional>

#include "core/db/DmDB_Unit.h"
#include "core/db/zFbClient.h"
#include "core/platform/zPlatform.h"
#include "core/platform/zUserDialogs.h"
#include "core/util/xStr.h"

namespace {

const std::string Separator(49, '-');

// Firebird keeps names in its system tables in blank-padded CHAR columns, so a name read from
// there has to be trimmed before it is compared.
std::string Trimmed(const TAnyVariant& AValue) { return TxStr::Trim(AValue.AsString()); }

// Engine errors end here: AWork's exception becomes false with its message
// in AError, which a success leaves alone.
template <class F>
bool Engine(std::string& AError, F AWork) {
  try {
    AWork();
    return true;
  } catch (const std::exception& E) {
    AError = E.what();
    return false;
  }
}

// One statement on the connection (inside the transaction when active).
std::optional<TFbStatementResult> TryRun(TFbConnection* AConnection, TFbTransaction* ATransaction,
                                         const std::string& ASQL, const TAnyFieldParamList& AParams,
                                         std::string& AError) {
  // Stays empty when the work throws, which keeps a failed statement apart from one that succeeded
  // without rows.
  std::optional<TFbStatementResult> Result;
  Engine(AError, [&] {
    if (AConnection == nullptr) throw TFbError("no connection bound");
    Result = FbRunStatement(*AConnection, ATransaction, ASQL, AParams);
  });
  return Result;
}

// A result set of the statement; closed when it failed.
std::unique_ptr<TAnyDataSet> OpenSet(std::optional<TFbStatementResult> AResult) {
  // A new set is inactive and has no rows, so after a failure the caller can test Active or Eof
  // without a null check.
  auto Set = std::make_unique<TAnyDataSet>();
  if (AResult) Set->Open(std::move(AResult->FieldNames), std::move(AResult->Rows));
  return Set;
}

// Rows of a look-up on the connection itself; empty on any error.
std::vector<std::vector<TAnyVariant>> LookupRows(TFbConnection& AConnection, const std::string& ASQL,
                                                 const TAnyFieldParamList& AParams) {
  // The error text is dropped, so to the callers a failed look-up is the same as one that found
  // nothing.
  std::string Ignored;
  auto Result = TryRun(&AConnection, nullptr, ASQL, AParams, Ignored);
  return Result ? std::move(Result->Rows) : std::vector<std::vector<TAnyVariant>>{};
}

}  // namespace

TAnyDB_Firedac::TAnyDB_Firedac() = default;

// Closing commits a transaction that is still active. Connection and transaction are not owned, so
// both must outlive this object.
TAnyDB_Firedac::~TAnyDB_Firedac() { CloseConnection(); }

// Either pointer may be null. The transaction is tied to the connection here; a connection bound
// earlier is replaced without being closed.
void TAnyDB_Firedac::BindConnection(TFbConnection* AFdConnection, TFbTransaction* AIBTransaction) {
  FConnection = AFdConnection;
  FTransaction = AIBTransaction;
  if (FConnection != nullptr) FConnection->LoginPrompt = false;
  if (FTransaction != nullptr) FTransaction->Connection = FConnection;
}

bool TAnyDB_Firedac::IsConnected() const { return FConnection != nullptr && FConnection->Connected(); }

bool TAnyDB_Firedac::IsTransliterationError(const std::string& AErrorMessage, bool AIsClientError) {
  return AIsClientError &&
         AErrorMessage.find("Cannot transliterate character between character sets") != std::string::npos;
}

std::string TAnyDB_Firedac::MakeConnectionFailureText(const std::string& AServer, const std::string& ADatabase,
                                                      const std::string& AErrorMessage, bool AIsClientError) {
  std::vector<std::string> Lines = {"数据库连接失败！", Separator,
                                    AServer.empty() ? ADatabase : AServer + "@" + ADatabase, Separator, AErrorMessage};
  if (IsTransliterationError(AErrorMessage, AIsClientError)) {
    Lines.insert(
        Lines.end(),
        {Separator, "解决方法：", "1、将软件复制或者安装到全英文的目录中，目录路径中不能有中文汉字",
         "2、打开【控制面板\\区域和语言\\管理\\非Unicode程序的语言】，点击【更改系统区域设置】，将【当前系统区域设置】改为 "
         "中文(简体,中国)，然后重启计算机",
         "3、联系软件客服人员，qq远程协助解决"});
  }
  // The engine's own text for a file another process holds is obscure.
  if (AErrorMessage.find("Database already opened with engine instance") != std::string::npos)
    Lines.insert(Lines.end(), {Separator, "数据库文件正被另一个程序使用，请先关闭那个程序。"});
  std::string Text;
  for (const auto& L : Lines) Text += (Text.empty() ? "" : "\r\n") + L;
  return Text;
}

bool TAnyDB_Firedac::OpenConnection(bool AShowError) {
  if (FConnection == nullptr) return false;
  if (FConnection->Connected()) return true;
  LastConnectionMessage.clear();
  std::string Error;
  bool IsClientError = false;
  // Two handlers, because only a TFbError counts as a client error, and that decides whether the
  // transliteration hint can apply.
  try {
    FConnection->Open();
  } catch (const TFbError& E) {
    Error = E.what();
    IsClientError = true;
  } catch (const std::exception& E) {
    Error = E.what();
  }
  // The connection's state decides the outcome, not the exception: an open that ends unconnected
  // without throwing is also reported as a failure, with an empty error text.
  if (FConnection->Connected()) return true;
  LastConnectionMessage =
      MakeConnectionFailureText(FConnection->Param("Server"), FConnection->Param("Database"), Error, IsClientError);
  LastExceptionMessage = Error;
  // Independent of AShowError: a silent attempt such as ReOpenDatabase opens the regional settings
  // too.
  if (IsTransliterationError(Error, IsClientError)) TPlatform::Dialogs().OpenRegionalSettings();
  if (AShowError) TPlatform::Dialogs().MessageBox(0, LastConnectionMessage, "数据库连接失败", MsgBoxFlag::IconStop);
  return false;
}

// Pending work is committed before the connection closes; if that commit fails, it is rolled back
// and the commit's message stays in LastExceptionMessage.
void TAnyDB_Firedac::CloseConnection() {
  if (FConnection == nullptr) return;
  if (FTransaction != nullptr && FTransaction->Active() &&
      !Engine(LastExceptionMessage, [&] { FTransaction->Commit(); }))
    FTransaction->Rollback();
  FConnection->Close();
}

bool TAnyDB_Firedac::ReOpenDatabase() {
  CloseConnection();
  return OpenConnection(false);
}

// Without a bound transaction this returns false, whereas CommitTrans and RollbackTrans return
// true, so the result here is the one that tells whether a transaction began.
bool TAnyDB_Firedac::BeginTrans() {
  if (FTransaction == nullptr) return false;
  return Engine(LastExceptionMessage, [&] { FTransaction->StartTransaction(); });
}

bool TAnyDB_Firedac::CommitTrans() {
  if (FTransaction == nullptr || !FTransaction->Active()) return true;
  if (Engine(LastExceptionMessage, [&] { FTransaction->Commit(); })) return true;
  FTransaction->Rollback();
  return false;
}

bool TAnyDB_Firedac::RollbackTrans() {
  if (FTransaction != nullptr) FTransaction->Rollback();
  return true;
}

bool TAnyDB_Firedac::EndTrans(bool AIsCommit) { return AIsCommit ? CommitTrans() : RollbackTrans(); }

// GEN_ID with step 1 advances the generator and returns the new value; a later rollback does not
// take the step back. RDB$DATABASE has one row, so the generator moves once per call. 0 stands for
// a failed query or a value that does not fit the integer type.
std::int32_t TAnyDB_Firedac::GetGenerateID(const std::string& AGenerateName) {
  const auto Set = OpenFreshQuery("select GEN_ID(" + AGenerateName + ",1) from RDB$DATABASE", TAnyFieldParamList());
  if (!Set->Active() || Set->Eof()) return 0;
  try {
    return Set->Fields(0).AsInteger();
  } catch (const std::exception&) {
    return 0;
  }
}

std::int32_t TAnyDB_Firedac::GetMaxKeyID(const std::string& ATableNames, const std::string& AKeyFieldName) {
  // The first table, then the others as the new-key rule lists them.
  const std::size_t Cut = std::min(ATableNames.find_first_of(KeyTableSeparators), ATableNames.size());
  // Without a separator Cut is the text's length, so a lone "T1" gives "T1" and an empty rest.
  // Otherwise the rest keeps its leading separator. The result is the next key less one.
  return GetNextKeyID_WithOtherTables(ATableNames.substr(0, Cut), AKeyFieldName, ATableNames.substr(Cut)) - 1;
}

// Returns the affected rows, or -1 when the guard refuses the statement or the engine fails, so 0
// is a success that changed nothing.
std::int32_t TAnyDB_Firedac::ExecSqlText(bool AClearAfter) {
  std::int32_t Result = -1;
  if (GuardStatement(AClearAfter)) {
    if (const auto Done = TryRun(FConnection, FTransaction, SqlText(), Params(), LastExceptionMessage))
      Result = Done->RowsAffected;
  }
  // A refused statement is cleared too, so that it cannot ride along with
  // the next caller's text.
  if (AClearAfter) ClearParamsAndSqlText();
  return Result;
}

std::unique_ptr<TAnyDataSet> TAnyDB_Firedac::OpenSqlText(bool AClearAfter) {
  std::unique_ptr<TAnyDataSet> Set;
  if (GuardStatement(AClearAfter))
    Set = OpenSet(TryRun(FConnection, FTransaction, SqlText(), Params(), LastExceptionMessage));
  else
    Set = std::make_unique<TAnyDataSet>();
  if (AClearAfter) ClearParamsAndSqlText();
  return Set;
}

// First column of the first row. A failed statement, no rows or no columns give an Empty variant;
// the checks keep Fields from throwing. The value is returned as a copy because the set ends with
// this call.
TAnyVariant TAnyDB_Firedac::SelectScalarText(bool AClearAfter) {
  const auto Set = OpenSqlText(AClearAfter);
  if (!Set->Active() || Set->Eof() || Set->FieldCount() == 0) return {};
  return Set->Fields(0);
}

// Takes its own text and parameters and leaves the builder's alone, so it can run while a
// statement is being put together.
std::unique_ptr<TAnyDataSet> TAnyDB_Firedac::OpenFreshQuery(const std::string& ASQL,
                                                            const TAnyFieldParamList& AParams) {
  return OpenSet(TryRun(FConnection, FTransaction, ASQL, AParams, LastExceptionMessage));
}

// User relations have a system flag of 0 or null, hence the coalesce. Views are listed in
// rdb$relations as well, so a view's name also gives true.
bool TAnyDB_Firedac::TableExists(TFbConnection& AConnection, const std::string& ATableName) {
  const auto Rows =
      LookupRows(AConnection, "select rdb$relation_name from rdb$relations where coalesce(rdb$system_flag, 0) = 0",
                 TAnyFieldParamList());
  return std::any_of(Rows.begin(), Rows.end(),
                     [&](const auto& R) { return TxStr::SameText(Trimmed(R[0]), TxStr::Trim(ATableName)); });
}

bool TAnyDB_Firedac::FieldExists(TFbConnection& AConnection, const std::string& ATableName,
                                 const std::string& AFieldName) {
  if (!TableExists(AConnection, ATableName)) return false;
  // Firebird stores unquoted names in upper case, and this comparison runs in SQL, where case
  // counts: " customer " has to become "CUSTOMER".
  const std::string Upper = TxStr::UpperCaseAscii(TxStr::Trim(ATableName));
  TAnyFieldParamList Params;
  TAnyFieldParam& P = Params.Add();
  // The parameter name must match the :ATableName marker in the query below.
  P.FieldName = P.ParamName = "ATableName";
  P.ParamDirection = TAnyParamDirection::pdWhere;
  P.VariantValue = TAnyVariant(Upper);
  const auto Rows = LookupRows(
      AConnection, "select rdb$field_name from rdb$relation_fields where rdb$relation_name = :ATableName", Params);
  return std::any_of(Rows.begin(), Rows.end(),
                     [&](const auto& R) { return TxStr::SameText(Trimmed(R[0]), TxStr::Trim(AFieldName)); });
}

// True means that the engine accepted the statement, even if it affected no rows.
bool TAnyDB_Firedac::ExecSqlOnConnection(TFbConnection& AConnection, const std::string& ASQL) {
  std::string Ignored;
  return TryRun(&AConnection, nullptr, ASQL, TAnyFieldParamList(), Ignored).has_value();
}

bool TAnyDB_Firedac::IsDamagedFileError(const std::string& AErrorMessage) {
  // The text is lower-cased first, so a sign added to the list must be written in lower case or it
  // will not match.
  const std::string Message = TxStr::LowerCaseAscii(AErrorMessage);
  for (const char* Sign :
       {"is not a valid database", "file size is less than expected", "database file appears corrupt",
        "wrong page type", "checksum error", "internal firebird consistency check",
        // Our files are never encrypted: such a page is garbage.
        "page appears encrypted"})
    if (Message.find(Sign) != std::string::npos) return true;
  return false;
}
