#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/settings/Unit_MessageKey.h"

class TSettingField;
class TSettingPart_Software;

enum class TReadOrWriteForAccessControl { rwDisplayToControl, rwSaveToMemory };

// What the settings window's "常规" page shows and edits.
class TGeneralSettings {
 public:
  static constexpr int MessengerCount = 5;

  struct TSendKeyItem {
    std::string Text;
    TMessageKey Value;
  };
  // The three send keys the lists offer, in order.
  static std::vector<TSendKeyItem> SendKeyItems();
  // The list index carrying AValue; -1 when no item does.
  static int SendKeyIndex(std::int32_t AValue);

  // QQ, QQ CRM, AliIM, Ali WorkBench, WeChat: the order of the page's rows.
  static std::array<TSettingPart_Software*, MessengerCount> MessengerParts(TSettingField& ASetting);

  struct TValues {
    bool IsAutoStartup = false;
    std::array<bool, MessengerCount> IsUsed{};
    // -1: no item carries the stored key, the list keeps its selection.
    std::array<int, MessengerCount> SendKeyIndex{};
    bool operator==(const TValues&) const = default;
  };

  // The stored settings; the autostart box shows the real autostart entry.
  static TValues Display(TSettingField& ASetting, bool AIsAutoRunEntry);
  // The page's values into the settings in memory (a list without a
  // selection stores mkDefault).
  static void SaveToMemory(const TValues& AValues, TSettingField& ASetting);

  // OK: the settings are stored first; only when that worked does the
  // autostart entry follow. A failed store puts the settings in memory back
  // and leaves the entry alone. True when stored.
  static bool Store(const TValues& AValues, TSettingField& ASetting, const std::function<void(bool)>& ASetAutoRun);
};

// Which pages keep their tab: all with an empty text, otherwise those whose
// caption contains one of the comma-separated pieces (ASCII case ignored).
std::vector<bool> TabsToShow(const std::vector<std::string>& ACaptions, const std::string& ATabsText);

// The navigation tree built from the pages of a page control: folders from
// the pages' hints ("folder\sub-folder"), one node per page under them.
struct TPageInfo {
  std::string Caption;
  std::string Hint;
  bool TabVisible = true;
};
struct TPageTreeNode {
  std::string Text;
  int PageIndex = -1;
  std::vector<TPageTreeNode> Children;
};
std::vector<TPageTreeNode> BuildPageTree(const std::vector<TPageInfo>& APages);
