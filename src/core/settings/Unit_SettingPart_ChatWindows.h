#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "core/settings/Unit_UserChatWindow.h"
#include "core/settings/zIniField.h"

// Section "ChatWindows": the chat windows the agent added, one key per
// entry ("Window1", "Window2", ...), written only when there are any, so
// that older settings texts and the messengers' sections stay as they were.
class TSettingPart_ChatWindows : public TIniPart {
 public:
  static constexpr const char* SectionName = "ChatWindows";
  static constexpr const char* KeyPrefix = "Window";

  const std::vector<TStoredChatWindow>& Entries() const { return FEntries; }
  void SetEntries(std::vector<TStoredChatWindow> AEntries);
  // Counts every change of the entries, so that readers can tell theirs
  // are stale without comparing them.
  std::uint64_t Revision() const { return FRevision; }

  void ExchangeWithIni(TMemIniDoc& AIni, TIniOperation AOp) override;

 private:
  std::vector<TStoredChatWindow> FEntries;
  std::uint64_t FRevision = 0;
};
