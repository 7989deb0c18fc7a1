#pragma once
#include <cstdint>
#include <istream>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/db/zAnyDataSet.h"
#include "core/db/zAnyParam.h"

class TKorBaseEntityInfo;
class TEntityClassInfo;

// An identifier and a text, as a combo box keeps them per entry.
struct TAnyIdText {
  std::int32_t ID = 0;
  std::string Text;
  friend bool operator==(const TAnyIdText&, const TAnyIdText&) = default;
};

// The engine-neutral statement builder. A caller adds parameters and text,
// then runs one Do operation, which clears both as its last step. Engine
// errors never leave the object: they are kept in LastExceptionMessage and
// the operation reports failure.
class TAnyDB {
 public:
  TAnyDB();
  virtual ~TAnyDB();
  TAnyDB(const TAnyDB&) = delete;
  TAnyDB& operator=(const TAnyDB&) = delete;

  TAnyDBKind DatabaseType() const { return FDatabaseKind; }

  std::int32_t LastInsertRowCount = 0;
  std::int32_t LastUpdateRowCount = 0;
  std::int32_t LastDeleteRowCount = 0;
  std::string LastExceptionMessage;

  // Statement text: lines, each ended by CR LF when joined.
  std::string SqlText() const;
  void SetSqlText(const std::string& ASQL);
  const std::vector<std::string>& SqlLines() const { return FSqlLines; }
  void AddSqlText(const std::string& ASQL);
  // "%s" and "%d" in AFormat take the arguments in turn; "%%" is a percent.
  template <class... TArgs>
  void AddSqlText(const std::string& AFormat, const TArgs&... AArgs) {
    AddSqlText(FormatSql(AFormat, {ToText(AArgs)...}));
  }
  void SetSqlNewLine(const std::string& ASQL) { AddSqlText(ASQL); }
  void ClearSqlText();
  void ClearParamsAndSqlText();
  void ClearAll();

  const TAnyFieldParamList& Params() const { return *FAnyFieldParamList; }
  std::vector<std::string>& MemberList() { return FMemberList; }

  void AddParam(TAnyParamDirection ADirection, const std::string& AFieldName, const std::string& AParamName,
                const TAnyVariant& AValue);
  void AddInParam(const std::string& AFieldName, const TAnyVariant& AValue);
  // The text cut to its first AMaxLength characters when longer.
  void AddInParam(const std::string& AFieldName, const std::string& AText, int AMaxLength);
  void AddInParam_Memo(const std::string& AFieldName, const std::string& AText);
  // AStream is not owned and must live until the statement ran.
  void AddInParam_Stream(const std::string& AFieldName, std::istream* AStream);
  void AddWhereParam(const std::string& AFieldName, const TAnyVariant& AValue);
  void AddWhereParam(const std::string& AFieldName, const std::string& AParamName, const TAnyVariant& AValue);
  bool DeleteParam(const std::string& AParamName);

  void AddSQLText_Like(const std::string& APre, const std::string& AFieldName, const std::string& AKeyNoPercent);
  void AddSQLText_Direct_Like(const std::string& AFieldName, const std::string& AKeyNoPercent);
  void AddSQLText____Like(const std::string& AFieldName, const std::string& AKeyNoPercent);
  void AddSQLText_Where_Like(const std::string& AFieldName, const std::string& AKeyNoPercent);
  void AddSQLText_Or_Like(const std::string& AFieldName, const std::string& AKeyNoPercent);

  // Entity forms: one parameter per selected persisted member, in
  // declaration order; return the selected names joined by ",".
  std::string AddInParams_FromEntifyInfo(const TKorBaseEntityInfo& AInfo, const std::string& AMemberExpression);
  std::string AddWhereParams_FromEntityInfo(const TKorBaseEntityInfo& AInfo, const std::string& AMemberExpression);
  std::string AddInParams_FromObject(const TKorBaseEntityInfo& AObject, const std::string& AMemberExpression);
  std::string AddWhereParams_FromObject(const TKorBaseEntityInfo& AObject, const std::string& AMemberExpression);
  std::string AddInParams_ByClass(const TKorBaseEntityInfo& AObject, const TEntityClassInfo& AClass,
                                  const std::string& AMemberExpression);
  std::string AddWhereParams_ByClass(const TKorBaseEntityInfo& AObject, const TEntityClassInfo& AClass,
                                     const std::string& AMemberExpression);
  std::string ReadSingleRecord_EntityInfo(const TAnyDataSet& ADataSet, TKorBaseEntityInfo& AInfo);

