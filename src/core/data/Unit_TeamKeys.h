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
// What a lead is told while the team server cannot be reached.
inline constexpr const char* OfflineText = "团队服务器连接不上，现在不能修改团队回复。";
// A move between a team board and an own one.
inline constexpr const char* CopyOnlyText = "团队版块和自己的版块之间只能复制，不能移动。";
}  // namespace TTeamKeys
