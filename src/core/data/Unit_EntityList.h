#pragma once
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "core/db/zAnyDB.h"
#include "core/db/zAnyDataSet.h"

// An ordered list of entities that owns them: removing an entity frees it.
template <class T>
class TOwningEntityList {
 public:
  std::vector<std::unique_ptr<T>>& Items() { return FItems; }
  const std::vector<std::unique_ptr<T>>& Items() const { return FItems; }
  std::size_t Count() const { return FItems.size(); }
  T* operator[](std::size_t AIndex) const { return FItems[AIndex].get(); }

  T* Add(std::unique_ptr<T> AItem) {
    FItems.push_back(std::move(AItem));
    return FItems.back().get();
  }
  // Frees the entity.
  void Remove(const T* AItem) {
    FItems.erase(
        std::remove_if(FItems.begin(), FItems.end(), [&](const std::unique_ptr<T>& P) { return P.get() == AItem; }),
        FItems.end());
  }

  // Appends one entity per row of ASQL; the list is not emptied first.
  // True when the query opened.
  bool LoadRecords(const std::string& ASQL) {
    TAnyDB* DB = ActiveAnyDB();
    if (DB == nullptr) return false;
    const auto Set = DB->DoSelect_DataSet(ASQL);
    if (!Set->Active()) return false;
    for (Set->First(); !Set->Eof(); Set->Next()) {
      auto Item = std::make_unique<T>();
      Item->ReadFromDataset(*Set);
      Add(std::move(Item));
    }
    return true;
  }

 protected:
  template <class TPredicate>
  T* FindFirst(TPredicate APredicate) const {
    for (const auto& Item : FItems)
      if (APredicate(*Item)) return Item.get();
    return nullptr;
  }

  std::vector<std::unique_ptr<T>> FItems;
};

// Statements of one entity by its key, through the process's database object.
class TEntityDB {
 public:
  // Inserts the selected members with a new key (largest + 1); the new key,
  // 0 on failure.
  static std::int32_t InsertWithNewKey(const TKorBaseEntityInfo& AEntity, const std::string& ATable,
                                       const std::string& AKeyField, const std::string& AMembers);
  static bool UpdateByKey(const TKorBaseEntityInfo& AEntity, const std::string& ATable, const std::string& AKeyField,
                          std::int32_t AKey, const std::string& AMembers);
  static bool DeleteByKey(const std::string& ATable, const std::string& AKeyField, std::int32_t AKey);
  // Updates one text column of a keyed row.
  static bool UpdateColumn(const std::string& ATable, const std::string& AColumn, const std::string& AText,
                           const std::string& AKeyField, std::int32_t AKey);
};