  // Statements.
  bool DoInsert(const std::string& ATableName = "");
  bool DoInsertHoldSQL(const std::string& ATableName);
  std::int32_t DoInsert_ReturnNewNextID(const std::string& ATableName, const std::string& AKeyFieldName,
                                        const std::string& AOtherTableNames = "");
  bool DoUpdate(const std::string& ATableName, const std::string& AKeyParamName, const TAnyVariant& AKeyParamValue);
  bool DoUpdate(const std::string& ATableName);
  bool DoUpdate();
  bool DoDelete(const std::string& ATableName, const std::string& AKeyParamName, const TAnyVariant& AKeyParamValue);
  bool DoDelete(const std::string& ATableName);
  bool DoDelete();
  bool DoDeleteAllRecords(const std::string& ATableName);
  bool DoExecNonQuery(const std::string& ASQL);

  std::unique_ptr<TAnyDataSet> DoSelect_DataSet(const std::string& ASQL);
  std::unique_ptr<TAnyDataSet> DoSelect_DataSet(const std::string& ASQL, const std::string& AKeyParamName,
                                                const TAnyVariant& AKeyParamValue);
  TAnyVariant DoSelect_Scalar(const std::string& ASQL);
  TAnyVariant DoSelect_Scalar(const std::string& ASQL, const std::string& AKeyParamName,
                              const TAnyVariant& AKeyParamValue);
  std::int32_t DoSelect_ScalarInt(const std::string& ASQL);
  std::int32_t DoSelect_ScalarInt(const std::string& ASQL, const std::string& AKeyParamName,
                                  const TAnyVariant& AKeyParamValue);
  double DoSelect_ScalarFloat(const std::string& ASQL);
  double DoSelect_ScalarFloat(const std::string& ASQL, const std::string& AKeyParamName,
                              const TAnyVariant& AKeyParamValue);
  std::string DoSelect_ScalarStr(const std::string& ASQL);
  std::string DoSelect_ScalarStr(const std::string& ASQL, const std::string& AKeyParamName,
                                 const TAnyVariant& AKeyParamValue);
  bool DoSelect_ScalarVariant(const std::string& ASQL, TAnyVariant& AValue1);
  bool DoSelect_ScalarVariant(const std::string& ASQL, TAnyVariant& AValue1, TAnyVariant& AValue2);
  bool DoSelect_ScalarVariant(const std::string& ASQL, TAnyVariant& AValue1, TAnyVariant& AValue2,
                              TAnyVariant& AValue3);
  bool DoSelect_ScalarVariant(const std::string& ASQL, TAnyVariant& AValue1, TAnyVariant& AValue2, TAnyVariant& AValue3,
                              TAnyVariant& AValue4);
  bool DoSelect_ExistRecord(const std::string& ATableName, const std::string& AFieldName, const TAnyVariant& AValue);
  bool IsExistFieldValue(const std::string& ATableName, const std::string& AFieldName, const TAnyVariant& AValue);
  std::int32_t GetRecordCount_ByTableName(const std::string& ATableName);
  std::int32_t GetRecordCount_ByForeignID(const std::string& ATableName, const std::string& AForeignFieldName,
                                          std::int32_t AForeignID);

  // First column of every row (the rows a list or combo box receives).
  std::vector<std::string> DoSelect_Strings(const std::string& ASQL);
  std::vector<std::string> DoSelect_StringList(const std::string& ASQL);
  // First two columns as name and value.
  std::vector<std::pair<std::string, std::string>> DoSelect_ValueList(const std::string& ASQL);
  std::vector<std::string> DoSelect_FillComboBox(const std::string& ASQL);
  // Like DoSelect_FillComboBox with later repeats of an entry dropped.
  std::vector<std::string> DoSelect_FillComboBox_NoRepeart(const std::string& ASQL);
  // First column the identifier, second the text shown.
  std::vector<TAnyIdText> DoSelect_FillComboBox_ID_Text(const std::string& ASQL);
  std::vector<TAnyIdText> DoSelect_FillComboBox_ID_TextID(const std::string& ASQL);

