/*
 * Keeps the agent's chat windows as numbered keys of one section; reading goes through SetEntries,
 * so it raises the revision too.
 */
#include "core/settings/Unit_SettingPart_ChatWindows.h"

#include "core/util/xStr.h"

void TSettingPart_ChatWindows::SetEntries(std::vector<TStoredChatWindow> AEntries) {
  FEntries = std::move(AEntries);
  ++FRevision;
}

void TSettingPart_ChatWindows::ExchangeWithIni(TMemIniDoc& AIni, TIniOperation AOp) {
  if (AOp == TIniOperation::ioRead) {
    std::vector<TStoredChatWindow> Read;
    for (const auto& [Key, Value] : AIni.ReadSection(SectionName)) {
      if (!TxStr::StartsText(KeyPrefix, Key)) continue;
      std::optional<TUserChatWindow> Row = UserChatWindowFromText(Value);
      // A value that does not parse keeps its text, which the next write puts back as it was.
      Read.push_back({Row, Row ? std::string() : Value});
    }
    SetEntries(std::move(Read));
    return;
  }
  // Numbers start afresh at 1: entries read from Window2 and Window5 are written as Window1 and
  // Window2.
  int Number = 0;
  for (const TStoredChatWindow& Entry : FEntries)
    AIni.WriteString(SectionName, KeyPrefix + std::to_string(++Number),
                     Entry.Row ? UserChatWindowToText(*Entry.Row) : Entry.StoredText);
}
