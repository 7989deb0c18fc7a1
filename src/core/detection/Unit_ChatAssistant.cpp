/*
 * Recognises chat windows and pastes or sends text, pictures and files into them through the
 * clipboard and simulated keys. The list compares a snapshot of the foreground window with the
 * rules of each assistant in use, built-in ones before the agent's own rows, and the first match
 * wins. Sending works on the assistant's stored ChatWindowParams: the chat is activated, the
 * clipboard backed up, the content pasted, and the backup restored once the messenger has had time
 * to read. Adapters for the agent's rows are brought up to date with the settings whenever they
 * are asked for.
 */
#include "core/detection/Unit_ChatAssistant.h"

#include "core/detection/Unit_ChatAssistant_AliIM.h"
#include "core/detection/Unit_ChatAssistant_AliWorkBench.h"
#include "core/detection/Unit_ChatAssistant_QQ.h"
#include "core/detection/Unit_ChatAssistant_QQCRM.h"
#include "core/detection/Unit_ChatAssistant_WeChat.h"
#include "core/detection/Unit_DetectionGlobals.h"
#include "core/detection/zClipboardData.h"
#include "core/platform/zClipboard.h"
#include "core/platform/zPlatform.h"
#include "core/platform/zSystemServices.h"
#include "core/platform/zUserDialogs.h"
#include "core/platform/zWindowSystem.h"
#include "core/settings/Unit_SettingField.h"
#include "core/util/xFile.h"
#include "core/util/xStr.h"
#include "core/util/xWin.h"
#include "core/util/xWnd.h"

namespace {
// Chat windows smaller than this in either direction are never docked.
constexpr std::int32_t MinChatWindowSize = 350;
// The panel keeps its own width; only left, top and height are taken.
constexpr std::int32_t PanelRightEdge = 9999;
// Time the messenger gets to take the clipboard's content.
constexpr int PasteSettleMs = 100;

// A class name against a pattern where "*" stands for any run of
// characters; ASCII case ignored.
bool MatchesClassPattern(std::string_view AText, std::string_view APattern) {
  // Greedy match that remembers only the last star and where its run began. "ab1b" against "a*b":
  // the first "b" fits, but "1" is left over, so the star grows until the final "b" ends both.
  // Without a star the whole text must fit.
  std::size_t T = 0;
  std::size_t P = 0;
  std::size_t StarP = std::string_view::npos;
  std::size_t StarT = 0;
  auto Same = [](char A, char B) { return TxStr::SameText(std::string_view(&A, 1), std::string_view(&B, 1)); };
  while (T < AText.size()) {
    if (P < APattern.size() && APattern[P] == '*') {
      StarP = P++;
      StarT = T;
    } else if (P < APattern.size() && Same(AText[T], APattern[P])) {
      ++T;
      ++P;
    } else if (StarP != std::string_view::npos) {
      // Let the last star take one more character.
      P = StarP + 1;
      T = ++StarT;
    } else {
      return false;
    }
  }
  while (P < APattern.size() && APattern[P] == '*') ++P;
  return P == APattern.size();
}

// ASCII case is ignored. An empty AText passes for cmContains and cmEndsWith, but under cmExact it
// accepts only an empty caption.
bool MatchesCaption(const std::string& ACaption, TCaptionMatch AMatch, const std::string& AText) {
  if (AMatch == TCaptionMatch::cmAny) return true;
  const std::string Caption = TxStr::LowerCaseAscii(ACaption);
  const std::string Text = TxStr::LowerCaseAscii(AText);
  switch (AMatch) {
    case TCaptionMatch::cmExact: return Caption == Text;
    case TCaptionMatch::cmContains: return Caption.find(Text) != std::string::npos;
    case TCaptionMatch::cmEndsWith:
      // The length is tested first because the subtraction is unsigned: caption "ab" with text
      // "abc" would wrap to a huge position and compare would throw.
      return Caption.size() >= Text.size() && Caption.compare(Caption.size() - Text.size(), Text.size(), Text) == 0;
    case TCaptionMatch::cmAny: break;
  }
  return true;
}

void ReportClipboardBusy() {
  TPlatform::Dialogs().MessageBox(0, "剪贴板正被其它程序占用，没有发送。请稍后再试。", "", MsgBoxFlag::IconWarning);
}
}  // namespace

