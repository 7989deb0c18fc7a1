/*
 * Keeps one transaction object beside a borrowed connection and hands it to FbRunStatement with
 * every statement. Begin makes it active, so what Run and Scalar send joins it until Commit or
 * Rollback; while it is inactive each statement commits alone.
 */
#include "core/db/zFbSession.h"

#include "core/db/zFbClient.h"

TFbSession::TFbSession(TFbConnection& AConnection) : FConnection(AConnection) {
  FTransaction.Connection = &FConnection;
}

// The transaction holds a pointer to the connection, so the connection must outlive the session.
TFbSession::~TFbSession() { Rollback(); }

TFbSession::TResult TFbSession::Run(const std::string& ASql, const TAnyFieldParamList& AParams) {
  TFbStatementResult Result = FbRunStatement(FConnection, &FTransaction, ASql, AParams);
  return {Result.RowsAffected, std::move(Result.FieldNames), std::move(Result.Rows)};
}

TAnyVariant TFbSession::Scalar(const std::string& ASql, const TAnyFieldParamList& AParams) {
  const TResult Result = Run(ASql, AParams);
  if (Result.Rows.empty() || Result.Rows.front().empty()) return TAnyVariant::Null();
  return Result.Rows.front().front();
}

void TFbSession::Begin() { FTransaction.StartTransaction(); }

void TFbSession::Commit() { FTransaction.Commit(); }

void TFbSession::Rollback() { FTransaction.Rollback(); }

TAnyFieldParamList TFbSession::Params(const std::vector<std::pair<std::string, TAnyVariant>>& AValues) {
  TAnyFieldParamList List;
  for (const auto& [Name, Value] : AValues) {
    TAnyFieldParam& Param = List.Add();
    Param.FieldName = Name;
    Param.ParamName = Name;
    Param.VariantValue = Value;
  }
  return List;
}
