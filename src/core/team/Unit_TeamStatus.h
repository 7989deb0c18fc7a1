#pragma once
#include <string>

// The line under the panel that says where the team boards come from, and
// the lead's questions when a team row changed under a save.
struct TTeamClock {
  int Hour = 0, Minute = 0, Second = 0;
};
// In step with the server since AAt.
std::string TeamSyncedText(const TTeamClock& AAt);
// Offline: the copy made at AAt shows (none: there is no copy yet).
std::string TeamOfflineText(const TTeamClock* ACopyAt);
// A lead's save met a row someone changed meanwhile: both texts, and
// whether to overwrite the server's.
std::string TeamChangedMeanwhileText(const std::string& AOnServer, const std::string& AMine);
// A lead's delete met such a row.
std::string TeamDeleteChangedMeanwhileText(const std::string& AOnServer);
