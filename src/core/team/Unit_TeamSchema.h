#pragma once
#include <string>
#include <vector>

#include "core/data/Unit_TeamKeys.h"

class TFbConnection;

// The team database on a server: our schema without its sample rows, plus
// what lets agents follow the changes (a stamp on every row, tombstones for
// deleted ones, one event at every commit that changed something), keys
// from a sequence, and the rights (everyone reads; leads, with their role,
// write boards, folders and replies).
namespace TTeamSchema {
inline constexpr const char* EditorRole = "TEAM_EDITOR";
inline constexpr const char* ChangeEvent = "QUILLET_TEAM_CHANGED";
inline constexpr const char* TombstoneTable = "T_TOMBSTONE";
inline constexpr const char* KeySequence = "SEQ_TEAM_KEY";
inline constexpr int FirstKey = TTeamKeys::First;
inline bool IsTeamKey(long long AKey) { return TTeamKeys::IsTeam(AKey); }

struct TTable {
  const char* Name;
  const char* Key;
  bool LeadsWrite;  // the system row is the admin's
};
inline constexpr TTable Tables[] = {{"T_BOARD", "BOARDID", true},
                                    {"T_FOLDER", "FOLDERID", true},
                                    {"T_KNOWLEDGE", "KNOWLEDGEID", true},
                                    {"T_SYS", "SYSID", false}};

// The statements that make our schema (without sample rows) the team's.
std::vector<std::string> TeamObjectStatements();
// Builds everything on a new, empty database its owner is connected to.
// Throws TFbError.
void Create(TFbConnection& AConnection);
// The structure upgrade an agent's own file gets, on the team database.
void Upgrade(TFbConnection& AConnection);
// The agent's local copy of the team rows: our schema without sample rows
// and the mark of the last catch-up. Throws TFbError.
void CreateCopy(TFbConnection& AConnection);
inline constexpr const char* CopyMarkTable = "T_TEAMMARK";
}  // namespace TTeamSchema
