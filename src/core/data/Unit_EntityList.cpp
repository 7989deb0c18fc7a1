/*
 * Writes single rows for the entity classes through the process's active TAnyDB. Values are first
 * gathered as parameters in that shared object and then used by the insert or update called right
 * after, so no other statement may come between the two steps. Without an active database object
 * each method reports failure and gathers nothing.
 */
#include "core/data/Unit_EntityList.h"

std::int32_t TEntityDB::InsertWithNewKey(const TKorBaseEntityInfo& AEntity, const std::string& ATable,
                                         const std::string& AKeyField, const std::string& AMembers) {
  TAnyDB* DB = ActiveAnyDB();
  if (DB == nullptr) return 0;
  DB->AddInParams_FromEntifyInfo(AEntity, AMembers);
  return DB->DoInsert_ReturnNewNextID(ATable, AKeyField);
}

// AMembers should leave the key out, as the callers here do with "all,-FolderID", because the key
// serves as the where condition. The result is also true when no row has this key, since DoUpdate
// accepts a row count of 0.
bool TEntityDB::UpdateByKey(const TKorBaseEntityInfo& AEntity, const std::string& ATable, const std::string& AKeyField,
                            std::int32_t AKey, const std::string& AMembers) {
  TAnyDB* DB = ActiveAnyDB();
  if (DB == nullptr) return false;
  DB->AddInParams_FromEntifyInfo(AEntity, AMembers);
  return DB->DoUpdate(ATable, AKeyField, TAnyVariant(AKey));
}

bool TEntityDB::DeleteByKey(const std::string& ATable, const std::string& AKeyField, std::int32_t AKey) {
  TAnyDB* DB = ActiveAnyDB();
  if (DB == nullptr) return false;
  return DB->DoDelete(ATable, AKeyField, TAnyVariant(AKey));
}

bool TEntityDB::UpdateColumn(const std::string& ATable, const std::string& AColumn, const std::string& AText,
                             const std::string& AKeyField, std::int32_t AKey) {
  TAnyDB* DB = ActiveAnyDB();
  if (DB == nullptr) return false;
  // Goes in as a memo parameter, not as a plain variant like the entity members.
  DB->AddInParam_Memo(AColumn, AText);
  return DB->DoUpdate(ATable, AKeyField, TAnyVariant(AKey));
}
