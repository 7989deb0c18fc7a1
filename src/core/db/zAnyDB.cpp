/*
 * Builds and runs SQL statements from text lines and parameters that callers gather in one TAnyDB
 * object. The insert, update, delete and select methods complete the text from the parameters and
 * pass it to ExecSqlText, OpenSqlText or SelectScalarText. Text and parameters are shared state,
 * so one statement has to be finished before the next is gathered. The lookups for the next key or
 * number use a parameter list of their own through OpenFreshQuery and can therefore run while an
 * insert is being gathered. Text checks refuse an update or delete without a where clause.
 */
#include "core/db/zAnyDB.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/db/zKorBaseEntityInfo.h"
#include "core/platform/zPlatform.h"
#include "core/platform/zUserDialogs.h"
#include "core/util/xStr.h"
#include "core/util/zUtf8.h"

namespace {

TAnyDB* GActiveAnyDB = nullptr;

bool StartsWithStatement(const std::string& ASQL, std::string_view AVerb) {
  // Leading blanks do not hide a statement from the guard.
  return TxStr::StartsText(AVerb, TxStr::Trim(ASQL));
}

// Year, month and day as eight digits with leading zeros, so month 3 and day 7 end the text with
// "0307". The fixed width lets numbers built on it sort as text.
std::string FormatDay(TDateTime ADateTime) {
  int Y, Mo, D, H, Mi, S, Ms;
  ADateTime.Decode(Y, Mo, D, H, Mi, S, Ms);
  char Buf[16];
  std::snprintf(Buf, sizeof Buf, "%04d%02d%02d", Y, Mo, D);
  return Buf;
}

}  // namespace

TAnyDB* ActiveAnyDB() { return GActiveAnyDB; }
// The pointer is not owned; it has to be set to nullptr before the object it names is freed.
void SetActiveAnyDB(TAnyDB* ADB) { GActiveAnyDB = ADB; }

TAnyDB::TAnyDB() : FAnyFieldParamList(std::make_unique<TAnyFieldParamList>()) {}
TAnyDB::~TAnyDB() = default;

// Puts the arguments in as they are, without quoting, so it suits table and column names while
// values belong in parameters. "%s" and "%d" are treated alike, "%%" gives one "%", and a
// placeholder with no argument left vanishes. "Left(%s,%d)" with "No" and "9" gives "Left(No,9)".
std::string TAnyDB::FormatSql(const std::string& AFormat, const std::vector<std::string>& AArgs) {
  std::string R;
  std::size_t Next = 0;
  for (std::size_t I = 0; I < AFormat.size(); ++I) {
    if (AFormat[I] == '%' && I + 1 < AFormat.size()) {
      const char Conv = AFormat[I + 1];
      if (Conv == '%') {
        R += '%';
        ++I;
        continue;
      }
      if (Conv == 's' || Conv == 'd') {
        if (Next < AArgs.size()) R += AArgs[Next++];
        ++I;
        continue;
      }
    }
    // Also reached by a "%" at the very end or before another letter, which is kept as it stands.
    R += AFormat[I];
  }
  return R;
}

std::string TAnyDB::SqlText() const {
  std::string R;
  // The last line gets a break too. HasWhereClause relies on this exact "\r\n" to find a "where"
  // at the start of a line.
  for (const auto& L : FSqlLines) R += L + "\r\n";
  return R;
}

// Splits at "\r\n", a lone "\r" or a lone "\n", so SqlText() returns uniform breaks whatever came
// in. Empty lines inside are kept, and a break at the end adds no further line: "a\n\nb\n" gives
// "a", "" and "b".
void TAnyDB::SetSqlText(const std::string& ASQL) {
  FSqlLines.clear();
  if (ASQL.empty()) return;
  std::size_t Start = 0;
  while (Start < ASQL.size()) {
    std::size_t End = ASQL.find_first_of("\r\n", Start);
    if (End == std::string::npos) {
      FSqlLines.push_back(ASQL.substr(Start));
      break;
    }
    FSqlLines.push_back(ASQL.substr(Start, End - Start));
    // Steps over "\r\n" as one break; taking it as two would put an empty line after every line.
    Start = End + ((ASQL[End] == '\r' && End + 1 < ASQL.size() && ASQL[End + 1] == '\n') ? 2 : 1);
  }
}

