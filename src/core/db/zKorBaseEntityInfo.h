#pragma once
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <type_traits>
#include <vector>

#include "core/db/zAnyParam.h"

class TAnyDataSet;
class TKorBaseEntityInfo;

enum class TEntityMemberKind { Integer, Text, Boolean, DateTime, Float };

// One persisted member: its name (also column and parameter name), kind and
// accessors. Set converts the value to the member's kind and throws
// std::runtime_error when it does not convert.
struct TEntityMember {
  std::string Name;
  TEntityMemberKind Kind = TEntityMemberKind::Integer;
  std::function<TAnyVariant(const TKorBaseEntityInfo&)> Get;
  std::function<void(TKorBaseEntityInfo&, const TAnyVariant&)> Set;
  std::function<void(TKorBaseEntityInfo&)> Clear;
};

// The member table of one class, in declaration order, with the table of
// the class it derives from (nullptr at the root).
class TEntityClassInfo {
 public:
  TEntityClassInfo(std::string AClassName, const TEntityClassInfo* AParent,
                   std::initializer_list<TEntityMember> AMembers)
      : ClassName(std::move(AClassName)), Parent(AParent), Members(AMembers) {}

  std::string ClassName;
  const TEntityClassInfo* Parent;
  std::vector<TEntityMember> Members;

  const TEntityMember* FindMember(const std::string& AName) const;
  // Entity classes are named "TEntity_", "TEntityInfo_", "T_Entity_" or
  // "T_EntityInfo_" followed by the entity (ASCII case ignored).
  static bool IsEntityClassName(const std::string& AClassName);
};

namespace EntityDetail {
template <class T>
constexpr TEntityMemberKind KindOf() {
  if constexpr (std::is_same_v<T, std::int32_t>)
    return TEntityMemberKind::Integer;
  else if constexpr (std::is_same_v<T, std::string>)
    return TEntityMemberKind::Text;
  else if constexpr (std::is_same_v<T, bool>)
    return TEntityMemberKind::Boolean;
  else if constexpr (std::is_same_v<T, TDateTime>)
    return TEntityMemberKind::DateTime;
  else {
    static_assert(std::is_same_v<T, double>, "a persisted member is int32, text, bool, TDateTime or double");
    return TEntityMemberKind::Float;
  }
}

template <class T>
T Convert(const TAnyVariant& AValue) {
  if constexpr (std::is_same_v<T, std::int32_t>)
    return AValue.AsInteger();
  else if constexpr (std::is_same_v<T, std::string>)
    return AValue.AsString();
  else if constexpr (std::is_same_v<T, bool>)
    return AValue.AsBoolean();
  else if constexpr (std::is_same_v<T, TDateTime>)
    return AValue.AsDateTime();
  else
    return AValue.AsFloat();
}
}  // namespace EntityDetail

// The table row of a data member; the accessors are generated from the
// member pointer, so no entity writes read or write code by hand.
template <class TOwner, class TValue>
TEntityMember EntityMember(const char* AName, TValue TOwner::*AField) {
  return TEntityMember{
      AName, EntityDetail::KindOf<TValue>(),
      [AField](const TKorBaseEntityInfo& AInfo) { return TAnyVariant(static_cast<const TOwner&>(AInfo).*AField); },
      [AField](TKorBaseEntityInfo& AInfo, const TAnyVariant& AValue) {
        static_cast<TOwner&>(AInfo).*AField = EntityDetail::Convert<TValue>(AValue);
      },
      [AField](TKorBaseEntityInfo& AInfo) { static_cast<TOwner&>(AInfo).*AField = TValue{}; }};
}

// Declares the member table of a class inside its body: the class name,
// the table of its base (nullptr when the base has none) and one
// QUILLET_MEMBER per persisted member, in column order.
#define QUILLET_ENTITY_CLASS(AClass, AParentInfo, ...)                       \
  static const TEntityClassInfo& ClassInfo() {                               \
    static const TEntityClassInfo Info(#AClass, AParentInfo, {__VA_ARGS__}); \
    return Info;                                                             \
  }                                                                          \
  const TEntityClassInfo* GetObjectClassInfo() const override { return &ClassInfo(); }
#define QUILLET_MEMBER(AClass, AName) EntityMember(#AName, &AClass::AName)

// A member expression selecting persisted members by name: "all" with
// optional "-Name" exclusions, or a list of names; separated by commas or
// blanks (full-width forms included).
class TMemberExpression {
 public:
  explicit TMemberExpression(const std::string& AExpression);
  bool Selects(const std::string& AMemberName) const;

 private:
  bool FExclusion = false;
  std::string FText;  // lower-cased, with a comma at both ends
};

// Root of every entity: reads and writes its persisted members by name.
class TKorBaseEntityInfo {
 public:
  virtual ~TKorBaseEntityInfo() = default;

  // The table of the object's own class (the nearest class that declares
  // one), nullptr when none does.
  virtual const TEntityClassInfo* GetObjectClassInfo() const { return nullptr; }
  // The nearest entity class of the object's class chain, nullptr if none.
  const TEntityClassInfo* GetEntityInfoClass() const;

  // Fills the persisted members from the current row; a failing column is
  // reported in a message box and leaves its member at zero. Returns the
  // filled names joined by ",".
  std::string ReadFromDataset(const TAnyDataSet& ADataset);
  void ClearEntityInfo();
  // Copy the selected members that both entities have; return their names.
  std::string CopyFromOtherInfo(const TKorBaseEntityInfo& AOtherInfo, const std::string& AMemberExpression);
  std::string CopyToOtherInfo(TKorBaseEntityInfo& AOtherInfo, const std::string& AMemberExpression) const;
};
