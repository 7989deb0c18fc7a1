#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "core/db/DmDB_Unit.h"
#include "core/db/zAnyParam.h"

// Statements on one connection for callers that must tell the engine's
// refusals apart (a missing right, a conflict): every call throws TFbError
// with its codes and SQLSTATE. Inside Begin … Commit the statements share
// one transaction; otherwise each commits at once.
class TFbSession {
 public:
  struct TResult {
    std::int32_t RowsAffected = 0;
    std::vector<std::string> FieldNames;
    std::vector<std::vector<TAnyVariant>> Rows;
  };

  explicit TFbSession(TFbConnection& AConnection);
  ~TFbSession();
  TFbSession(const TFbSession&) = delete;
  TFbSession& operator=(const TFbSession&) = delete;

  TResult Run(const std::string& ASql, const TAnyFieldParamList& AParams = {});
  // The first column of the first row; Null when there is no row.
  TAnyVariant Scalar(const std::string& ASql, const TAnyFieldParamList& AParams = {});

  void Begin();
  void Commit();
  // Also what the destructor does with a transaction left open.
  void Rollback();
  bool InTransaction() const { return FTransaction.Active(); }

  // A parameter list from name/value pairs.
  static TAnyFieldParamList Params(const std::vector<std::pair<std::string, TAnyVariant>>& AValues);

 private:
  TFbConnection& FConnection;
  TFbTransaction FTransaction;
};
