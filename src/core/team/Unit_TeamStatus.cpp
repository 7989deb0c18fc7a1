/*
 * Builds the team's status lines and conflict questions as plain strings from the values passed
 * in, keeping no state.
 */
#include "core/team/Unit_TeamStatus.h"

#include <cstdio>

namespace {
// Pads to two digits, so 7 becomes "07"; snprintf cuts longer text to fit the buffer.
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
  // A null pointer means no copy exists yet, so there is no time to show.
  if (ACopyAt == nullptr) return "团队服务器连接不上，还没有团队回复的副本";
  return "团队服务器连接不上，使用 " + Two(ACopyAt->Hour) + ":" + Two(ACopyAt->Minute) + " 的副本";
}

// Put together piece by piece: a reply may itself hold "%s".
std::string TeamChangedMeanwhileText(const std::string& AOnServer, const std::string& AMine) {
  return "这条团队回复刚刚被别人修改了。#13#10#13#10服务器上的：" + AOnServer + "#13#10你的：" + AMine +
         "#13#10#13#10用你的修改覆盖服务器上的吗？选“否”则保留服务器上的。";
}

std::string TeamDeleteChangedMeanwhileText(const std::string& AOnServer) {
  return "这条团队回复刚刚被别人修改了：#13#10#13#10" + AOnServer + "#13#10#13#10仍然删除吗？";
}
