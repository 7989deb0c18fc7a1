#pragma once
// Internal to the database layer: the only header that names Firebird's
// types. Never include it from a header outside src/core/db/.
#include <firebird/Interface.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/db/DmDB_Unit.h"
#include "core/db/zAnyParam.h"

struct TFbConnectionImpl {
  Firebird::IAttachment* Attachment = nullptr;
};

struct TFbTransactionImpl {
  Firebird::ITransaction* Transaction = nullptr;
};

struct TFbStatementResult {
  std::int32_t RowsAffected = 0;
  std::vector<std::string> FieldNames;
  std::vector<std::vector<TAnyVariant>> Rows;
};

// The master interface; the first call prepares the process environment.
Firebird::IMaster* FbMaster();

// Stops the embedded engine while the process is whole: left to the
// library's own exit handlers, its threads can outlive the unloaded engine
// and crash the ending process. Call once, at the very end; no database
// work may follow.
void FbShutdownEngine();

// Runs one statement on the connection: inside ATransaction when it is
// active, otherwise in a transaction of its own that is committed at once.
// Markers ":Name" are bound from AParams by name. Throws TFbError.
TFbStatementResult FbRunStatement(TFbConnection& AConnection, TFbTransaction* ATransaction, const std::string& ASql,
                                  const TAnyFieldParamList& AParams);

// Turns ":Name" markers into "?" outside quotes and comments; ANames gets
// the marker names in order.
std::string FbTranslateMarkers(const std::string& ASql, std::vector<std::string>& ANames);
