/*
 * Converts values between the types of TAnyVariant and builds insert, update and where text from a
 * parameter list. Each conversion switches on Kind, which is the index of the variant's
 * alternative, so the If accessor of the same case is not null there. Text goes through the strict
 * parsers above, and dates pass through day counts from 1970 that are shifted to the 1899-12-30
 * epoch. The SQL builders walk the list in order and pick parameters by direction.
 */
#include "core/db/zAnyParam.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <stdexcept>

#include "core/util/xStr.h"

namespace {

// Days from 1970-01-01 of a civil date (proleptic Gregorian).
std::int64_t DaysFromCivil(std::int64_t Y, unsigned M, unsigned D) {
  // Years are counted from March, which puts the leap day last: January and February belong to the
  // year before.
  Y -= M <= 2;
  // Rounds down for negative years as well: year -1 gives era -1, where plain division would give
  // 0 and a negative year of era.
  const std::int64_t Era = (Y >= 0 ? Y : Y - 399) / 400;
  const auto Yoe = static_cast<unsigned>(Y - Era * 400);
  // Day of the March-based year: 1 March gives 0, 1 April (153 + 2) / 5 = 31, 1 January 306.
  const unsigned Doy = (153 * (M > 2 ? M - 3 : M + 9) + 2) / 5 + D - 1;
  const unsigned Doe = Yoe * 365 + Yoe / 4 - Yoe / 100 + Doy;
  // 400 years have 146097 days, and 719468 days lie between 0000-03-01 and 1970-01-01, so
  // 1970-01-01 gives 584388 + 135080 - 719468 = 0.
  return Era * 146097 + static_cast<std::int64_t>(Doe) - 719468;
}

void CivilFromDays(std::int64_t Z, int& AYear, int& AMonth, int& ADay) {
  Z += 719468;
  const std::int64_t Era = (Z >= 0 ? Z : Z - 146096) / 146097;
  const auto Doe = static_cast<unsigned>(Z - Era * 146097);
  // Leap days are taken out before dividing by 365. On the last day of an era, 146096, this gives
  // 145999 / 365 = 399; the plain division would give 400.
  const unsigned Yoe = (Doe - Doe / 1460 + Doe / 36524 - Doe / 146096) / 365;
  const unsigned Doy = Doe - (365 * Yoe + Yoe / 4 - Yoe / 100);
  // Undoes the month formula: day 30 gives 152 / 153 = 0, March; day 31 gives 157 / 153 = 1,
  // April.
  const unsigned Mp = (5 * Doy + 2) / 153;
  const unsigned D = Doy - (153 * Mp + 2) / 5 + 1;
  const unsigned M = Mp < 10 ? Mp + 3 : Mp - 9;
  AYear = static_cast<int>(static_cast<std::int64_t>(Yoe) + Era * 400 + (M <= 2));
  AMonth = static_cast<int>(M);
  ADay = static_cast<int>(D);
}

// 1899-12-30 counted from 1970-01-01.
constexpr std::int64_t DelphiEpochDays = -25569;

// Being noreturn, it may end a switch case without a return or break after it.
[[noreturn]] void CannotConvert(const std::string& AText, const char* AKind) {
  throw std::runtime_error("'" + AText + "' is not a valid " + AKind + " value");
}

bool ParseInt64(std::string_view S, std::int64_t& AValue) {
  const std::string T = TxStr::Trim(S);
  const char* First = T.data();
  // from_chars does not accept a leading plus sign, so it is skipped.
  if (!T.empty() && T[0] == '+') ++First;
  const auto [Ptr, Ec] = std::from_chars(First, T.data() + T.size(), AValue);
  // The whole text must be used up: "12" passes, "12abc" and a number out of range do not.
  return !T.empty() && Ec == std::errc() && Ptr == T.data() + T.size();
}

bool ParseDouble(std::string_view S, double& AValue) {
  const std::string T = TxStr::Trim(S);
  const char* First = T.data();
  if (!T.empty() && T[0] == '+') ++First;
  const auto [Ptr, Ec] = std::from_chars(First, T.data() + T.size(), AValue);
  return !T.empty() && Ec == std::errc() && Ptr == T.data() + T.size();
}

// "yyyy-mm-dd", optionally followed by " hh:nn[:ss[.zzz]]".
bool ParseDateTime(const std::string& S, TDateTime& AValue) {
  int Y = 0, Mo = 0, D = 0, H = 0, Mi = 0, Sec = 0, Ms = 0, N = 0;
  const std::string T = TxStr::Trim(S);
  // The %n is not counted in the result, so a full date gives 3; N then tells where the time part
  // starts.
  if (std::sscanf(T.c_str(), "%d-%d-%d%n", &Y, &Mo, &D, &N) != 3) return false;
  if (Mo < 1 || Mo > 12 || D < 1 || D > 31) return false;
  std::string Rest = TxStr::Trim(std::string_view(T).substr(static_cast<std::size_t>(N)));
  if (!Rest.empty()) {
    // Hour and minute are required, the rest stays 0: "2024-03-05 07:08" has N = 10 and Got = 2,
    // which means 07:08:00.
    const int Got = std::sscanf(Rest.c_str(), "%d:%d:%d.%d", &H, &Mi, &Sec, &Ms);
    if (Got < 2 || H > 23 || Mi > 59 || Sec > 59) return false;
  }
  AValue = TDateTime::Encode(Y, Mo, D, H, Mi, Sec, Ms);
  return true;
}

std::string FormatDouble(double AValue) {
  char Buf[64];
  // Without a precision, to_chars writes the shortest text that reads back as the same double,
  // with a point in any locale.
  const auto [Ptr, Ec] = std::to_chars(Buf, Buf + sizeof Buf, AValue);
  return Ec == std::errc() ? std::string(Buf, Ptr) : std::string();
}

std::int32_t CheckedInt32(double AValue, const std::string& AText) {
  // In the default rounding mode halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4. The
  // negated range test also catches NaN, for which both comparisons are false.
  const double R = std::nearbyint(AValue);
  if (!(R >= std::numeric_limits<std::int32_t>::min() && R <= std::numeric_limits<std::int32_t>::max()))
    CannotConvert(AText, "integer");
  return static_cast<std::int32_t>(R);
}

}  // namespace