void TAnyDB::AddSqlText(const std::string& ASQL) { FSqlLines.push_back(ASQL); }
void TAnyDB::ClearSqlText() { FSqlLines.clear(); }
void TAnyDB::ClearParamsAndSqlText() {
  FSqlLines.clear();
  FAnyFieldParamList->Clear();
}
void TAnyDB::ClearAll() {
  ClearParamsAndSqlText();
  FMemberList.clear();
}

void TAnyDB::AddParam(TAnyParamDirection ADirection, const std::string& AFieldName, const std::string& AParamName,
                      const TAnyVariant& AValue) {
  // A parameter of the same name and direction is overwritten, not doubled. The direction is part
  // of the search, so a column can be set and used as a condition in one statement.
  TAnyFieldParam* P = FAnyFieldParamList->Find(AParamName, ADirection);
  if (P == nullptr) {
    P = &FAnyFieldParamList->Add();
    P->ParamName = AParamName;
    P->ParamDirection = ADirection;
  }
  P->FieldName = AFieldName;
  P->ParamValueType = TAnyParamValueType::vtVariant;
  P->VariantValue = AValue;
}

void TAnyDB::AddInParam(const std::string& AFieldName, const TAnyVariant& AValue) {
  AddParam(TAnyParamDirection::pdIn, AFieldName, AFieldName, AValue);
}

// Limits the text by characters, not bytes, so no UTF-8 sequence is cut in half. With AMaxLength
// 3, "你好ab" keeps "你好a", which is 7 bytes; a limit of 0 or less gives an empty text.
void TAnyDB::AddInParam(const std::string& AFieldName, const std::string& AText, int AMaxLength) {
  std::size_t Pos = 0;
  for (int N = 0; N < AMaxLength && Pos < AText.size(); ++N) Utf8Next(AText, Pos);
  AddInParam(AFieldName, TAnyVariant(AText.substr(0, Pos)));
}

// Adds a parameter without looking for one of the same name, so a second call for a field does not
// replace the first as AddInParam does.
void TAnyDB::AddInParam_Memo(const std::string& AFieldName, const std::string& AText) {
  TAnyFieldParam& P = FAnyFieldParamList->Add();
  P.FieldName = P.ParamName = AFieldName;
  P.ParamValueType = TAnyParamValueType::vtMemo;
  P.MemoValue = AText;
}

void TAnyDB::AddInParam_Stream(const std::string& AFieldName, std::istream* AStream) {
  TAnyFieldParam& P = FAnyFieldParamList->Add();
  P.FieldName = P.ParamName = AFieldName;
  P.ParamValueType = TAnyParamValueType::vtStream;
  // Only the pointer is kept, so the stream must stay alive until the statement has run.
  P.StreamValue = AStream;
}

void TAnyDB::AddWhereParam(const std::string& AFieldName, const TAnyVariant& AValue) {
  AddWhereParam(AFieldName, AFieldName, AValue);
}

// The parameter name may differ from the column, which lets one column appear in several
// conditions. Nothing is overwritten: each call adds a condition.
void TAnyDB::AddWhereParam(const std::string& AFieldName, const std::string& AParamName, const TAnyVariant& AValue) {
  TAnyFieldParam& P = FAnyFieldParamList->Add();
  P.FieldName = AFieldName;
  P.ParamName = AParamName;
  P.ParamDirection = TAnyParamDirection::pdWhere;
  P.VariantValue = AValue;
}

bool TAnyDB::DeleteParam(const std::string& AParamName) { return FAnyFieldParamList->DeleteByParamName(AParamName); }

void TAnyDB::AddSQLText_Like(const std::string& APre, const std::string& AFieldName, const std::string& AKeyNoPercent) {
  // The number comes from the parameters already present: with two pending the name is Key3, so
  // several Like conditions in one statement get names of their own.
  const std::string ParamName = "Key" + std::to_string(FAnyFieldParamList->Count() + 1);
  AddSqlText(" %s (Upper(%s) Like :%s)  ", APre, AFieldName, ParamName);
  // Both sides are in upper case so that the match ignores case; on this side that covers the
  // letters A to Z. The key "ab" is bound as "%AB%".
  AddWhereParam(AFieldName, ParamName, TAnyVariant("%" + TxStr::UpperCaseAscii(AKeyNoPercent) + "%"));
}
// Adds the bare condition with no "where" or "or" before it; the caller's text must already lead
// up to it.
void TAnyDB::AddSQLText_Direct_Like(const std::string& AFieldName, const std::string& AKeyNoPercent) {
  AddSQLText_Like("", AFieldName, AKeyNoPercent);
}
void TAnyDB::AddSQLText____Like(const std::string& AFieldName, const std::string& AKeyNoPercent) {
  AddSQLText_Like("", AFieldName, AKeyNoPercent);
}
void TAnyDB::AddSQLText_Where_Like(const std::string& AFieldName, const std::string& AKeyNoPercent) {
  AddSQLText_Like("where", AFieldName, AKeyNoPercent);
}
void TAnyDB::AddSQLText_Or_Like(const std::string& AFieldName, const std::string& AKeyNoPercent) {
  AddSQLText_Like("or", AFieldName, AKeyNoPercent);
}

