/*
 * Writes single rows to the team server on behalf of a lead and reports the end as an outcome
 * instead of an exception. Insert, Update and Delete look the table up among those leads may
 * write, then pass their work to Attempt, which runs it, repeats it once after a conflict and
 * turns database errors into results. Update and Delete carry the stamp the caller saw; when that
 * no longer matches, Current fetches the row as it stands, with a fresh stamp for another try.
 */
#include "core/team/Unit_TeamWrite.h"

#include <chrono>
#include <thread>

#include "core/db/DmDB_Unit.h"
#include "core/db/zFbSession.h"
#include "core/team/Unit_TeamSchema.h"
#include "core/util/xStr.h"

namespace {

// Finds nothing for an unknown table as well as for a known one that leads may not write, so both
// end before the server is asked.
const TTeamSchema::TTable* WritableTable(const std::string& AName) {
  for (const TTeamSchema::TTable& T : TTeamSchema::Tables)
    if (TxStr::SameText(T.Name, AName) && T.LeadsWrite) return &T;
  return nullptr;
}

// Column names come from our own code, never from outside: still, only a
// plain name passes.
bool IsColumnName(const std::string& AName) {
  // Names are pasted into the SQL text, since a parameter can stand for a value but not for a
  // column. "A B" or "X=1" is turned down here.
  if (AName.empty() || AName.size() > 31) return false;
  for (const char C : AName)
    if (!((C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z') || (C >= '0' && C <= '9') || C == '_')) return false;
  return true;
}

// 40001 is the standard SQLSTATE for a serialization failure, which a repeat may get past.
bool IsConflict(const TFbError& AError) { return AError.SqlState == "40001"; }
bool IsRefusal(const TFbError& AError) { return AError.SqlState == "28000" || AError.Has(335544352); }

}  // namespace

TTeamWriter::TTeamWriter(TFbConnection& AServer, TTeamLogin ALogin) : FServer(AServer), FLogin(std::move(ALogin)) {}

// AWork may run twice, so it must open its session and build its parameters inside itself. A
// conflict on the first try waits 50 ms and repeats; a second one ends as twChangedMeanwhile.
template <class F>
TTeamWriteOutcome TTeamWriter::Attempt(F AWork) {
  for (int Try = 0;; ++Try) {
    try {
      return AWork();
    } catch (const TFbError& E) {
      if (IsRefusal(E)) return {TTeamWriteResult::twNotEditor, TeamText::NotEditor, 0};
      if (IsConflict(E) && Try == 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        continue;
      }
      if (IsConflict(E)) return {TTeamWriteResult::twChangedMeanwhile, {}, 0};
      return {TTeamWriteResult::twFailed, DescribeTeamError(E, FLogin), 0};
    }
  }
}

TTeamWriteOutcome TTeamWriter::Insert(const std::string& ATable, const TFields& AFields) {
  const TTeamSchema::TTable* T = WritableTable(ATable);
  if (T == nullptr) return {TTeamWriteResult::twFailed, TeamText::Format(TeamText::Failed, ATable), 0};
  return Attempt([&] {
    TFbSession Session(FServer);
    Session.Begin();
    // A sequence value is not given back by a rollback, so a repeated try takes a new key and gaps
    // in the keys are normal.
    const auto Key = static_cast<std::int32_t>(
        Session.Scalar(std::string("SELECT NEXT VALUE FOR ") + TTeamSchema::KeySequence + " FROM RDB$DATABASE")
            .AsFloat());
    std::string Columns = T->Key;
    std::string Values = ":K";
    TAnyFieldParamList Params = TFbSession::Params({{"K", TAnyVariant(Key)}});
    for (const auto& [Name, Value] : AFields) {
      // The key and the stamp are not the caller's to set. Such fields, and names that are not
      // plain, are passed over while the rest of the row is written.
      if (!IsColumnName(Name) || TxStr::SameText(Name, T->Key) || TxStr::SameText(Name, "CHANGETX")) continue;
      Columns += ", " + Name;
      Values += ", :" + Name;
      TAnyFieldParam& Param = Params.Add();
      Param.FieldName = Param.ParamName = Name;
      Param.VariantValue = Value;
    }
    Session.Run(std::string("INSERT INTO ") + T->Name + " (" + Columns + ") VALUES (" + Values + ")", Params);
    Session.Commit();
    return TTeamWriteOutcome{TTeamWriteResult::twDone, {}, Key};
  });
}

TTeamWriteOutcome TTeamWriter::Update(const std::string& ATable, std::int32_t AKey, double ASeenStamp,
                                      const TFields& AFields) {
  const TTeamSchema::TTable* T = WritableTable(ATable);
  if (T == nullptr) return {TTeamWriteResult::twFailed, TeamText::Format(TeamText::Failed, ATable), 0};
  return Attempt([&] {
    std::string Set;
    TAnyFieldParamList Params = TFbSession::Params({{"K", TAnyVariant(AKey)}, {"SEEN", TAnyVariant(ASeenStamp)}});
    for (const auto& [Name, Value] : AFields) {
      if (!IsColumnName(Name) || TxStr::SameText(Name, T->Key) || TxStr::SameText(Name, "CHANGETX")) continue;
      Set += (Set.empty() ? "" : ", ") + Name + " = :" + Name;
      TAnyFieldParam& Param = Params.Add();
      Param.FieldName = Param.ParamName = Name;
      Param.VariantValue = Value;
    }
    // With nothing left to set the statement would not be valid SQL. The answer is twDone without
    // asking the server, so the stamp is not checked either.
    if (Set.empty()) return TTeamWriteOutcome{TTeamWriteResult::twDone, {}, AKey};
    TFbSession Session(FServer);
    Session.Begin();
    // Having the stamp in the WHERE makes check and write one step. Example: the lead read stamp
    // 120 and someone saved since, leaving 131; no row matches, Rows is 0 and the result is
    // twChangedMeanwhile.
    const std::int32_t Rows =
        Session
            .Run(std::string("UPDATE ") + T->Name + " SET " + Set + " WHERE " + T->Key + " = :K AND CHANGETX = :SEEN",
                 Params)
            .RowsAffected;
    Session.Commit();
    return TTeamWriteOutcome{Rows == 1 ? TTeamWriteResult::twDone : TTeamWriteResult::twChangedMeanwhile, {}, AKey};
  });
}

TTeamWriteOutcome TTeamWriter::Delete(const std::string& ATable, std::int32_t AKey, double ASeenStamp) {
  const TTeamSchema::TTable* T = WritableTable(ATable);
  if (T == nullptr) return {TTeamWriteResult::twFailed, TeamText::Format(TeamText::Failed, ATable), 0};
  return Attempt([&] {
    TFbSession Session(FServer);
    Session.Begin();
    // A row that is already gone matches nothing too, so it is told as changed meanwhile, not as
    // done.
    const std::int32_t Rows =
        Session
            .Run(std::string("DELETE FROM ") + T->Name + " WHERE " + T->Key + " = :K AND CHANGETX = :SEEN",
                 TFbSession::Params({{"K", TAnyVariant(AKey)}, {"SEEN", TAnyVariant(ASeenStamp)}}))
            .RowsAffected;
    Session.Commit();
    return TTeamWriteOutcome{Rows == 1 ? TTeamWriteResult::twDone : TTeamWriteResult::twChangedMeanwhile, {}, AKey};
  });
}

// Runs outside Attempt, so a TFbError reaches the caller. A table that leads may not write gives
// the same empty result as a row that is gone.
std::optional<TTeamRow> TTeamWriter::Current(const std::string& ATable, std::int32_t AKey) {
  const TTeamSchema::TTable* T = WritableTable(ATable);
  if (T == nullptr) return std::nullopt;
  TFbSession Session(FServer);
  const TFbSession::TResult Result = Session.Run(std::string("SELECT * FROM ") + T->Name + " WHERE " + T->Key + " = :K",
                                                 TFbSession::Params({{"K", TAnyVariant(AKey)}}));
  if (Result.Rows.empty()) return std::nullopt;
  TTeamRow Row;
  Row.Table = T->Name;
  Row.Key = AKey;
  for (std::size_t I = 0; I < Result.FieldNames.size(); ++I) {
    if (TxStr::SameText(Result.FieldNames[I], "CHANGETX"))
      Row.Stamp = Result.Rows[0][I].AsFloat();
    else
      Row.Fields.emplace_back(Result.FieldNames[I], Result.Rows[0][I]);
  }
  return Row;
}
