/*
 * Fills an entity from the first row of a keyed query on the active database object. Both public
 * loaders wrap their key in a TAnyVariant and share LoadSingleRecord. On failure the entity keeps
 * its former values.
 */
#include "core/db/MyEntityInfo.h"

#include "core/db/zAnyDB.h"

bool TMyEntityInfo::LoadSingleRecord(const std::string& ASQL, const std::string& AKeyFieldName,
                                     const TAnyVariant& AKey) {
  TAnyDB* DB = ActiveAnyDB();
  if (DB == nullptr) return false;
  // ASQL may do without a where clause, as this overload then appends one for the key; a text with
  // its own clause must name the parameter itself.
  const auto Set = DB->DoSelect_DataSet(ASQL, AKeyFieldName, AKey);
  if (!Set->Active() || Set->Eof()) return false;
  ReadFromDataset(*Set);
  return true;
}

bool TMyEntityInfo::LoadSingleRecord_ByID(const std::string& ASQL, const std::string& AKeyFieldName,
                                          std::int32_t AKeyID) {
  return LoadSingleRecord(ASQL, AKeyFieldName, TAnyVariant(AKeyID));
}

bool TMyEntityInfo::LoadSingleRecord_ByNo(const std::string& ASQL, const std::string& AKeyFieldName,
                                          const std::string& AKeyNo) {
  return LoadSingleRecord(ASQL, AKeyFieldName, TAnyVariant(AKeyNo));
}