// Turns the members of AClass that the expression selects into parameters named after them, and
// returns their names joined by ",". Members of parent classes are not included, as the chain is
// not followed. A null class adds nothing and returns "".
std::string TAnyDB::AddEntityParams(const TKorBaseEntityInfo& AObject, const TEntityClassInfo* AClass,
                                    const std::string& AMemberExpression, TAnyParamDirection ADirection) {
  if (AClass == nullptr) return {};
  const TMemberExpression Expr(AMemberExpression);
  std::string Names;
  for (const auto& M : AClass->Members) {
    if (!Expr.Selects(M.Name)) continue;
    if (ADirection == TAnyParamDirection::pdIn)
      AddInParam(M.Name, M.Get(AObject));
    else
      AddWhereParam(M.Name, M.Get(AObject));
    if (!Names.empty()) Names += ',';
    Names += M.Name;
  }
  return Names;
}

std::string TAnyDB::AddInParams_FromEntifyInfo(const TKorBaseEntityInfo& AInfo, const std::string& AMemberExpression) {
  return AddEntityParams(AInfo, AInfo.GetEntityInfoClass(), AMemberExpression, TAnyParamDirection::pdIn);
}
std::string TAnyDB::AddWhereParams_FromEntityInfo(const TKorBaseEntityInfo& AInfo,
                                                  const std::string& AMemberExpression) {
  return AddEntityParams(AInfo, AInfo.GetEntityInfoClass(), AMemberExpression, TAnyParamDirection::pdWhere);
}
// Differs from the entity variant in the class it starts from: GetObjectClassInfo() instead of
// GetEntityInfoClass().
std::string TAnyDB::AddInParams_FromObject(const TKorBaseEntityInfo& AObject, const std::string& AMemberExpression) {
  return AddEntityParams(AObject, AObject.GetObjectClassInfo(), AMemberExpression, TAnyParamDirection::pdIn);
}
std::string TAnyDB::AddWhereParams_FromObject(const TKorBaseEntityInfo& AObject, const std::string& AMemberExpression) {
  return AddEntityParams(AObject, AObject.GetObjectClassInfo(), AMemberExpression, TAnyParamDirection::pdWhere);
}

// A class outside the object's chain would read members it does not have.
namespace {
bool InChain(const TKorBaseEntityInfo& AObject, const TEntityClassInfo& AClass) {
  // Compares class records by address, so AClass has to be the very record the chain links to, not
  // a copy.
  for (const TEntityClassInfo* C = AObject.GetObjectClassInfo(); C != nullptr; C = C->Parent)
    if (C == &AClass) return true;
  return false;
}
}  // namespace

std::string TAnyDB::AddInParams_ByClass(const TKorBaseEntityInfo& AObject, const TEntityClassInfo& AClass,
                                        const std::string& AMemberExpression) {
  // An unrelated class adds no parameter and returns "", which looks the same as an expression
  // that selects nothing.
  if (!InChain(AObject, AClass)) return {};
  return AddEntityParams(AObject, &AClass, AMemberExpression, TAnyParamDirection::pdIn);
}
std::string TAnyDB::AddWhereParams_ByClass(const TKorBaseEntityInfo& AObject, const TEntityClassInfo& AClass,
                                           const std::string& AMemberExpression) {
  if (!InChain(AObject, AClass)) return {};
  return AddEntityParams(AObject, &AClass, AMemberExpression, TAnyParamDirection::pdWhere);
}
std::string TAnyDB::ReadSingleRecord_EntityInfo(const TAnyDataSet& ADataSet, TKorBaseEntityInfo& AInfo) {
  return AInfo.ReadFromDataset(ADataSet);
}

