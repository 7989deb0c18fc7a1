#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/db/zAnyParam.h"

class TKorBaseEntityInfo;

// Where writes to the team's rows go: a lead's connection to the team
// server, installed by whoever follows the server. Without one, or while it
// says why not, the team's rows are read only.
class TTeamStore {
 public:
  using TFields = std::vector<std::pair<std::string, TAnyVariant>>;
  virtual ~TTeamStore() = default;

  // "" when writes may go now, otherwise why not in the team's words.
  virtual std::string WhyNot() const = 0;
  // Each waits for the server (the GUI keeps serving meanwhile). 0 or
  // false when nothing was written; TakeProblem() then says why.
  virtual std::int32_t Insert(const std::string& ATable, const TFields& AFields) = 0;
  virtual bool Update(const std::string& ATable, std::int32_t AKey, const TFields& AFields) = 0;
  virtual bool Delete(const std::string& ATable, std::int32_t AKey) = 0;

  // Why the last write was not made, once: "" when the lead chose so
  // (nothing to tell), nothing when no team write failed.
  std::optional<std::string> TakeProblem() { return std::exchange(FProblem, std::nullopt); }

 protected:
  std::optional<std::string> FProblem;
};

TTeamStore* ActiveTeamStore();
void SetActiveTeamStore(TTeamStore* AStore);

// Whether a row with this key may be written now: always for the agent's
// own, for a team row only through a store that says so.
bool MayWriteRow(std::int32_t AKey);

// Writes of an entity that is a team row, through the active store; the
// members but the key are the row's columns. False without a store.
bool TeamInsert(const TKorBaseEntityInfo& AEntity, const char* ATable, const char* AKeyName, std::int32_t& AKey);
bool TeamUpdate(const TKorBaseEntityInfo& AEntity, const char* ATable, const char* AKeyName, std::int32_t AKey);
bool TeamDelete(const char* ATable, std::int32_t AKey);