TDateTime TDateTime::Encode(int AYear, int AMonth, int ADay, int AHour, int AMinute, int ASecond, int AMilliSecond) {
  const std::int64_t Days =
      DaysFromCivil(AYear, static_cast<unsigned>(AMonth), static_cast<unsigned>(ADay)) - DelphiEpochDays;
  // The time as a fraction of a day: 06:00 is 21600 / 86400 = 0.25. On 1899-12-29, day -1, it is
  // subtracted and gives -1.25.
  const double Frac = ((AHour * 60.0 + AMinute) * 60.0 + ASecond + AMilliSecond / 1000.0) / 86400.0;
  // Before the epoch the fraction still counts forward within the day.
  return {Days >= 0 ? static_cast<double>(Days) + Frac : static_cast<double>(Days) - Frac};
}

void TDateTime::Decode(int& AYear, int& AMonth, int& ADay, int& AHour, int& AMinute, int& ASecond,
                       int& AMilliSecond) const {
  // Whole day and time are split towards zero, which matches Encode: -1.25 is day -1 at 06:00.
  const double Whole = std::trunc(Value);
  auto Ms = static_cast<std::int64_t>(std::llround(std::fabs(Value - Whole) * 86400000.0));
  auto Days = static_cast<std::int64_t>(Whole);
  // Rounding to milliseconds can reach a full day, which would read as hour 24; a value just below
  // 2 therefore becomes day 2 at 00:00.
  if (Ms >= 86400000) {
    Ms -= 86400000;
    Days += Value >= 0 ? 1 : -1;
  }
  CivilFromDays(Days + DelphiEpochDays, AYear, AMonth, ADay);
  AHour = static_cast<int>(Ms / 3600000);
  AMinute = static_cast<int>(Ms / 60000 % 60);
  ASecond = static_cast<int>(Ms / 1000 % 60);
  AMilliSecond = static_cast<int>(Ms % 1000);
}