// A plain text search: "where" needs a blank after it, and a blank or a "\r\n" before it. It
// therefore has to be given text in the form SqlText() produces, where line breaks are already
// uniform.
bool TAnyDB::HasWhereClause(const std::string& ASQL) {
  const std::string L = TxStr::LowerCaseAscii(ASQL);
  return L.find(" where ") != std::string::npos || L.find("\r\nwhere ") != std::string::npos;
}

// Returns the message for the user, or "" when the pending statement may run. Statements starting
// with neither verb pass unchecked.
std::string TAnyDB::UnconditionalChangeRefusal() const {
  const std::string Sql = SqlText();
  if (StartsWithStatement(Sql, "update") && !HasWhereClause(Sql)) return "Update语句中Where条件不能为空";
  if (StartsWithStatement(Sql, "delete") && !HasWhereClause(Sql)) return "Delete语句中Where条件不能为空";
  return {};
}

// Leaves the pending statement in place even when it is refused, unlike GuardStatement.
bool TAnyDB::CheckSQL_UpdateDeleteExistWhere(bool AShowErrorBox) {
  const std::string Refusal = UnconditionalChangeRefusal();
  if (Refusal.empty()) return true;
  if (AShowErrorBox) TPlatform::Dialogs().MessageBox(0, Refusal, "", MsgBoxFlag::IconStop);
  return false;
}

bool TAnyDB::GuardStatement(bool AClearAfter) {
  // The message is taken before anything is cleared, since it depends on the pending text.
  const std::string Refusal = UnconditionalChangeRefusal();
  if (Refusal.empty()) return true;
  // The box runs the event loop, and another statement could get in: the
  // refused one is cleared first so that nothing of it is pending meanwhile.
  if (AClearAfter) ClearParamsAndSqlText();
  TPlatform::Dialogs().MessageBox(0, Refusal, "", MsgBoxFlag::IconStop);
  return false;
}

// With an empty table name the pending text runs as it is; otherwise an insert built from the
// parameters replaces it. An insert that adds no row counts as failed.
bool TAnyDB::DoInsert(const std::string& ATableName) {
  if (!ATableName.empty()) SetSqlText(FAnyFieldParamList->MakeInsertSql(ATableName));
  LastInsertRowCount = ExecSqlText(true);
  return LastInsertRowCount > 0;
}

// Differs from DoInsert in passing false to ExecSqlText; DoInsert_ReturnNewNextID clears up itself
// afterwards.
bool TAnyDB::DoInsertHoldSQL(const std::string& ATableName) {
  if (!ATableName.empty()) SetSqlText(FAnyFieldParamList->MakeInsertSql(ATableName));
  LastInsertRowCount = ExecSqlText(false);
  return LastInsertRowCount > 0;
}

// Expects the other columns to be pending as parameters already. The new key is the largest next
// key over all the named tables: if this table's largest key is 7 and another's is 11, the
// candidates are 8 and 12 and the row gets 12.
std::int32_t TAnyDB::DoInsert_ReturnNewNextID(const std::string& ATableName, const std::string& AKeyFieldName,
                                              const std::string& AOtherTableNames) {
  std::int32_t NewKey = GetNextKeyID(ATableName, AKeyFieldName);
  for (const auto& Other : TxStr::SplitListText(AOtherTableNames)) {
    const std::int32_t OtherKey = GetNextKeyID(Other, AKeyFieldName);
    if (OtherKey >= NewKey) NewKey = OtherKey;
  }
  // The caller's members may have brought the key in with an old value; it is removed so that the
  // column appears once, with the new key.
  DeleteParam(AKeyFieldName);
  AddInParam(AKeyFieldName, TAnyVariant(NewKey));
  const bool Inserted = DoInsertHoldSQL(ATableName);
  // Runs after a failed insert as well, so that none of its parameters slip into the next
  // statement.
  ClearParamsAndSqlText();
  return Inserted ? NewKey : 0;
}

bool TAnyDB::DoUpdate(const std::string& ATableName, const std::string& AKeyParamName,
                      const TAnyVariant& AKeyParamValue) {
  // A pending text that already starts with "update" is kept and ATableName is then ignored; any
  // other text is replaced by one built from the parameters.
  if (!StartsWithStatement(SqlText(), "update")) SetSqlText(FAnyFieldParamList->MakeUpdateSql(ATableName));
  if (!AKeyParamName.empty()) AddWhereParam(AKeyParamName, AKeyParamValue);
  const std::string Where = FAnyFieldParamList->MakeWhereSql();
  if (!Where.empty()) AddSqlText(Where);
  LastUpdateRowCount = ExecSqlText(true);
  // Zero matched rows still count as success; only a negative count returns false. Callers that
  // must know whether a row changed have to look at LastUpdateRowCount.
  return LastUpdateRowCount >= 0;
}