// Every condition must hold. An empty Captions, CaptionEndings or ProcessName and an unset Style,
// StyleEx or ChildMustExist set no condition.
bool TChatWindowRule::Accepts(const TForegroundWindowParams& AParams) const {
  // The snapshot first; questions to the window system only for a window
  // that passed it.
  if (!MatchesClassPattern(AParams.CurrentClassName, ClassName)) return false;
  if (TxStr::IsMatchOne_All(AParams.CurrentCaption, ExcludedCaptions)) return false;
  if (TxStr::IsMatchOne_Right(AParams.CurrentCaption, ExcludedEndings)) return false;
  if (!Captions.empty() && !TxStr::IsMatchOne_All(AParams.CurrentCaption, Captions)) return false;
  if (!CaptionEndings.empty() && !TxStr::IsMatchOne_Right(AParams.CurrentCaption, CaptionEndings)) return false;
  if (!MatchesCaption(AParams.CurrentCaption, CaptionMatch, CaptionText)) return false;
  // Compares the complete style value, not single bits, so one differing flag rejects the window.
  if (Style && AParams.CurrentStyle != *Style) return false;
  if (StyleEx && AParams.CurrentStyleEx != *StyleEx) return false;
  if (AParams.Width() < MinWidth || AParams.Height() < MinHeight) return false;
  if (ExcludeOwned && AParams.ParentWnd != 0) return false;
  if (MustBeVisible && (AParams.CurrentStyle & WindowStyle::Visible) == 0) return false;
  if (ExcludeToolWindow && (AParams.CurrentStyleEx & WindowStyle::ToolWindowEx) != 0) return false;
  // Three states: unset asks nothing, true demands such a child window, false refuses a window
  // that has one.
  if (ChildMustExist && TxWnd::IsExistChildWindow(AParams.CurrentWnd, ChildClassName, ChildCaption) != *ChildMustExist)
    return false;
  if (!ProcessName.empty() && !TxStr::SameText(TxWnd::GetWindowProcessFileName(AParams.CurrentWnd), ProcessName))
    return false;
  if (ExcludeCloaked && TxWnd::IsWindowCloaked(AParams.CurrentWnd)) return false;
  return true;
}

bool TChatAssistant::CheckIsChatWindow(const TForegroundWindowParams& AParams) const {
  for (const TChatWindowRule* Row : Rows())
    if (Row->Accepts(AParams)) return true;
  return false;
}

// Only mkDefault is looked up; another key, mkNone included, passes unchanged. The first row that
// accepts the stored chat window supplies the key, so the order of Rows() matters when several
// fit. With no fitting row the result stays mkDefault.
TMessageKey TChatAssistant::ResolveDefaultKey(TMessageKey AKey) const {
  if (AKey != TMessageKey::mkDefault) return AKey;
  for (const TChatWindowRule* Row : Rows())
    if (Row->Accepts(ChatWindowParams)) return Row->DefaultKey;
  return TMessageKey::mkDefault;
}

// Gives nullptr without active settings and for anOther, so callers must check; IsUsed then says
// false and the text key is mkNone.
const TSettingPart_Software* TChatAssistant::SettingPart() const {
  const TSettingField* Setting = FindActiveSetting();
  if (Setting == nullptr) return nullptr;
  switch (AssistantName()) {
    case TAssistantName::anQQCRM: return Setting->QQCRM;
    case TAssistantName::anAliIM: return Setting->AliIM;
    case TAssistantName::anAliWorkBench: return Setting->AliWorkBench;
    case TAssistantName::anWeChat: return Setting->WeChat;
    case TAssistantName::anOther: return nullptr;
    // Leaves the switch for the return below it.
    case TAssistantName::anQQ: break;
  }
  return Setting->QQ;
}

