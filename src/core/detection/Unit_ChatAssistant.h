#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/detection/Unit_ForegroundWindowParams.h"
#include "core/detection/Unit_MessageSendKey.h"
#include "core/detection/zClipboardData.h"
#include "core/platform/zGeometry.h"
#include "core/settings/Unit_UserChatWindow.h"

class TSettingPart_Software;

// anOther: a chat window the agent added.
enum class TAssistantName : std::int32_t { anQQ, anQQCRM, anAliIM, anAliWorkBench, anWeChat, anOther };

// What a messenger's chat window looks like. All given conditions must hold;
// class names, program names and list items ignore ASCII case, style words
// must be equal.
struct TChatWindowRule {
  // "*" stands for any run of characters ("Qt5*QWindowIcon").
  std::string ClassName;
  // A direct child (class, text) that must exist (true) or must not (false).
  std::string ChildClassName;
  std::string ChildCaption;
  std::optional<bool> ChildMustExist;
  std::string ExcludedCaptions;  // comma-separated, whole caption
  std::string ExcludedEndings;   // comma-separated, caption ending
  // The caption must be one of these / end with one of these (comma-separated).
  std::string Captions;
  std::string CaptionEndings;
  // One caption text, not a list: a browser tab's title may hold commas.
  TCaptionMatch CaptionMatch = TCaptionMatch::cmAny;
  std::string CaptionText;
  // Program file of the window's process ("Weixin.exe"): many programs share
  // a toolkit's class name.
  std::string ProcessName;
  std::optional<std::uint32_t> Style;
  std::optional<std::uint32_t> StyleEx;
  // Smallest chat window of the row, beyond the list's own floor.
  std::int32_t MinWidth = 0;
  std::int32_t MinHeight = 0;
  // A window with an owner (a transient pop-up, a dialog) is not a chat.
  bool ExcludeOwned = false;
  // WS_VISIBLE in the snapshot's style word.
  bool MustBeVisible = false;
  // Windows kept off the screen by the compositor, and tool windows (tool
  // tips, menus, floating bars), are not chats.
  bool ExcludeCloaked = false;
  bool ExcludeToolWindow = false;
  // What mkDefault presses in this row's windows.
  TMessageKey DefaultKey = TMessageKey::mkAltS;

  bool Accepts(const TForegroundWindowParams& AParams) const;
};

// One supported messenger: recognises its chat windows, knows its settings
// and where the panel docks beside them.
class TChatAssistant {
 public:
  virtual ~TChatAssistant() = default;

  // Runs after the chat window came to the front, before anything is pasted.
  virtual void FocusInputBox() {}
  // True when one of the adapter's rows accepts the snapshot.
  virtual bool CheckIsChatWindow(const TForegroundWindowParams& AParams) const;
  // The adapter's recognition rows, one per client (Windows, Linux).
  virtual std::vector<const TChatWindowRule*> Rows() const { return {}; }

  virtual TAssistantName AssistantName() const { return TAssistantName::anQQ; }
  // The adapter's class name as shown on the main window's label.
  virtual std::string ClassName() const { return "TChatAssistant"; }

  // Without settings in force (no system record) no adapter is switched on
  // and no send key is pressed.
  virtual bool IsUsed() const;
  virtual TMessageKey GetMessageKey_ForSendText() const;
  virtual TMessageKey GetMessageKey_ForSendFile() const;
  // False where a pasted file list uploads nothing (a browser's page).
  virtual bool CanSendFiles() const { return true; }
  // The key pressed for AKey: mkDefault becomes the default key of the row
  // that takes the docked chat window (ChatWindowParams).
  TMessageKey ResolveDefaultKey(TMessageKey AKey) const;
  // Where the panel goes beside the chat window in ChatWindowParams.
  TRect GetRightSideRect() const;

  // Pastes the text (kept as it is), then the picture, into the chat window
  // of ChatWindowParams. False when there is nothing to paste or the
  // clipboard refused the text.
  bool PasteTextAndImage(const std::string& AText, const std::string& AImageFilePath);
  // Pastes, then presses the messenger's send key.
  bool SendTextAndImage(const std::string& AText, const std::string& AImageFilePath);
  // Pastes the file as a file list, then presses the file send key. False
  // when the clipboard refused the file list (nothing is pasted then) or the
  // chat window takes no files.
  bool SendFile(const std::string& AFilePath);

