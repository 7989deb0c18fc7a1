#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "detection/Unit_ForegroundWindowParams.h"
#include "detection/Unit_MessageSendKey.h"
#include "detection/zClipboardData.h"
#include "platform/zGeometry.h"

class TSettingPart_Software;

enum class TAssistantName : std::int32_t { anQQ, anQQCRM, anAliIM, anAliWorkBench, anWeChat };

// What a messenger's chat window looks like. All given conditions must hold;
// class names and list items ignore ASCII case, style words must be equal.
struct TChatWindowRule {
  std::string ClassName;
  // A direct child (class, text) that must exist (true) or must not (false).
  std::string ChildClassName;
  std::string ChildCaption;
  std::optional<bool> ChildMustExist;
  std::string ExcludedCaptions;  // comma-separated, whole caption
  std::string ExcludedEndings;   // comma-separated, caption ending
  std::optional<std::uint32_t> Style;
  std::optional<std::uint32_t> StyleEx;

  bool Accepts(const TForegroundWindowParams& AParams) const;
};

// One supported messenger: recognises its chat windows, knows its settings
// and where the panel docks beside them.
class TChatAssistant {
 public:
  virtual ~TChatAssistant() = default;

  // Runs after the chat window came to the front, before anything is pasted.
  virtual void FocusInputBox() {}
  virtual bool CheckIsChatWindow(const TForegroundWindowParams& /*AParams*/) const { return false; }

  virtual TAssistantName AssistantName() const { return TAssistantName::anQQ; }
  // The adapter's class name as shown on the main window's label.
  virtual std::string ClassName() const { return "TChatAssistant"; }

  // Without settings in force (no system record) no adapter is switched on
  // and no send key is pressed.
  bool IsUsed() const;
  TMessageKey GetMessageKey_ForSendText() const;
  TMessageKey GetMessageKey_ForSendFile() const;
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

// A messenger recognised by its rule row; each messenger keeps its own
// class and gives the row, its name and its class name.
class TChatAssistant_ByRule : public TChatAssistant {
 public:
  TChatAssistant_ByRule(const TChatWindowRule& ARule, TAssistantName AName, const char* AClassName)
      : FRule(ARule), FName(AName), FClassName(AClassName) {}

  bool CheckIsChatWindow(const TForegroundWindowParams& AParams) const override { return FRule.Accepts(AParams); }
  TAssistantName AssistantName() const override { return FName; }
  std::string ClassName() const override { return FClassName; }

 private:
  const TChatWindowRule& FRule;  // a row of static storage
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