bool TAnyDB::DoUpdate(const std::string& ATableName) { return DoUpdate(ATableName, "", TAnyVariant()); }

// Runs the pending text with the pending conditions appended; the caller must have written the
// update itself.
bool TAnyDB::DoUpdate() {
  const std::string Where = FAnyFieldParamList->MakeWhereSql();
  if (!Where.empty()) AddSqlText(Where);
  LastUpdateRowCount = ExecSqlText(true);
  return LastUpdateRowCount >= 0;
}

bool TAnyDB::DoDelete(const std::string& ATableName, const std::string& AKeyParamName,
                      const TAnyVariant& AKeyParamValue) {
  // ATableName may be a whole delete statement, which is then used as given. The parameterless
  // DoDelete() relies on this.
  if (StartsWithStatement(ATableName, "delete"))
    SetSqlText(ATableName);
  else
    SetSqlText("delete from " + ATableName + " ");
  if (!AKeyParamName.empty()) AddWhereParam(AKeyParamName, AKeyParamValue);
  const std::string Where = FAnyFieldParamList->MakeWhereSql();
  if (!Where.empty()) AddSqlText(Where);
  LastDeleteRowCount = ExecSqlText(true);
  // As with updates, deleting nothing is a success.
  return LastDeleteRowCount >= 0;
}

bool TAnyDB::DoDelete(const std::string& ATableName) { return DoDelete(ATableName, "", TAnyVariant()); }

bool TAnyDB::DoDelete() {
  // The current text names the table (or is the delete statement itself).
  std::string Text = SqlText();
  while (!Text.empty() && (Text.back() == '\n' || Text.back() == '\r')) Text.pop_back();
  // With the trailing breaks gone, a pending "t_Folder" becomes "delete from t_Folder ", while a
  // pending "delete from ..." runs as it stands.
  return DoDelete(Text);
}

bool TAnyDB::DoDeleteAllRecords(const std::string& ATableName) {
  ClearParamsAndSqlText();
  // The condition "1=1" holds for every row and is there to satisfy HasWhereClause, which would
  // otherwise have the statement refused.
  AddSqlText("delete from %s where 1=1", ATableName);
  LastDeleteRowCount = ExecSqlText(true);
  return LastDeleteRowCount >= 0;
}

bool TAnyDB::DoExecNonQuery(const std::string& ASQL) {
  ClearParamsAndSqlText();
  SetSqlText(ASQL);
  // Needs at least one affected row, so a statement that runs but changes nothing returns false
  // here, unlike in DoUpdate.
  return ExecSqlText(true) > 0;
}

// The key is added as a parameter in either case, but a where clause is generated only when the
// text has none. A text with its own clause must refer to the key as ":" plus AKeyParamName; one
// without must end where a clause may follow, so not in an "order by".
void TAnyDB::SetSelectText(const std::string& ASQL, const std::string& AKeyParamName, const TAnyVariant& AKeyValue) {
  SetSqlText(ASQL);
  if (AKeyParamName.empty()) return;
  AddWhereParam(AKeyParamName, AKeyValue);
  if (!HasWhereClause(SqlText())) AddSqlText(FAnyFieldParamList->MakeWhereSql());
}

std::unique_ptr<TAnyDataSet> TAnyDB::DoSelect_DataSet(const std::string& ASQL) {
  // Replaces the text alone; parameters added beforehand stay for the statement to use.
  SetSqlText(ASQL);
  return OpenSqlText(true);
}

std::unique_ptr<TAnyDataSet> TAnyDB::DoSelect_DataSet(const std::string& ASQL, const std::string& AKeyParamName,
                                                      const TAnyVariant& AKeyParamValue) {
  SetSelectText(ASQL, AKeyParamName, AKeyParamValue);
  return OpenSqlText(true);
}

TAnyVariant TAnyDB::DoSelect_Scalar(const std::string& ASQL) {
  SetSqlText(ASQL);
  return SelectScalarText(true);
}

