/*
 * Holds the rules behind the settings window, free of any controls. Display and Store carry the
 * general page's values from and to the settings, with send keys as list indexes and messengers as
 * array positions. TabsToShow decides which pages keep a tab, and BuildPageTree turns the visible
 * pages into a navigation tree.
 */
#include "core/ui/Unit_SettingsRules.h"

#include "core/detection/Unit_MessageSendKey.h"
#include "core/settings/Unit_SettingField.h"
#include "core/util/xStr.h"

std::vector<TGeneralSettings::TSendKeyItem> TGeneralSettings::SendKeyItems() {
  std::vector<TSendKeyItem> Items;
  for (TMessageKey Key : {TMessageKey::mkDefault, TMessageKey::mkEnter, TMessageKey::mkCtrlEnter})
    Items.push_back({MessageKeyDisplayText(Key), Key});
  return Items;
}

int TGeneralSettings::SendKeyIndex(std::int32_t AValue) {
  const auto Items = SendKeyItems();
  for (std::size_t I = 0; I < Items.size(); ++I)
    if (static_cast<std::int32_t>(Items[I].Value) == AValue) return static_cast<int>(I);
  return -1;
}

std::array<TSettingPart_Software*, TGeneralSettings::MessengerCount> TGeneralSettings::MessengerParts(
    TSettingField& ASetting) {
  // Display and SaveToMemory pair these parts with IsUsed and SendKeyIndex by position; a new
  // order here must be matched by the page's rows. The pointers belong to ASetting.
  return {ASetting.QQ, ASetting.QQCRM, ASetting.AliIM, ASetting.AliWorkBench, ASetting.WeChat};
}

TGeneralSettings::TValues TGeneralSettings::Display(TSettingField& ASetting, bool AIsAutoRunEntry) {
  TValues Values;
  Values.IsAutoStartup = AIsAutoRunEntry;
  const auto Parts = MessengerParts(ASetting);
  for (std::size_t I = 0; I < Parts.size(); ++I) {
    Values.IsUsed[I] = Parts[I]->IsUsed;
    Values.SendKeyIndex[I] = SendKeyIndex(Parts[I]->MessageKey);
  }
  return Values;
}

void TGeneralSettings::SaveToMemory(const TValues& AValues, TSettingField& ASetting) {
  ASetting.General->IsAutoStartup = AValues.IsAutoStartup;
  const auto Items = SendKeyItems();
  const auto Parts = MessengerParts(ASetting);
  for (std::size_t I = 0; I < Parts.size(); ++I) {
    Parts[I]->IsUsed = AValues.IsUsed[I];
    const int Index = AValues.SendKeyIndex[I];
    // An index of -1, or one past the list, becomes mkDefault, so Items is never read out of
    // range.
    Parts[I]->SetMessageKeyT(Index >= 0 && Index < static_cast<int>(Items.size())
                                 ? Items[static_cast<std::size_t>(Index)].Value
                                 : TMessageKey::mkDefault);
  }
}

bool TGeneralSettings::Store(const TValues& AValues, TSettingField& ASetting,
                             const std::function<void(bool)>& ASetAutoRun) {
  // Both copies must be taken before SaveToMemory overwrites the settings. The autostart flag is
  // kept on its own and put back after the blob text, so its old value holds whatever the text
  // sets.
  const std::string Before = ASetting.BlobText();
  const bool AutoStartupBefore = ASetting.General->IsAutoStartup;
  SaveToMemory(AValues, ASetting);
  if (!ASetting.SaveToDB()) {
    ASetting.SetBlobText(Before);
    ASetting.General->IsAutoStartup = AutoStartupBefore;
    return false;
  }
  // Reached only after a successful save; an empty function is allowed and skips the step.
  if (ASetAutoRun) ASetAutoRun(AValues.IsAutoStartup);
  return true;
}

std::vector<bool> TabsToShow(const std::vector<std::string>& ACaptions, const std::string& ATabsText) {
  std::vector<bool> Shown(ACaptions.size(), true);
  // Without this, an empty text would go through the matching below instead of showing all pages.
  if (ATabsText.empty()) return Shown;
  const auto Pieces = TxStr::SplitListText(ATabsText, ",");
  for (std::size_t I = 0; I < ACaptions.size(); ++I) {
    const std::string Caption = TxStr::LowerCaseAscii(ACaptions[I]);
    Shown[I] = false;
    // A piece may match anywhere in the caption: "key" keeps "Hotkeys".
    for (const std::string& Piece : Pieces)
      if (Caption.find(TxStr::LowerCaseAscii(Piece)) != std::string::npos) Shown[I] = true;
  }
  return Shown;
}

std::vector<TPageTreeNode> BuildPageTree(const std::vector<TPageInfo>& APages) {
  std::vector<TPageTreeNode> Roots;
  for (std::size_t I = 0; I < APages.size(); ++I) {
    const TPageInfo& Page = APages[I];
    if (!Page.TabVisible) continue;
    // The place in APages, hidden pages counted too, so that it still names the right page.
    const int Index = static_cast<int>(I);
    const std::size_t Slash = Page.Hint.find('\\');
    // Only the first backslash divides: "A\B\C" gives the folder "A" and the sub-folder "B\C".
    // Without one, npos makes substr take the whole hint as the folder.
    const std::string Folder = Page.Hint.substr(0, Slash);
    const std::string Sub = Slash == std::string::npos ? std::string() : Page.Hint.substr(Slash + 1);
    std::vector<TPageTreeNode>* Parent = &Roots;
    if (!Folder.empty()) {
      TPageTreeNode* FolderNode = nullptr;
      for (TPageTreeNode& Node : Roots)
        if (TxStr::SameText(Node.Text, Folder)) FolderNode = &Node;
      if (FolderNode == nullptr) {
        // A folder carries the index of the first visible page that needs it. The push may move
        // the nodes of Roots, so the pointer is taken afterwards.
        Roots.push_back({Folder, Index, {}});
        FolderNode = &Roots.back();
      }
      if (!Sub.empty()) {
        TPageTreeNode* SubNode = nullptr;
        // Sub-folders are matched by exact text, unlike the folders above, which go through
        // SameText.
        for (TPageTreeNode& Node : FolderNode->Children)
          if (Node.Text == Sub) SubNode = &Node;
        if (SubNode == nullptr) {
          FolderNode->Children.push_back({Sub, Index, {}});
          SubNode = &FolderNode->Children.back();
        }
        FolderNode = SubNode;
      }
      Parent = &FolderNode->Children;
    }
    // Pages with an empty folder name land at the root, as Parent still points there.
    Parent->push_back({Page.Caption, Index, {}});
  }
  return Roots;
}
