#pragma once
#include <string>

// The line under the panel that says where the team boards come from.
struct TTeamClock {
  int Hour = 0, Minute = 0, Second = 0;
};
// In step with the server since AAt.
std::string TeamSyncedText(const TTeamClock& AAt);
// Offline: the copy made at AAt shows (none: there is no copy yet).
std::string TeamOfflineText(const TTeamClock* ACopyAt);
