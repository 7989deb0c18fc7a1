#pragma once
#include <cstdint>
#include <string>

#include "core/db/zKorBaseEntityInfo.h"

// Base of the persisted entity classes: loads one record through the
// database object of the process.
class TMyEntityInfo : public TKorBaseEntityInfo {
 public:
  // Runs ASQL with the where parameter AKeyFieldName = the key; when a row
  // comes back, fills the entity from it and returns true.
  bool LoadSingleRecord_ByID(const std::string& ASQL, const std::string& AKeyFieldName, std::int32_t AKeyID);
  bool LoadSingleRecord_ByNo(const std::string& ASQL, const std::string& AKeyFieldName, const std::string& AKeyNo);

 private:
  bool LoadSingleRecord(const std::string& ASQL, const std::string& AKeyFieldName, const TAnyVariant& AKey);
};