bool TChatAssistant::IsUsed() const {
  const TSettingPart_Software* Part = SettingPart();
  return Part != nullptr && Part->IsUsed;
}

TMessageKey TChatAssistant::GetMessageKey_ForSendText() const {
  const TSettingPart_Software* Part = SettingPart();
  return Part != nullptr ? Part->MessageKeyT() : TMessageKey::mkNone;
}

TMessageKey TChatAssistant::GetMessageKey_ForSendFile() const {
  // Only WeChat sends a pasted file by key; the others leave it in the input box.
  if (AssistantName() == TAssistantName::anWeChat) return GetMessageKey_ForSendText();
  return TMessageKey::mkNone;
}

// For a chat window from 100,50 to 900,650 the QQ panel starts at 901 and runs from 58 to 642;
// beside the others it starts at 908 and runs from 56 to 644.
TRect TChatAssistant::GetRightSideRect() const {
  const TRect& Chat = ChatWindowParams.CurrentRect;
  if (AssistantName() == TAssistantName::anQQ) return {Chat.Right + 1, Chat.Top + 8, PanelRightEdge, Chat.Bottom - 8};
  return {Chat.Right + 8, Chat.Top + 6, PanelRightEdge, Chat.Bottom - 6};
}

// The stored window may be a child, so its root is compared and brought forward, and only when it
// is not in front already.
void TChatAssistant::ActivateChatWindow() {
  TWindowSystem& Ws = TPlatform::Windows();
  const TWnd Root = TxWnd::GetRootWindow(ChatWindowParams.CurrentWnd);
  if (Root != Ws.GetForegroundWindow()) Ws.SetForegroundWindow(Root);
}

// The chat must be in front and its input box focused, or Ctrl+V would go to another window. The
// backup is taken before the caller writes anything; the caller has to restore it on each way out.
TClipboardData TChatAssistant::PrepareToPaste() {
  ActivateChatWindow();
  FocusInputBox();
  TClipboardData Backup;
  Backup.BackupToData(TPlatform::Clipboard());
  return Backup;
}

bool TChatAssistant::PasteTextAndImage(const std::string& AText, const std::string& AImageFilePath) {
  // Text of blanks only counts as none; otherwise AText is pasted untrimmed.
  const bool HasText = !TxStr::Trim(AText).empty();
  const bool HasImage = TxFile::FileExists(AImageFilePath);
  // Leaves before the focus or the clipboard is touched.
  if (!HasText && !HasImage) return false;

  TClipboard& Clipboard = TPlatform::Clipboard();
  TSystemServices& System = TPlatform::System();
  TClipboardData Backup = PrepareToPaste();
  if (HasText) {
    // Without the text on the clipboard, Ctrl+V would paste the agent's own
    // clipboard into the customer's chat.
    if (!Backup.WriteOwn(Clipboard, [&] { return Clipboard.WriteText(AText, true); })) {
      Backup.RestoreToClipboard(Clipboard);
      ReportClipboardBusy();
      return false;
    }
    TxWin::SendKey_Ctrl_V();
    // The key press only asks for the paste and the messenger reads the clipboard later. Writing
    // the picture or restoring the backup at once could replace the text before it is read.
    System.Sleep(PasteSettleMs);
  }
  if (HasImage && Backup.WriteOwn(Clipboard, [&] { return Clipboard.WritePicture(AImageFilePath, true); })) {
    TxWin::SendKey_Ctrl_V();
    System.Sleep(PasteSettleMs);
  }
  Backup.RestoreToClipboard(Clipboard);
  return true;
}