TAnyVariant TAnyDB::DoSelect_Scalar(const std::string& ASQL, const std::string& AKeyParamName,
                                    const TAnyVariant& AKeyParamValue) {
  SetSelectText(ASQL, AKeyParamName, AKeyParamValue);
  return SelectScalarText(true);
}

namespace {
template <class T, class F>
T ConvertOr(const TAnyVariant& AValue, T ADefault, F AConvert) {
  try {
    return AConvert(AValue);
  } catch (const std::exception&) {
    return ADefault;
  }
}
std::int32_t ToInt(const TAnyVariant& V) {
  return ConvertOr<std::int32_t>(V, 0, [](auto& X) { return X.AsInteger(); });
}
double ToFloat(const TAnyVariant& V) {
  return ConvertOr<double>(V, 0.0, [](auto& X) { return X.AsFloat(); });
}
}  // namespace

std::int32_t TAnyDB::DoSelect_ScalarInt(const std::string& ASQL) { return ToInt(DoSelect_Scalar(ASQL)); }
std::int32_t TAnyDB::DoSelect_ScalarInt(const std::string& ASQL, const std::string& AKeyParamName,
                                        const TAnyVariant& AKeyParamValue) {
  return ToInt(DoSelect_Scalar(ASQL, AKeyParamName, AKeyParamValue));
}
double TAnyDB::DoSelect_ScalarFloat(const std::string& ASQL) { return ToFloat(DoSelect_Scalar(ASQL)); }
double TAnyDB::DoSelect_ScalarFloat(const std::string& ASQL, const std::string& AKeyParamName,
                                    const TAnyVariant& AKeyParamValue) {
  return ToFloat(DoSelect_Scalar(ASQL, AKeyParamName, AKeyParamValue));
}
std::string TAnyDB::DoSelect_ScalarStr(const std::string& ASQL) { return DoSelect_Scalar(ASQL).AsString(); }
std::string TAnyDB::DoSelect_ScalarStr(const std::string& ASQL, const std::string& AKeyParamName,
                                       const TAnyVariant& AKeyParamValue) {
  return DoSelect_Scalar(ASQL, AKeyParamName, AKeyParamValue).AsString();
}

// Reads the first row and fills the outputs by column position. On false the outputs keep their
// old values.
bool TAnyDB::ScalarVariants(const std::string& ASQL, const std::vector<TAnyVariant*>& AValues) {
  SetSqlText(ASQL);
  const auto Set = OpenSqlText(true);
  if (!Set->Active() || Set->Eof()) return false;
  for (std::size_t I = 0; I < AValues.size(); ++I)
    *AValues[I] = static_cast<int>(I) < Set->FieldCount() ? Set->Fields(static_cast<int>(I)) : TAnyVariant();
  return true;
}
bool TAnyDB::DoSelect_ScalarVariant(const std::string& ASQL, TAnyVariant& AValue1) {
  return ScalarVariants(ASQL, {&AValue1});
}
bool TAnyDB::DoSelect_ScalarVariant(const std::string& ASQL, TAnyVariant& AValue1, TAnyVariant& AValue2) {
  return ScalarVariants(ASQL, {&AValue1, &AValue2});
}
bool TAnyDB::DoSelect_ScalarVariant(const std::string& ASQL, TAnyVariant& AValue1, TAnyVariant& AValue2,
                                    TAnyVariant& AValue3) {
  return ScalarVariants(ASQL, {&AValue1, &AValue2, &AValue3});
}
bool TAnyDB::DoSelect_ScalarVariant(const std::string& ASQL, TAnyVariant& AValue1, TAnyVariant& AValue2,
                                    TAnyVariant& AValue3, TAnyVariant& AValue4) {
  return ScalarVariants(ASQL, {&AValue1, &AValue2, &AValue3, &AValue4});
}

bool TAnyDB::DoSelect_ExistRecord(const std::string& ATableName, const std::string& AFieldName,
                                  const TAnyVariant& AValue) {
  // Leftover conditions have to go first, as MakeWhereSql below works on the whole parameter list.
  ClearParamsAndSqlText();
  AddSqlText("select * from %s ", ATableName);
  AddWhereParam(AFieldName, AValue);
  AddSqlText(FAnyFieldParamList->MakeWhereSql());
  const auto Set = OpenSqlText(true);
  return Set->Active() && !Set->Eof();
}

