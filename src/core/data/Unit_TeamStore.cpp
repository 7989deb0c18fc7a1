/*
 * Passes writes of team rows to the installed TTeamStore, after turning an entity into column and
 * value pairs. The store is a process-wide pointer that may be null, and every write then fails
 * without doing anything.
 */
#include "core/data/Unit_TeamStore.h"

#include "core/data/Unit_TeamKeys.h"
#include "core/db/zKorBaseEntityInfo.h"
#include "core/util/xStr.h"

namespace {
TTeamStore* Store = nullptr;

// Walks from the entity's class up through its parents, so inherited members become columns too.
// The key is left out, as it travels separately, and names go in upper case: FolderName becomes
// FOLDERNAME.
TTeamStore::TFields FieldsOf(const TKorBaseEntityInfo& AEntity, const char* AKeyName) {
  TTeamStore::TFields Fields;
  for (const TEntityClassInfo* Class = AEntity.GetEntityInfoClass(); Class != nullptr; Class = Class->Parent)
    for (const TEntityMember& Member : Class->Members)
      if (!TxStr::SameText(Member.Name, AKeyName))
        Fields.emplace_back(TxStr::UpperCaseAscii(Member.Name), Member.Get(AEntity));
  return Fields;
}
}  // namespace

TTeamStore* ActiveTeamStore() { return Store; }
// Keeps the bare pointer without owning it, so whoever frees the store must set another one or
// nullptr first.
void SetActiveTeamStore(TTeamStore* AStore) { Store = AStore; }

bool MayWriteRow(std::int32_t AKey) {
  // Key 5 passes at once; key 1000000003 needs a store whose WhyNot() is empty.
  return !TTeamKeys::IsTeam(AKey) || (Store != nullptr && Store->WhyNot().empty());
}

bool TeamInsert(const TKorBaseEntityInfo& AEntity, const char* ATable, const char* AKeyName, std::int32_t& AKey) {
  // AKey is overwritten on failure as well: without a store it becomes 0.
  AKey = Store != nullptr ? Store->Insert(ATable, FieldsOf(AEntity, AKeyName)) : 0;
  return AKey > 0;
}

bool TeamUpdate(const TKorBaseEntityInfo& AEntity, const char* ATable, const char* AKeyName, std::int32_t AKey) {
  return Store != nullptr && Store->Update(ATable, AKey, FieldsOf(AEntity, AKeyName));
}

bool TeamDelete(const char* ATable, std::int32_t AKey) { return Store != nullptr && Store->Delete(ATable, AKey); }
