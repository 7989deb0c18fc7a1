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

class TSettingPart_Software;

enum class TAssistantName : std::int32_t { anQQ, anQQCRM, anAliIM, anAliWorkBench, anWeChat };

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
  bool IsUsed() const;
  TMessageKey GetMessageKey_ForSendText() const;
  TMessageKey GetMessageKey_ForSendFile() const;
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
  // when the clipboard refused the file list (nothing is pasted then).
  bool SendFile(const std::string& AFilePath);

 protected:
  // Brings the chat window's root to the front.
  void ActivateChatWindow();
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

// The five adapters in their order of trial.
class TChatAssistantList {
 public:
  void InitAssistantList();
  // The first switched-on adapter that recognises the snapshot, or nullptr.
  TChatAssistant* GetMatchedAssistant(const TForegroundWindowParams& AForegroundWindowParams) const;

  const std::vector<std::unique_ptr<TChatAssistant>>& Items() const { return FItems; }

 private:
  std::vector<std::unique_ptr<TChatAssistant>> FItems;
};