bool TChatAssistant::SendTextAndImage(const std::string& AText, const std::string& AImageFilePath) {
  // Nothing was pasted, so the send key must not be pressed: it could send a draft already in the
  // input box.
  if (!PasteTextAndImage(AText, AImageFilePath)) return false;
  // The configured key may be mkDefault, which is replaced by the key of the rule that fits this
  // window.
  SendMessageKey(ResolveDefaultKey(GetMessageKey_ForSendText()));
  TSystemServices& System = TPlatform::System();
  System.ProcessMessages();
  System.Sleep(PasteSettleMs);
  return true;
}

bool TChatAssistant::SendFile(const std::string& AFilePath) {
  // Tested before PrepareToPaste, so a refusal changes neither focus nor clipboard.
  if (!CanSendFiles()) return false;
  TClipboard& Clipboard = TPlatform::Clipboard();
  TSystemServices& System = TPlatform::System();
  TClipboardData Backup = PrepareToPaste();
  if (!Backup.WriteOwn(Clipboard, [&] { return TxWin::CopyFileToClipboard(TxStr::Trim(AFilePath)); })) {
    Backup.RestoreToClipboard(Clipboard);
    ReportClipboardBusy();
    return false;
  }
  TxWin::SendKey_Ctrl_V();
  System.ProcessMessages();
  System.Sleep(PasteSettleMs);
  // Pressed after the pause, when the messenger has had time to take the file, and before the
  // agent's clipboard comes back.
  SendMessageKey(ResolveDefaultKey(GetMessageKey_ForSendFile()));
  Backup.RestoreToClipboard(Clipboard);
  return true;
}

// Translates a row of the agent's settings into a rule; fields not set here keep the defaults of
// TChatWindowRule.
TChatWindowRule TChatAssistant_UserRow::RuleOf(const TUserChatWindow& ARow) {
  TChatWindowRule Rule;
  // A blank class name becomes "*", which fits any class, since an empty pattern would fit only an
  // empty name. A blank process name stays empty and so drops the process test.
  Rule.ClassName = TxStr::Trim(ARow.ClassName).empty() ? "*" : TxStr::Trim(ARow.ClassName);
  Rule.ProcessName = TxStr::Trim(ARow.ProcessName);
  Rule.CaptionMatch = ARow.CaptionMatch;
  Rule.CaptionText = ARow.CaptionText;
  Rule.MinWidth = ARow.MinWidth;
  Rule.MinHeight = ARow.MinHeight;
  Rule.ExcludeOwned = ARow.ExcludeOwned;
  Rule.MustBeVisible = ARow.MustBeVisible;
  Rule.DefaultKey = ARow.SendKey;
  return Rule;
}

// Replaces row and rule together; matching uses the rule while the key choice reads the row, so
// they must not drift apart.
void TChatAssistant_UserRow::SetRow(const TUserChatWindow& ARow) {
  FRow = ARow;
  FRule = RuleOf(ARow);
}

// With PressSendKey off the text is left unsent, whatever SendKey holds.
TMessageKey TChatAssistant_UserRow::GetMessageKey_ForSendText() const {
  return FRow.PressSendKey ? FRow.SendKey : TMessageKey::mkNone;
}

// The order is the priority, as GetMatchedAssistant returns the first match. Items are appended,
// so this is to be called once per list.
void TChatAssistantList::InitAssistantList() {
  FItems.push_back(std::make_unique<TChatAssistant_QQ>());
  FItems.push_back(std::make_unique<TChatAssistant_QQCRM>());
  FItems.push_back(std::make_unique<TChatAssistant_AliIM>());
  FItems.push_back(std::make_unique<TChatAssistant_AliWorkBench>());
  FItems.push_back(std::make_unique<TChatAssistant_WeChat>());
}