// Doubles are rounded, date-times are cut to their day number, and text must be a whole number:
// 1.5 as a double gives 2, but "1.5" as text throws. A result outside 32 bits throws as well.
std::int32_t TAnyVariant::AsInteger() const {
  switch (Kind()) {
    case TKind::Empty:
    case TKind::Null: return 0;
    case TKind::Integer: return *IfInteger();
    case TKind::Double: return CheckedInt32(*IfDouble(), AsString());
    case TKind::DateTime: return CheckedInt32(std::trunc(IfDateTime()->Value), AsString());
    case TKind::Boolean: return *IfBoolean() ? 1 : 0;
    case TKind::String: {
      std::int64_t V = 0;
      if (!ParseInt64(*IfString(), V) || V < std::numeric_limits<std::int32_t>::min() ||
          V > std::numeric_limits<std::int32_t>::max())
        CannotConvert(*IfString(), "integer");
      return static_cast<std::int32_t>(V);
    }
  }
  return 0;
}

double TAnyVariant::AsFloat() const {
  switch (Kind()) {
    case TKind::Empty:
    case TKind::Null: return 0;
    case TKind::Integer: return *IfInteger();
    case TKind::Double: return *IfDouble();
    case TKind::DateTime: return IfDateTime()->Value;
    case TKind::Boolean: return *IfBoolean() ? 1 : 0;
    case TKind::String: {
      double V = 0;
      if (!ParseDouble(*IfString(), V)) CannotConvert(*IfString(), "floating point");
      return V;
    }
  }
  return 0;
}

// Text may be true or false in any ASCII case, or a whole number, where nonzero is true; other
// text throws.
bool TAnyVariant::AsBoolean() const {
  switch (Kind()) {
    case TKind::Empty:
    case TKind::Null: return false;
    case TKind::Integer: return *IfInteger() != 0;
    case TKind::Double: return *IfDouble() != 0;
    case TKind::DateTime: return IfDateTime()->Value != 0;
    case TKind::Boolean: return *IfBoolean();
    case TKind::String: {
      const std::string T = TxStr::Trim(*IfString());
      if (TxStr::SameText(T, "true")) return true;
      if (TxStr::SameText(T, "false")) return false;
      std::int64_t V = 0;
      if (ParseInt64(T, V)) return V != 0;
      CannotConvert(*IfString(), "boolean");
    }
  }
  return false;
}

// Numbers are taken as day counts from the 1899-12-30 epoch, so 1 is 1899-12-31. A boolean has no
// date meaning and throws.
TDateTime TAnyVariant::AsDateTime() const {
  switch (Kind()) {
    case TKind::Empty:
    case TKind::Null: return {};
    case TKind::Integer: return {static_cast<double>(*IfInteger())};
    case TKind::Double: return {*IfDouble()};
    case TKind::DateTime: return *IfDateTime();
    case TKind::Boolean: CannotConvert(AsString(), "date and time");
    case TKind::String: {
      TDateTime V;
      if (!ParseDateTime(*IfString(), V)) CannotConvert(*IfString(), "date and time");
      return V;
    }
  }
  return {};
}

