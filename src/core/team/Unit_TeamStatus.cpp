#include "core/team/Unit_TeamStatus.h"

#include <cstdio>

namespace {
std::string Two(int AValue) {
  char Text[8];
  std::snprintf(Text, sizeof Text, "%02d", AValue);
  return Text;
}
}  // namespace

std::string TeamSyncedText(const TTeamClock& AAt) {
  return "团队回复已同步 " + Two(AAt.Hour) + ":" + Two(AAt.Minute) + ":" + Two(AAt.Second);
}

std::string TeamOfflineText(const TTeamClock* ACopyAt) {
  if (ACopyAt == nullptr) return "团队服务器连接不上，还没有团队回复的副本";
  return "团队服务器连接不上，使用 " + Two(ACopyAt->Hour) + ":" + Two(ACopyAt->Minute) + " 的副本";
}
