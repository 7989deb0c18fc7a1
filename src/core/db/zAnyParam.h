#pragma once
#include <cstdint>
#include <istream>
#include <memory>
#include <string>
#include <variant>
#include <vector>

enum class TAnyDBKind { dbAccess2000, dbFireBird, dbSQLite, dbDBX };

enum class TAnyParamDirection { pdIn, pdWhere };

enum class TAnyParamValueType { vtVariant, vtMemo, vtStream };

// A point in time as days since 1899-12-30, the fraction being the time of
// day; 0 is the unset value.
struct TDateTime {
  double Value = 0;
  friend bool operator==(const TDateTime&, const TDateTime&) = default;

  static TDateTime Encode(int AYear, int AMonth, int ADay, int AHour = 0, int AMinute = 0, int ASecond = 0,
                          int AMilliSecond = 0);
  void Decode(int& AYear, int& AMonth, int& ADay, int& AHour, int& AMinute, int& ASecond, int& AMilliSecond) const;
};

struct TAnyNull {
  friend bool operator==(const TAnyNull&, const TAnyNull&) = default;
};

// The tagged value of a parameter or a result column.
class TAnyVariant {
 public:
  enum class TKind { Empty, Null, Integer, Double, DateTime, Boolean, String };

  TAnyVariant() = default;
  TAnyVariant(TAnyNull) : FValue(TAnyNull{}) {}
  TAnyVariant(std::int32_t AValue) : FValue(AValue) {}
  TAnyVariant(double AValue) : FValue(AValue) {}
  TAnyVariant(TDateTime AValue) : FValue(AValue) {}
  TAnyVariant(bool AValue) : FValue(AValue) {}
  TAnyVariant(std::string AValue) : FValue(std::move(AValue)) {}
  TAnyVariant(const char* AValue) : FValue(std::string(AValue)) {}

  static TAnyVariant Null() { return TAnyVariant(TAnyNull{}); }

  TKind Kind() const { return static_cast<TKind>(FValue.index()); }
  bool IsEmpty() const { return Kind() == TKind::Empty; }
  bool IsNull() const { return Kind() == TKind::Null; }
  // Empty or null.
  bool IsBlank() const { return IsEmpty() || IsNull(); }

  // Conversions as a reader of a result column expects them: a blank value
  // gives 0, false or empty text; a value that does not convert throws
  // std::runtime_error with a message naming it.
  std::int32_t AsInteger() const;
  double AsFloat() const;
  bool AsBoolean() const;
  TDateTime AsDateTime() const;
  std::string AsString() const;

  const std::int32_t* IfInteger() const { return std::get_if<std::int32_t>(&FValue); }
  const double* IfDouble() const { return std::get_if<double>(&FValue); }
  const TDateTime* IfDateTime() const { return std::get_if<TDateTime>(&FValue); }
  const bool* IfBoolean() const { return std::get_if<bool>(&FValue); }
  const std::string* IfString() const { return std::get_if<std::string>(&FValue); }

  friend bool operator==(const TAnyVariant&, const TAnyVariant&) = default;

 private:
  std::variant<std::monostate, TAnyNull, std::int32_t, double, TDateTime, bool, std::string> FValue;
};

// One named parameter of the current statement.
class TAnyFieldParam {
 public:
  std::string FieldName;
  std::string ParamName;
  TAnyParamDirection ParamDirection = TAnyParamDirection::pdIn;
  TAnyParamValueType ParamValueType = TAnyParamValueType::vtVariant;
  TAnyVariant VariantValue = TAnyVariant(std::int32_t{0});
  std::string MemoValue;
  // Not owned; read from its current position when the statement is bound.
  std::istream* StreamValue = nullptr;
};

// The parameters in order of addition, which is the column order of the
// generated statements. Names are matched without regard to ASCII case.
class TAnyFieldParamList {
 public:
  std::size_t Count() const { return FItems.size(); }
  TAnyFieldParam& operator[](std::size_t AIndex) { return *FItems[AIndex]; }
  const TAnyFieldParam& operator[](std::size_t AIndex) const { return *FItems[AIndex]; }

  TAnyFieldParam& Add();
  void Clear() { FItems.clear(); }
  // Last parameter of that name and direction, or nullptr.
  TAnyFieldParam* Find(const std::string& AParamName, TAnyParamDirection ADirection);
  // Last parameter of that name of either direction, or nullptr.
  const TAnyFieldParam* FindByParamName(const std::string& AParamName) const;
  // Removes the last parameter of that name of either direction.
  bool DeleteByParamName(const std::string& AParamName);
  bool HasDirection(TAnyParamDirection ADirection) const;

  // "Insert Into T(f1,f2) Values(:p1,:p2)"; empty without in-parameters.
  std::string MakeInsertSql(const std::string& ATableName) const;
  // "Update T Set f1=:p1,f2=:p2 "; empty without in-parameters.
  std::string MakeUpdateSql(const std::string& ATableName) const;
  // " where f1=:p1 and f2=:p2"; empty without where parameters.
  std::string MakeWhereSql() const;

 private:
  std::vector<std::unique_ptr<TAnyFieldParam>> FItems;
};