TChatAssistant* TChatAssistantList::GetMatchedAssistant(const TForegroundWindowParams& AForegroundWindowParams) const {
  // Asked of the window now, not taken from the snapshot.
  TWindowSystem& Ws = TPlatform::Windows();
  const TWnd Wnd = AForegroundWindowParams.CurrentWnd;
  if (Wnd == 0 || Ws.IsIconic(Wnd) || !Ws.IsWindowVisible(Wnd)) return nullptr;
  // Both sides must reach the minimum: 349 by 800 is refused, 350 by 350 passes.
  if (AForegroundWindowParams.Width() < MinChatWindowSize || AForegroundWindowParams.Height() < MinChatWindowSize)
    return nullptr;
  // IsUsed is asked first, which spares the window queries of assistants that are switched off.
  // The list keeps ownership of the result.
  for (const auto& Assistant : FItems)
    if (Assistant->IsUsed() && Assistant->CheckIsChatWindow(AForegroundWindowParams)) return Assistant.get();
  // The agent's rows only after every built-in one.
  for (const auto& Assistant : UserItems())
    if (Assistant->IsUsed() && Assistant->CheckIsChatWindow(AForegroundWindowParams)) return Assistant.get();
  return nullptr;
}

// Syncs on each access, so edited settings take effect at the next match without a notification.
// The vector may change at the next call.
const std::vector<std::unique_ptr<TChatAssistant_UserRow>>& TChatAssistantList::UserItems() const {
  SyncUserItems();
  return FUserItems;
}

void TChatAssistantList::SyncUserItems() const {
  const TSettingField* Setting = FindActiveSetting();
  const TSettingPart_ChatWindows* Part = Setting != nullptr ? Setting->ChatWindows : nullptr;
  // Nothing to do while both the settings part and its revision are the same. The part is compared
  // too, because another part may carry an equal revision.
  if (Part == FSyncedPart && (Part == nullptr || Part->Revision() == FSyncedRevision)) return;
  FSyncedPart = Part;
  FSyncedRevision = Part != nullptr ? Part->Revision() : 0;

  // Points into the settings' entries and is used only during this call; the adapters copy what
  // they take. Entries without a Row are passed over.
  std::vector<const TUserChatWindow*> Rows;
  if (Part != nullptr)
    for (const TStoredChatWindow& Entry : Part->Entries())
      if (Entry.Row) Rows.push_back(&*Entry.Row);
  // Adapters stay where they are and take the new rows: the docked one
  // must not vanish under CurrentChatAssistant.
  for (std::size_t I = 0; I < Rows.size(); ++I) {
    // Rows are assigned by position: with three adapters and two rows the first two take the rows
    // and the third is removed below.
    if (I < FUserItems.size())
      FUserItems[I]->SetRow(*Rows[I]);
    else
      FUserItems.push_back(std::make_unique<TChatAssistant_UserRow>(*Rows[I]));
  }
  while (FUserItems.size() > Rows.size()) {
    if (CurrentChatAssistant == FUserItems.back().get()) {
      // Kept until the next match replaces it; it recognises nothing now.
      TUserChatWindow Gone = FUserItems.back()->Row();
      // Switched off, so that matching could not choose it by its old row.
      Gone.IsUsed = false;
      FUserItems.back()->SetRow(Gone);
      // Moving the pointer keeps the object at its address, so CurrentChatAssistant stays valid;
      // the emptied slot is then popped.
      FRetired.push_back(std::move(FUserItems.back()));
    }
    FUserItems.pop_back();
  }
}

// Keeps one adapter for trying out a row, outside both item lists, so matching never returns it. A
// later call puts its row into the same object, which changes what an earlier returned pointer
// sees.
TChatAssistant* TChatAssistantList::TrialAssistant(const TUserChatWindow& ARow) {
  if (FTrial == nullptr)
    FTrial = std::make_unique<TChatAssistant_UserRow>(ARow);
  else
    FTrial->SetRow(ARow);
  return FTrial.get();
}