  // Brings the chat window's root to the front. Also as a send button goes
  // down: the window manager has done it by the time the button comes up.
  void ActivateChatWindow();

 protected:
  // The first steps of every paste: chat window in front, input box
  // focused, the agent's clipboard kept.
  TClipboardData PrepareToPaste();

  // The adapter's section of the settings in force, read anew on every
  // call; nullptr when none are.
  const TSettingPart_Software* SettingPart() const;
};

// A messenger recognised by its rule rows (one per client: Windows, Linux);
// each messenger keeps its own class and gives the rows, its name and its
// class name.
class TChatAssistant_ByRule : public TChatAssistant {
 public:
  TChatAssistant_ByRule(std::vector<const TChatWindowRule*> ARows, TAssistantName AName, const char* AClassName)
      : FRows(std::move(ARows)), FName(AName), FClassName(AClassName) {}

  std::vector<const TChatWindowRule*> Rows() const override { return FRows; }
  TAssistantName AssistantName() const override { return FName; }
  std::string ClassName() const override { return FClassName; }

 private:
  std::vector<const TChatWindowRule*> FRows;  // rows of static storage
  TAssistantName FName;
  const char* FClassName;
};

// A chat window the agent added: one adapter class for all of them, each
// object holding its row. The panel docks as beside any messenger but QQ.
class TChatAssistant_UserRow : public TChatAssistant_ByRule {
 public:
  explicit TChatAssistant_UserRow(const TUserChatWindow& ARow)
      : TChatAssistant_ByRule({&FRule}, TAssistantName::anOther, "TChatAssistant_UserRow") {
    SetRow(ARow);
  }
  TChatAssistant_UserRow(const TChatAssistant_UserRow&) = delete;
  TChatAssistant_UserRow& operator=(const TChatAssistant_UserRow&) = delete;

  void SetRow(const TUserChatWindow& ARow);
  const TUserChatWindow& Row() const { return FRow; }
  // The recognition row of a user row.
  static TChatWindowRule RuleOf(const TUserChatWindow& ARow);

  std::string ClassName() const override { return "TChatAssistant_UserRow（" + FRow.Name + "）"; }
  bool IsUsed() const override { return FRow.IsUsed; }
  TMessageKey GetMessageKey_ForSendText() const override;
  TMessageKey GetMessageKey_ForSendFile() const override { return GetMessageKey_ForSendText(); }
  bool CanSendFiles() const override { return FRow.CanSendFiles; }

 private:
  TUserChatWindow FRow;
  TChatWindowRule FRule;
};

class TSettingPart_ChatWindows;

// The five messengers' adapters in their order of trial, then one for each
// chat window the agent added.
class TChatAssistantList {
 public:
  void InitAssistantList();
  // The first switched-on adapter that recognises the snapshot, or nullptr.
  // The agent's rows are taken anew from the settings in force when they
  // changed.
  TChatAssistant* GetMatchedAssistant(const TForegroundWindowParams& AForegroundWindowParams) const;

  const std::vector<std::unique_ptr<TChatAssistant>>& Items() const { return FItems; }
  // The agent's rows now in force, after the built-in adapters.
  const std::vector<std::unique_ptr<TChatAssistant_UserRow>>& UserItems() const;

  // Docks beside AWindow as ARow would, before the row is saved: the trial
  // adapter lives as long as the list, so the panel may stay docked with it.
  TChatAssistant* TrialAssistant(const TUserChatWindow& ARow);

 private:
  void SyncUserItems() const;

  std::vector<std::unique_ptr<TChatAssistant>> FItems;
  mutable std::vector<std::unique_ptr<TChatAssistant_UserRow>> FUserItems;
  mutable const TSettingPart_ChatWindows* FSyncedPart = nullptr;
  mutable std::uint64_t FSyncedRevision = 0;
  // Adapters of removed rows the panel was docked with.
  mutable std::vector<std::unique_ptr<TChatAssistant_UserRow>> FRetired;
  std::unique_ptr<TChatAssistant_UserRow> FTrial;
};
