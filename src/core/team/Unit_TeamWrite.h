#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/db/zAnyParam.h"
#include "core/team/Unit_TeamServer.h"
#include "core/team/Unit_TeamSync.h"

class TFbConnection;

// How a lead's write to the team server ended.
enum class TTeamWriteResult {
  twDone,
  // Someone saved the row (or removed it) since the lead read it.
  twChangedMeanwhile,
  // The login may not write team rows (an agent, or a lead without role).
  twNotEditor,
  // Anything else: Problem says what.
  twFailed,
};
struct TTeamWriteOutcome {
  TTeamWriteResult Result = TTeamWriteResult::twFailed;
  std::string Problem;
  std::int32_t Key = 0;  // the new row's key
};

// A lead's writes, each in a transaction of its own, each checked against
// the stamp the lead saw: "UPDATE … WHERE key = :k AND CHANGETX = :seen",
// 0 rows being a change made meanwhile. An update conflict with a
// transaction still running is tried once more, then told the same way.
// Blocks on the server: never call it on the GUI thread.
class TTeamWriter {
 public:
  using TFields = std::vector<std::pair<std::string, TAnyVariant>>;

  TTeamWriter(TFbConnection& AServer, TTeamLogin ALogin);

  // A new row with a key from the team's sequence.
  TTeamWriteOutcome Insert(const std::string& ATable, const TFields& AFields);
  TTeamWriteOutcome Update(const std::string& ATable, std::int32_t AKey, double ASeenStamp, const TFields& AFields);
  TTeamWriteOutcome Delete(const std::string& ATable, std::int32_t AKey, double ASeenStamp);
  // The row as the server has it now (after twChangedMeanwhile: to show
  // both texts); empty when it is gone.
  std::optional<TTeamRow> Current(const std::string& ATable, std::int32_t AKey);

 private:
  template <class F>
  TTeamWriteOutcome Attempt(F AWork);

  TFbConnection& FServer;
  TTeamLogin FLogin;
};