std::string TAnyVariant::AsString() const {
  switch (Kind()) {
    case TKind::Empty:
    case TKind::Null: return {};
    case TKind::Integer: return std::to_string(*IfInteger());
    case TKind::Double: return FormatDouble(*IfDouble());
    case TKind::DateTime: {
      int Y, Mo, D, H, Mi, S, Ms;
      IfDateTime()->Decode(Y, Mo, D, H, Mi, S, Ms);
      char Buf[48];
      // Milliseconds are left out, so a date-time that goes through text and back loses them. The
      // time is written even at midnight.
      std::snprintf(Buf, sizeof Buf, "%04d-%02d-%02d %02d:%02d:%02d", Y, Mo, D, H, Mi, S);
      return Buf;
    }
    case TKind::Boolean: return *IfBoolean() ? "True" : "False";
    case TKind::String: return *IfString();
  }
  return {};
}

TAnyFieldParam& TAnyFieldParamList::Add() {
  // Each parameter has its own allocation, so the returned reference stays valid while more are
  // added, until that parameter is deleted or the list cleared.
  FItems.push_back(std::make_unique<TAnyFieldParam>());
  return *FItems.back();
}

TAnyFieldParam* TAnyFieldParamList::Find(const std::string& AParamName, TAnyParamDirection ADirection) {
  // Searched from the end, so of several parameters with the same name the one added last is
  // found.
  for (auto It = FItems.rbegin(); It != FItems.rend(); ++It)
    if ((*It)->ParamDirection == ADirection && TxStr::SameText((*It)->ParamName, AParamName)) return It->get();
  return nullptr;
}

const TAnyFieldParam* TAnyFieldParamList::FindByParamName(const std::string& AParamName) const {
  for (auto It = FItems.rbegin(); It != FItems.rend(); ++It)
    if (TxStr::SameText((*It)->ParamName, AParamName)) return It->get();
  return nullptr;
}

bool TAnyFieldParamList::DeleteByParamName(const std::string& AParamName) {
  for (auto It = FItems.rbegin(); It != FItems.rend(); ++It)
    if (TxStr::SameText((*It)->ParamName, AParamName)) {
      // A reverse iterator's base() is one element further on, so it is advanced first to erase
      // the match itself: for a, b, a the third goes.
      FItems.erase(std::next(It).base());
      return true;
    }
  return false;
}

bool TAnyFieldParamList::HasDirection(TAnyParamDirection ADirection) const {
  for (const auto& P : FItems)
    if (P->ParamDirection == ADirection) return true;
  return false;
}

std::string TAnyFieldParamList::MakeInsertSql(const std::string& ATableName) const {
  std::string Fields, Markers;
  for (const auto& P : FItems) {
    if (P->ParamDirection != TAnyParamDirection::pdIn) continue;
    // Both lists grow in the same step, which keeps each marker at the position of its column.
    if (!Fields.empty()) {
      Fields += ',';
      Markers += ',';
    }
    Fields += P->FieldName;
    Markers += ':' + P->ParamName;
  }
  if (Fields.empty()) return {};
  return "Insert Into " + ATableName + "(" + Fields + ") Values(" + Markers + ")";
}

std::string TAnyFieldParamList::MakeUpdateSql(const std::string& ATableName) const {
  std::string Sets;
  for (const auto& P : FItems) {
    if (P->ParamDirection != TAnyParamDirection::pdIn) continue;
    if (!Sets.empty()) Sets += ',';
    Sets += P->FieldName + "=:" + P->ParamName;
  }
  if (Sets.empty()) return {};
  // The field name is the column and the parameter name the marker, so the two may differ. Where
  // parameters are not included; MakeWhereSql supplies them.
  return "Update " + ATableName + " Set " + Sets + " ";
}

// Conditions are equalities joined by "and". Without where parameters the text is empty, and a
// statement it is appended to has no row filter.
std::string TAnyFieldParamList::MakeWhereSql() const {
  std::string Conds;
  for (const auto& P : FItems) {
    if (P->ParamDirection != TAnyParamDirection::pdWhere) continue;
    if (!Conds.empty()) Conds += " and ";
    Conds += P->FieldName + "=:" + P->ParamName;
  }
  if (Conds.empty()) return {};
  return " where " + Conds;
}
