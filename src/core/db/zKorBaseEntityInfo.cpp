/*
 * Moves values by member name between entities, and from a dataset row into an entity. Each
 * operation first finds the nearest class in the object's chain that has an entity name, then
 * walks that class's own member table; the tables of its parents are not searched. Copies are
 * narrowed by a member expression, which is normalised once and then asked for each member. A
 * value that does not convert clears its member and does not stop the rest.
 */
#include "core/db/zKorBaseEntityInfo.h"

#include <array>
#include <exception>

#include "core/db/zAnyDataSet.h"
#include "core/platform/zPlatform.h"
#include "core/platform/zUserDialogs.h"
#include "core/util/xStr.h"

namespace {

// Members that describe the entity's table rather than being columns.
constexpr std::array<std::string_view, 6> NeverSelected = {"FTableName", "FKeyIDName", "FKeyIDValue",
                                                           "TableName",  "KeyIDName",  "KeyIDValue"};

std::string ReplaceAll(const std::string& S, std::string_view AFrom, std::string_view ATo) {
  std::string R;
  R.reserve(S.size());
  std::size_t Start = 0;
  // The search resumes behind the text just replaced, so inserted text is not scanned again. AFrom
  // must not be empty, or Start would stop advancing.
  for (std::size_t Pos = S.find(AFrom); Pos != std::string::npos; Pos = S.find(AFrom, Start)) {
    R.append(S, Start, Pos - Start);
    R.append(ATo);
    Start = Pos + AFrom.size();
  }
  R.append(S, Start, std::string::npos);
  return R;
}

std::string JoinNames(const std::string& AList, const std::string& AName) {
  return AList.empty() ? AName : AList + "," + AName;
}

}  // namespace

const TEntityMember* TEntityClassInfo::FindMember(const std::string& AName) const {
  for (const auto& M : Members)
    if (TxStr::SameText(M.Name, AName)) return &M;
  return nullptr;
}

bool TEntityClassInfo::IsEntityClassName(const std::string& AClassName) {
  for (std::string_view Prefix : {"TEntity_", "TEntityInfo_", "T_Entity_", "T_EntityInfo_"})
    if (TxStr::StartsText(Prefix, AClassName)) return true;
  return false;
}

// Brings the expression to one form, so that Selects needs only a plain search. "all -Remark" sets
// FExclusion and leaves ",-remark,"; "ID，Name" becomes ",id,name,".
TMemberExpression::TMemberExpression(const std::string& AExpression) {
  std::string Text = TxStr::Trim(AExpression);
  if (TxStr::StartsText("all", Text)) {
    FExclusion = true;
    Text = TxStr::Trim(std::string_view(Text).substr(3));
  }
  // The outer commas let the first and last name match like those in the middle, and keep "name"
  // from matching inside "username".
  Text = "," + Text + ",";
  Text = ReplaceAll(Text, "－", "-");
  Text = ReplaceAll(Text, "，", ",");
  Text = ReplaceAll(Text, "　", ",");
  Text = ReplaceAll(Text, " ", ",");
  FText = TxStr::LowerCaseAscii(Text);
}

// Reserved names are refused first, even when the expression lists them. In exclusion mode a
// member is selected unless ",-name," occurs, so a bare "all" selects the others; in list mode
// ",name," must occur, so an empty expression selects nothing.
bool TMemberExpression::Selects(const std::string& AMemberName) const {
  const std::string Name = TxStr::Trim(AMemberName);
  for (std::string_view Reserved : NeverSelected)
    if (TxStr::SameText(Name, Reserved)) return false;
  const std::string Lower = TxStr::LowerCaseAscii(Name);
  if (FExclusion) return FText.find(",-" + Lower + ",") == std::string::npos;
  return FText.find("," + Lower + ",") != std::string::npos;
}

// Starts at the object's own table and goes up through Parent, so the most derived entity class
// wins.
const TEntityClassInfo* TKorBaseEntityInfo::GetEntityInfoClass() const {
  for (const TEntityClassInfo* C = GetObjectClassInfo(); C != nullptr; C = C->Parent)
    if (TEntityClassInfo::IsEntityClassName(C->ClassName)) return C;
  return nullptr;
}

std::string TKorBaseEntityInfo::ReadFromDataset(const TAnyDataSet& ADataset) {
  const TEntityClassInfo* Class = GetEntityInfoClass();
  if (Class == nullptr || !ADataset.Active() || ADataset.Eof()) return {};
  std::string Names;
  for (const auto& M : Class->Members) {
    const int Index = ADataset.FindField(M.Name);
    // A member without a column keeps the value it had; call ClearEntityInfo first when old values
    // must not survive.
    if (Index < 0) continue;
    try {
      M.Set(*this, ADataset.Fields(Index));
    } catch (const std::exception& E) {
      std::string Text = E.what();
      Text += "\r\n记录编号：" + std::to_string(ADataset.RecNo()) + "/" + std::to_string(ADataset.RecordCount());
      // The first column helps to find the record; it is left out when it is itself the failing
      // one, which the next line prints.
      if (Index != 0) Text += "\r\n关键字段：" + ADataset.FieldName(0) + "=" + ADataset.Fields(0).AsString();
      Text += "\r\n问题字段：" + ADataset.FieldName(Index) + "=" + ADataset.Fields(Index).AsString();
      TPlatform::Dialogs().MessageBox(0, Text, "读取DataSet记录时异常", MsgBoxFlag::IconStop);
      M.Clear(*this);
      // Skips the join below, so a failed member is not among the returned names.
      continue;
    }
    Names = JoinNames(Names, M.Name);
  }
  return Names;
}

void TKorBaseEntityInfo::ClearEntityInfo() {
  const TEntityClassInfo* Class = GetEntityInfoClass();
  if (Class == nullptr) return;
  for (const auto& M : Class->Members) M.Clear(*this);
}

// Walks this object's table, so the returned names follow its order. A selected member the other
// entity lacks stays unchanged.
std::string TKorBaseEntityInfo::CopyFromOtherInfo(const TKorBaseEntityInfo& AOtherInfo,
                                                  const std::string& AMemberExpression) {
  const TEntityClassInfo* Mine = GetEntityInfoClass();
  const TEntityClassInfo* Theirs = AOtherInfo.GetEntityInfoClass();
  if (Mine == nullptr || Theirs == nullptr) return {};
  const TMemberExpression Expr(AMemberExpression);
  std::string Names;
  for (const auto& M : Mine->Members) {
    if (!Expr.Selects(M.Name)) continue;
    const TEntityMember* Source = Theirs->FindMember(M.Name);
    if (Source == nullptr) continue;
    try {
      M.Set(*this, Source->Get(AOtherInfo));
    } catch (const std::exception&) {
      // Same name, other kind, a value that does not convert.
      M.Clear(*this);
    }
    // Reached after a failed conversion too: the name is listed although the member was cleared.
    Names = JoinNames(Names, M.Name);
  }
  return Names;
}

std::string TKorBaseEntityInfo::CopyToOtherInfo(TKorBaseEntityInfo& AOtherInfo,
                                                const std::string& AMemberExpression) const {
  return AOtherInfo.CopyFromOtherInfo(*this, AMemberExpression);
}