  // Runs the current text (or ASQL) into the caller's result set.
  bool OpenDataSet(TAnyDataSet& ADataSet);
  bool OpenDataSet(TAnyDataSet& ADataSet, const std::string& ASQL);

  // Refuses an UPDATE or DELETE text without a where clause, with a message
  // box when AShowErrorBox.
  bool CheckSQL_UpdateDeleteExistWhere(bool AShowErrorBox);

  std::int32_t GetNextKeyID(const std::string& ATableName, const std::string& AKeyFieldName);
  std::int32_t GetNextKeyID_WithOtherTables(const std::string& ATableName, const std::string& AKeyFieldName,
                                            const std::string& AOtherTableNames);
  std::string GetNextKeyNo(const std::string& ATableName, const std::string& AKeyFieldName, TDateTime ADateTime,
                           const std::string& APre);
  std::string GetNextNo(const std::string& ATableName, const std::string& ADateFieldName,
                        const std::string& AIDFieldName, TDateTime ADateTime);

  static bool HasWhereClause(const std::string& ASQL);
  // What separates the further tables of the new-key rule.
  static constexpr std::string_view KeyTableSeparators = ";, \t\r\n";

 protected:
  // The engine's primitives; each applies the guard first and, when
  // AClearAfter, clears parameters and text at the end.
  // Rows affected, -1 on failure.
  virtual std::int32_t ExecSqlText(bool AClearAfter) = 0;
  // Never nullptr; closed when the statement failed.
  virtual std::unique_ptr<TAnyDataSet> OpenSqlText(bool AClearAfter) = 0;
  // First column of the first row; empty when there is none or it failed.
  virtual TAnyVariant SelectScalarText(bool AClearAfter) = 0;
  // A statement of the layer's own (keys, look-ups) that leaves the
  // caller's parameters and text alone. Closed on failure.
  virtual std::unique_ptr<TAnyDataSet> OpenFreshQuery(const std::string& ASQL, const TAnyFieldParamList& AParams) = 0;

  // The guard of every statement, with its message box; when it refuses and
  // AClearAfter, the statement is cleared before the box shows.
  bool GuardStatement(bool AClearAfter);

  TAnyFieldParamList& ParamList() { return *FAnyFieldParamList; }
  TAnyDBKind FDatabaseKind = TAnyDBKind::dbFireBird;

 private:
  static std::string FormatSql(const std::string& AFormat, const std::vector<std::string>& AArgs);
  static std::string ToText(const std::string& S) { return S; }
  static std::string ToText(const char* S) { return S; }
  template <class T>
  static std::string ToText(const T& AValue) {
    return std::to_string(AValue);
  }
  std::string AddEntityParams(const TKorBaseEntityInfo& AObject, const TEntityClassInfo* AClass,
                              const std::string& AMemberExpression, TAnyParamDirection ADirection);
  void SetSelectText(const std::string& ASQL, const std::string& AKeyParamName, const TAnyVariant& AKeyValue);
  std::vector<std::vector<TAnyVariant>> SelectRows(const std::string& ASQL, int AColumns);
  bool ScalarVariants(const std::string& ASQL, const std::vector<TAnyVariant*>& AValues);
  std::string NextDayNumber(const std::string& ADayPrefix, const TAnyVariant& AMax);
  // The guard's message for the current text; empty when it may run.
  std::string UnconditionalChangeRefusal() const;

  std::vector<std::string> FSqlLines;
  std::unique_ptr<TAnyFieldParamList> FAnyFieldParamList;
  std::vector<std::string> FMemberList;
};

// The database object of the process, installed at start-up; nullptr
// before that.
TAnyDB* ActiveAnyDB();
void SetActiveAnyDB(TAnyDB* ADB);