// Answers the same question as DoSelect_ExistRecord, but by a count and without fetching a row's
// columns.
bool TAnyDB::IsExistFieldValue(const std::string& ATableName, const std::string& AFieldName,
                               const TAnyVariant& AValue) {
  ClearParamsAndSqlText();
  AddSqlText("select count(*) from %s", ATableName);
  AddWhereParam(AFieldName, AValue);
  AddSqlText(FAnyFieldParamList->MakeWhereSql());
  return ToInt(SelectScalarText(true)) > 0;
}

std::int32_t TAnyDB::GetRecordCount_ByTableName(const std::string& ATableName) {
  ClearParamsAndSqlText();
  AddSqlText("select count(*) from %s ", ATableName);
  // A count that cannot be read comes back as 0, the same as an empty table.
  return ToInt(SelectScalarText(true));
}

std::int32_t TAnyDB::GetRecordCount_ByForeignID(const std::string& ATableName, const std::string& AForeignFieldName,
                                                std::int32_t AForeignID) {
  ClearParamsAndSqlText();
  // The clause is written out here, so MakeWhereSql is not called; the parameter's name must match
  // ":AForeignID" in the text.
  AddSqlText("select count(*) from %s where %s=:AForeignID", ATableName, AForeignFieldName);
  AddWhereParam(AForeignFieldName, "AForeignID", TAnyVariant(AForeignID));
  return ToInt(SelectScalarText(true));
}

// Copies the first AColumns values of every row, so the result outlives the data set. Further
// columns are ignored; a result with fewer columns, or a query that did not open, gives no rows at
// all.
std::vector<std::vector<TAnyVariant>> TAnyDB::SelectRows(const std::string& ASQL, int AColumns) {
  SetSqlText(ASQL);
  const auto Set = OpenSqlText(true);
  std::vector<std::vector<TAnyVariant>> Rows;
  if (!Set->Active() || Set->FieldCount() < AColumns) return Rows;
  for (Set->First(); !Set->Eof(); Set->Next()) {
    std::vector<TAnyVariant> Row;
    for (int I = 0; I < AColumns; ++I) Row.push_back(Set->Fields(I));
    Rows.push_back(std::move(Row));
  }
  return Rows;
}

std::vector<std::string> TAnyDB::DoSelect_Strings(const std::string& ASQL) {
  std::vector<std::string> R;
  for (const auto& Row : SelectRows(ASQL, 1)) R.push_back(Row[0].AsString());
  return R;
}
std::vector<std::string> TAnyDB::DoSelect_StringList(const std::string& ASQL) { return DoSelect_Strings(ASQL); }
std::vector<std::pair<std::string, std::string>> TAnyDB::DoSelect_ValueList(const std::string& ASQL) {
  std::vector<std::pair<std::string, std::string>> R;
  for (const auto& Row : SelectRows(ASQL, 2)) R.emplace_back(Row[0].AsString(), Row[1].AsString());
  return R;
}
std::vector<std::string> TAnyDB::DoSelect_FillComboBox(const std::string& ASQL) { return DoSelect_Strings(ASQL); }
std::vector<std::string> TAnyDB::DoSelect_FillComboBox_NoRepeart(const std::string& ASQL) {
  std::vector<std::string> R;
  // Keeps the first occurrence and the order of the query: "b", "a", "b" gives "b", "a". The
  // comparison is exact, so texts that differ in case both stay.
  for (auto& S : DoSelect_Strings(ASQL))
    if (std::find(R.begin(), R.end(), S) == R.end()) R.push_back(std::move(S));
  return R;
}
std::vector<TAnyIdText> TAnyDB::DoSelect_FillComboBox_ID_Text(const std::string& ASQL) {
  std::vector<TAnyIdText> R;
  // The first column is the identifier, which becomes 0 when it is not a number, and the second
  // the text.
  for (const auto& Row : SelectRows(ASQL, 2)) R.push_back({ToInt(Row[0]), Row[1].AsString()});
  return R;
}
std::vector<TAnyIdText> TAnyDB::DoSelect_FillComboBox_ID_TextID(const std::string& ASQL) {
  return DoSelect_FillComboBox_ID_Text(ASQL);
}

bool TAnyDB::OpenDataSet(TAnyDataSet& ADataSet) {
  // Runs the pending text and replaces the caller's data set even when the query fails, so its
  // earlier rows are gone in either case.
  ADataSet = std::move(*OpenSqlText(true));
  return ADataSet.Active();
}

bool TAnyDB::OpenDataSet(TAnyDataSet& ADataSet, const std::string& ASQL) {
  SetSqlText(ASQL);
  return OpenDataSet(ADataSet);
}

