#pragma once
#include <cstdint>

// The team's boards, folders and replies live in the same lists as the
// agent's own, told apart by their keys: the team's count up from First,
// the agent's from 1.
namespace TTeamKeys {
inline constexpr std::int32_t First = 1000000000;
inline bool IsTeam(long long AKey) { return AKey >= First; }

// What an agent is told on trying to change a team row.
inline constexpr const char* ReadOnlyText = "团队回复只能由组长修改。";
}  // namespace TTeamKeys