// The empty list of its own keeps the caller's pending parameters out of this query and untouched
// by it; DoInsert_ReturnNewNextID depends on that. The result is the largest key plus 1, and 1
// when the query gives no usable value.
std::int32_t TAnyDB::GetNextKeyID(const std::string& ATableName, const std::string& AKeyFieldName) {
  TAnyFieldParamList NoParams;
  const auto Set = OpenFreshQuery(FormatSql("Select Max(%s) from %s", {AKeyFieldName, ATableName}), NoParams);
  std::int32_t Max = 0;
  if (Set->Active() && !Set->Eof() && Set->FieldCount() > 0) Max = ToInt(Set->Fields(0));
  return Max + 1;
}

std::int32_t TAnyDB::GetNextKeyID_WithOtherTables(const std::string& ATableName, const std::string& AKeyFieldName,
                                                  const std::string& AOtherTableNames) {
  std::int32_t Key = GetNextKeyID(ATableName, AKeyFieldName);
  for (const auto& Other : TxStr::SplitListText(AOtherTableNames, KeyTableSeparators))
    Key = std::max(Key, GetNextKeyID(Other, AKeyFieldName));
  return Key;
}

// Takes the last four characters of the largest number as the counter and adds 1: prefix "P" with
// "P0012" gives "P0013". A missing or shorter maximum starts the counter at "0001".
std::string TAnyDB::NextDayNumber(const std::string& ADayPrefix, const TAnyVariant& AMax) {
  const std::string Max = AMax.AsString();
  int Seq = 0;
  if (Max.size() >= 4) Seq = ToInt(TAnyVariant(Max.substr(Max.size() - 4)));
  char Buf[16];
  std::snprintf(Buf, sizeof Buf, "%04d", Seq + 1);
  return ADayPrefix + Buf;
}

std::string TAnyDB::GetNextKeyNo(const std::string& ATableName, const std::string& AKeyFieldName, TDateTime ADateTime,
                                 const std::string& APre) {
  const std::string Prefix = APre + FormatDay(ADateTime);
  std::size_t Chars = 0;
  // Left() in the SQL counts characters while size() counts bytes. A prefix of "单" and eight
  // digits has 11 bytes but 9 characters, and comparing 11 characters would match no number.
  for (std::size_t Pos = 0; Pos < Prefix.size(); ++Chars) Utf8Next(Prefix, Pos);
  TAnyFieldParamList Params;
  TAnyFieldParam& P = Params.Add();
  P.FieldName = AKeyFieldName;
  P.ParamName = "ALeft";
  P.ParamDirection = TAnyParamDirection::pdWhere;
  P.VariantValue = TAnyVariant(Prefix);
  const std::string Sql = FormatSql("select max(%s) from %s", {AKeyFieldName, ATableName}) + "\r\n" +
                          FormatSql("where Left(%s,%d)=:ALeft", {AKeyFieldName, std::to_string(Chars)}) + "\r\n";
  const auto Set = OpenFreshQuery(Sql, Params);
  return NextDayNumber(Prefix, Set->Active() && !Set->Eof() ? Set->Fields(0) : TAnyVariant());
}

// Finds the day's rows by their date column instead of by the number's prefix, so the numbers in
// AIDFieldName need not be compared as text with the day.
std::string TAnyDB::GetNextNo(const std::string& ATableName, const std::string& ADateFieldName,
                              const std::string& AIDFieldName, TDateTime ADateTime) {
  TAnyFieldParamList Params;
  TAnyFieldParam& P = Params.Add();
  P.FieldName = ADateFieldName;
  P.ParamName = "ADate";
  P.ParamDirection = TAnyParamDirection::pdWhere;
  // Cuts off the time of day, so 100.75 becomes 100. As the SQL tests for equality, the rows must
  // hold their date without a time as well.
  P.VariantValue = TAnyVariant(TDateTime{std::trunc(ADateTime.Value)});
  const std::string Sql = FormatSql("select max(%s) from %s", {AIDFieldName, ATableName}) + "\r\n" +
                          FormatSql("where %s=:ADate", {ADateFieldName}) + "\r\n";
  const auto Set = OpenFreshQuery(Sql, Params);
  return NextDayNumber(FormatDay(ADateTime), Set->Active() && !Set->Eof() ? Set->Fields(0) : TAnyVariant());
}
