/*
 * Runs user-defined chat window rows through their life: written to text and settings, matched
 * against windows, used for sending, proposed from a picked window, tried out and edited. Tests on
 * plain TEST work on values alone; those built on TDesktopFixture add windows to a simulated
 * desktop, snapshot them with Init_By and ask the assistant list which adapter takes them. Rows
 * reach that list through Setting.ChatWindows, so they are set before a window is matched. The
 * docking and sending tests also share the globals ChatWindowParams and CurrentChatAssistant,
 * which must describe the same window before anything is sent.
 */
#include <gtest/gtest.h>

#include "core/detection/Unit_ChatAssistant.h"
#include "core/detection/Unit_DetectionGlobals.h"
#include "core/settings/Unit_SettingField.h"
#include "core/ui/Unit_ChatWindowPick.h"
#include "core/ui/Unit_ChatWindowsPage.h"
#include "core/ui/Unit_KnowledgeCommands.h"
#include "core/ui/Unit_KnowledgeTree.h"
#include "support/DesktopFixture.h"
#include "support/ScriptedPanel.h"
#include "support/TempDir.h"

namespace {

using Actions = std::vector<std::string>;

// Includes the visible bit because rows require visibility by default; the hidden case further
// down clears just that bit.
constexpr std::uint32_t Shown = WindowStyle::Visible | 0x06CF0000u;
// Left, top, right, bottom: 1000 wide and 700 high, well above the 600 by 500 minimum used in the
// size test.
constexpr TRect Big{100, 50, 1100, 750};
// Full paths on purpose: rows hold a bare file name, so matching has to drop the folders first.
const char* const ChromeWin = "C:\\Program Files\\Google\\Chrome\\Application\\chrome.exe";
const char* const TelegramWin = "D:\\Telegram Desktop\\Telegram.exe";

// Program and class alone would take each ordinary window of the browser, so this row narrows them
// by caption. Several tests spell out its values in literals and must change along with it.
TUserChatWindow ConsoleRow() {
  return {.Name = "店铺客服台",
          .ProcessName = "chrome.exe",
          .ClassName = "Chrome_WidgetWin_1",
          .CaptionMatch = TCaptionMatch::cmContains,
          .CaptionText = "客服工作台",
          .SendKey = TMessageKey::mkEnter,
          .CanSendFiles = false};
}

// Leaves the other fields at their defaults. The star covers the digits in the toolkit's class
// name, so Qt5153QWindowIcon matches with 5153 in its place.
TUserChatWindow TelegramRow() {
  return {.Name = "Telegram", .ProcessName = "Telegram.exe", .ClassName = "Qt*QWindowIcon"};
}

// ---- the stored form ------------------------------------------------------

TEST(UserChatWindowText, EveryFieldSurvivesTheRoundTrip) {
  TUserChatWindow Odd = ConsoleRow();
  // Outer spaces, a percent sign and both separators: unescaped, ";off=" would be read as the
  // start of another field.
  Odd.Name = " 50% ;off= ";
  // Settings keep a row as one WindowN= line, so a raw line break would cut the entry in two. It
  // has to be escaped.
  Odd.CaptionText = "a;b=c\r\n%";
  Odd.CaptionMatch = TCaptionMatch::cmEndsWith;
  // From here on the values differ from the defaults, so a field dropped by the writer or the
  // reader shows up as an unequal row instead of passing unnoticed.
  Odd.MinWidth = 640;
  Odd.MinHeight = 480;
  Odd.IsUsed = false;
  Odd.ExcludeOwned = false;
  Odd.MustBeVisible = false;
  Odd.SendKey = TMessageKey::mkCtrlS;
  Odd.PressSendKey = false;
  for (const TUserChatWindow& Row : {ConsoleRow(), TelegramRow(), Odd}) {
    const std::string Text = UserChatWindowToText(Row);
    EXPECT_EQ(Text.find('\n'), std::string::npos);
    EXPECT_EQ(UserChatWindowFromText(Text), Row) << Text;
  }
  // A round trip would still pass if writer and reader renamed a field together, yet rows already
  // stored would stop loading. The literal therefore pins names, order and number forms, and shows
  // that Chinese text is stored unescaped.
  EXPECT_EQ(UserChatWindowToText(ConsoleRow()),
            "name=店铺客服台;on=1;program=chrome.exe;class=Chrome_WidgetWin_1;caption=contains;text=客服工作台;"
            "minwidth=0;minheight=0;notowned=1;visible=1;key=enter;presskey=1;files=0");
}

// A faulty text is refused as a whole; no half-filled row with defaults in place of the bad field
// comes back.
TEST(UserChatWindowText, WhatIsNoRowIsTold) {
  // After the first two, each text has a single fault and is otherwise acceptable, so a rejection
  // can be traced to the rule named beside it.
  const char* const Malformed[] = {
      "",
      "just words",
      "name=;program=a.exe",                   // no name
      "name=甲",                               // neither program nor class
      "name=甲;class=*",                       // every window
      "name=甲;program=a.exe;caption=starts",  // unknown caption kind
      "name=甲;program=a.exe;caption=exact",   // a caption kind without its text
      "name=甲;program=a.exe;key=F5",          // unknown send key
      "name=甲;program=a.exe;minwidth=wide",   // no number
      "name=甲;program=a.exe;minheight=-5",    // negative size
      "name=甲;program=a.exe;files=yes",       // flags are 0 or 1
      "name=%ZZ;program=a.exe",                // broken escape
      "name=50%;program=a.exe",                // cut escape
  };
  for (const char* Text : Malformed) EXPECT_EQ(UserChatWindowFromText(Text), std::nullopt) << Text;
  // Fields of a later version are left alone; missing ones take defaults.
  const auto Row = UserChatWindowFromText("NAME=甲;program=a.exe;colour=blue");
  // The upper-case NAME shows that field names ignore case. This must be an assertion that ends
  // the test, because the lines below dereference the optional.
  ASSERT_TRUE(Row);
  EXPECT_EQ(Row->Name, "甲");
  EXPECT_EQ(Row->SendKey, TMessageKey::mkEnter);
  EXPECT_EQ(Row->CaptionMatch, TCaptionMatch::cmAny);
  EXPECT_TRUE(Row->CanSendFiles);
}

TEST(UserChatWindowSettings, OlderTextsAndTheMessengersSectionsStayAsTheyWere) {
  TSettingField Setting;
  const std::string Defaults = Setting.BlobText();
  // With no rows the section is left out entirely, not written empty, so settings without rows
  // keep their exact text.
  EXPECT_EQ(Defaults.find("ChatWindows"), std::string::npos);
  Setting.SetBlobText(Defaults);
  EXPECT_TRUE(Setting.ChatWindows->Entries().empty());
  EXPECT_EQ(Setting.BlobText(), Defaults);

  // With rows: the built-in sections come out as before, the rows after them.
  Setting.ChatWindows->SetEntries({{ConsoleRow(), ""}, {TelegramRow(), ""}});
  const std::string WithRows = Setting.BlobText();
  // Searching backwards from position 0 can match only at the start, so this is a prefix test. It
  // also makes the substr below begin exactly where the built-in sections end.
  EXPECT_EQ(WithRows.rfind(Defaults, 0), 0u);
  // Numbering starts at 1 and follows list order; a blank line closes the section.
  EXPECT_EQ(WithRows.substr(Defaults.size()), "[ChatWindows]\r\nWindow1=" + UserChatWindowToText(ConsoleRow()) +
                                                  "\r\nWindow2=" + UserChatWindowToText(TelegramRow()) + "\r\n\r\n");
  TSettingField Read;
  Read.SetBlobText(WithRows);
  EXPECT_EQ(Read.ChatWindows->Entries(), Setting.ChatWindows->Entries());
}

TEST(UserChatWindowSettings, MalformedEntriesAreSkippedAndKeptAsTheyWere) {
  TSettingField Setting;
  // The section name is in lower case here and must still be found. The second entry fails on its
  // unknown key F5.
  Setting.SetBlobText("[QQ]\r\nIsUsed=0\r\n[chatwindows]\r\nWindow1=" + UserChatWindowToText(TelegramRow()) +
                      "\r\nWindow2=name=坏的;program=x.exe;key=F5\r\nNote=not an entry\r\nWindow3=" +
                      UserChatWindowToText(ConsoleRow()) + "\r\n");
  const auto& Entries = Setting.ChatWindows->Entries();
  // Note is not a WindowN key and is dropped, while the malformed Window2 keeps its place: three
  // entries, not two or four.
  ASSERT_EQ(Entries.size(), 3u);
  EXPECT_EQ(Entries[0].Row, TelegramRow());
  EXPECT_EQ(Entries[1].Row, std::nullopt);
  // The raw text is all that follows the first equals sign, later equals signs included, so it can
  // be written back unchanged.
  EXPECT_EQ(Entries[1].StoredText, "name=坏的;program=x.exe;key=F5");
  EXPECT_EQ(Entries[2].Row, ConsoleRow());
  EXPECT_FALSE(Setting.QQ->IsUsed);
  const std::string Saved = Setting.BlobText();
  // The bad entry is still second in the list and so gets the number 2 again. Saving must not lose
  // a row that this program cannot read.
  EXPECT_NE(Saved.find("\r\nWindow2=name=坏的;program=x.exe;key=F5\r\n"), std::string::npos);
}

// ---- the rows against windows ---------------------------------------------

class UserRowTest : public TDesktopFixture {
 protected:
  // The list is built while no rows are set. Rows given later through SetRows must be picked up
  // without calling this again.
  UserRowTest() { Assistants.InitAssistantList(); }

  // Replaces the whole list. The stored text stays empty because these entries have a readable row
  // to be written from.
  void SetRows(std::vector<TUserChatWindow> ARows) {
    std::vector<TStoredChatWindow> Entries;
    for (auto& Row : ARows) Entries.push_back({Row, ""});
    Setting.ChatWindows->SetEntries(std::move(Entries));
  }
  // Gives an empty string when no adapter takes the window. For a user row the class name carries
  // the row's name in brackets, which tells apart two rows served by the same adapter type.
  std::string MatchOf(TWnd AWnd) {
    TForegroundWindowParams Snapshot;
    Snapshot.Init_By(AWnd);
    const TChatAssistant* Matched = Assistants.GetMatchedAssistant(Snapshot);
    return Matched ? Matched->ClassName() : "";
  }
  TWnd Chrome(const char* ACaption, TRect ARect = Big, TWnd AOwner = 0) {
    return Desktop.AddWindow({.ClassName = "Chrome_WidgetWin_1",
                              .Text = ACaption,
                              .Style = Shown,
                              .Parent = AOwner,
                              .NormalRect = ARect,
                              .ProcessImageName = ChromeWin});
  }

  TChatAssistantList Assistants;
};

// One caption rule, one window caption and whether the row should take that window; Label
// identifies the case when it fails.
struct TRowCase {
  const char* Label;
  TCaptionMatch Match;
  const char* Text;
  const char* Caption;
  bool Taken;
};

class CaptionKindTest : public UserRowTest, public ::testing::WithParamInterface<TRowCase> {};

// Program and class fit in each case, so the caption rule alone decides the outcome.
TEST_P(CaptionKindTest, TheCaptionDecides) {
  const TRowCase& C = GetParam();
  TUserChatWindow Row = ConsoleRow();
  Row.CaptionMatch = C.Match;
  Row.CaptionText = C.Text;
  SetRows({Row});
  EXPECT_EQ(MatchOf(Chrome(C.Caption)), C.Taken ? "TChatAssistant_UserRow（店铺客服台）" : "") << C.Label;
}

// Exact compares the whole caption, and a comma does not split it into alternatives. Ends-with
// looks at the tail: "张三 - 客服 (2)" contains the text but ends in "(2)", so it is refused. With
// any, even an empty caption is taken.
INSTANTIATE_TEST_SUITE_P(
    Kinds, CaptionKindTest,
    ::testing::Values(
        TRowCase{"console tab", TCaptionMatch::cmContains, "客服工作台", "客服工作台 - 千店 - Google Chrome", true},
        TRowCase{"other tab", TCaptionMatch::cmContains, "客服工作台", "新闻 - Google Chrome", false},
        TRowCase{"contains, ascii case", TCaptionMatch::cmContains, "service desk", "Service Desk - Google Chrome",
                 true},
        TRowCase{"a title with commas is one text", TCaptionMatch::cmExact, "订单, 客服", "订单, 客服", true},
        TRowCase{"exact, something more", TCaptionMatch::cmExact, "订单, 客服", "订单, 客服 - Google Chrome", false},
        TRowCase{"ends with", TCaptionMatch::cmEndsWith, "- 客服", "张三 - 客服", true},
        TRowCase{"ends with, not at the end", TCaptionMatch::cmEndsWith, "- 客服", "张三 - 客服 (2)", false},
        TRowCase{"any", TCaptionMatch::cmAny, "", "", true}));

TEST_F(UserRowTest, ProgramClassSizeOwnerAndVisibilityCount) {
  TUserChatWindow Row = TelegramRow();
  Row.MinWidth = 600;
  Row.MinHeight = 500;
  SetRows({Row});
  auto Telegram = [&](TRect ARect, const char* AProgram, TWnd AOwner = 0, std::uint32_t AStyle = Shown) {
    return Desktop.AddWindow({.ClassName = "Qt5153QWindowIcon",
                              .Text = "客户乙",
                              .Style = AStyle,
                              .Parent = AOwner,
                              .NormalRect = ARect,
                              .ProcessImageName = AProgram});
  };
  const std::string Taken = "TChatAssistant_UserRow（Telegram）";
  // Kept in a variable because it later serves as the owner of the pop-ups.
  const TWnd Main = Telegram(Big, TelegramWin);
  EXPECT_EQ(MatchOf(Main), Taken);
  EXPECT_EQ(MatchOf(Telegram(Big, "/usr/bin/telegram.EXE")), Taken) << "program name ignores case";
  EXPECT_EQ(MatchOf(Telegram(Big, "C:\\Qt\\other.exe")), "") << "another program with the same toolkit";
  // 599 is one below the minimum of 600, while the height of 800 is ample, so the width alone
  // causes the refusal.
  EXPECT_EQ(MatchOf(Telegram({0, 0, 599, 800}, TelegramWin)), "") << "narrower than the row's minimum";
  // Same size, program and class as the accepted main window; having a parent is the only
  // difference.
  EXPECT_EQ(MatchOf(Telegram(Big, TelegramWin, Main)), "") << "an owned pop-up";
  // Visibility is the snapshot's style word here: the list asks the window too.
  TForegroundWindowParams Hidden;
  Hidden.Init_By(Telegram(Big, TelegramWin));
  Hidden.CurrentStyle &= ~WindowStyle::Visible;
  // Asks the row's adapter directly, so that the row's own visibility rule is tested apart from
  // the list's check of the window.
  EXPECT_EQ(Assistants.UserItems()[0]->CheckIsChatWindow(Hidden), false);
  Row.MustBeVisible = false;
  Row.ExcludeOwned = false;
  // Both restrictions are lifted, so the same hidden snapshot and another owned pop-up are now
  // accepted. The items are fetched again afterwards, since the rows have been replaced.
  SetRows({Row});
  EXPECT_EQ(Assistants.UserItems()[0]->CheckIsChatWindow(Hidden), true);
  EXPECT_EQ(MatchOf(Telegram(Big, TelegramWin, Main)), Taken);
}

TEST_F(UserRowTest, BuiltInRowsComeFirstAndRowsSwitchedOffTakeNothing) {
  // A row that would take QQ's chat windows does not take them from QQ.
  TUserChatWindow Greedy = {.Name = "任何窗口", .ClassName = "*"};
  // The text reader refuses a class of just a star, but SetRows bypasses it. That gives a row
  // greedy enough to compete with a built-in adapter.
  SetRows({Greedy});
  const TWnd QQ = Desktop.AddWindow({.ClassName = "TXGuiFoundation",
                                     .Text = "客户甲",
                                     .Style = MessengerStyle::QQ,
                                     .StyleEx = MessengerStyle::QQEx,
                                     .NormalRect = Big});
  EXPECT_EQ(MatchOf(QQ), "TChatAssistant_QQ");
  // With the built-in adapter off, the same window falls to the greedy row, which proves that the
  // row fitted before and lost by order alone.
  Setting.QQ->IsUsed = false;
  EXPECT_EQ(MatchOf(QQ), "TChatAssistant_UserRow（任何窗口）");
  Greedy.IsUsed = false;
  SetRows({Greedy});
  EXPECT_EQ(MatchOf(QQ), "");
  // The floor of every chat window holds for the agent's rows too.
  Greedy.IsUsed = true;
  SetRows({Greedy});
  // The row sets no minimum of its own, so this 300 by 300 window is turned down by a limit that
  // applies outside the row.
  EXPECT_EQ(MatchOf(Chrome("小窗", {0, 0, 300, 300})), "");
}

TEST_F(UserRowTest, ChangedRowsAreTakenUpAndTheDockedAdapterOutlivesItsRow) {
  SetRows({TelegramRow(), ConsoleRow()});
  const TWnd Console = Chrome("客服工作台 - Google Chrome");
  ChatWindowParams.Init_By(Console);
  // The global keeps a plain pointer to an adapter in the list. Removing the row must not destroy
  // the adapter while the panel still uses it.
  CurrentChatAssistant = Assistants.GetMatchedAssistant(ChatWindowParams);
  ASSERT_NE(CurrentChatAssistant, nullptr);
  EXPECT_EQ(CurrentChatAssistant->AssistantName(), TAssistantName::anOther);

  // The console's row goes while the panel is docked beside it.
  SetRows({TelegramRow()});
  EXPECT_EQ(MatchOf(Console), "");
  ASSERT_EQ(Assistants.UserItems().size(), 1u);
  // Still a valid object (ASan would tell), and it recognises nothing now.
  EXPECT_FALSE(CurrentChatAssistant->IsUsed());
  // The panel still needs its place beside the docked window after the row is gone. From the
  // window's edges: left is 1100 + 8, top is 50 + 6 and bottom is 750 - 6.
  EXPECT_EQ(CurrentChatAssistant->GetRightSideRect(), (TRect{1108, 56, 9999, 744}));

  // Without settings in force the agent's rows are gone too.
  SetActiveSetting(nullptr);
  // Rows belong to the active setting; with none active, the list must answer with no items
  // instead of keeping the last ones.
  EXPECT_TRUE(Assistants.UserItems().empty());
}

// ---- sending ---------------------------------------------------------------

const Actions CtrlV_Text = {"down Ctrl ext", "down V", "paste text:好的", "up V", "up Ctrl ext"};

class UserRowSendTest : public UserRowTest {
 protected:
  // Prepares what sending relies on: a row in force, its window in the foreground and both globals
  // filled from that window. The returned adapter belongs to the list.
  TChatAssistant& DockTo(const TUserChatWindow& ARow) {
    SetRows({ARow});
    const TWnd Wnd = Chrome("客服工作台 - Google Chrome");
    Desktop.SetForeground(Wnd);
    ChatWindowParams.Init_By(Wnd);
    CurrentChatAssistant = Assistants.GetMatchedAssistant(ChatWindowParams);
    EXPECT_NE(CurrentChatAssistant, nullptr);
    // Comes last, so that the log compared by the tests starts with the send itself.
    Desktop.ClearActions();
    return *CurrentChatAssistant;
  }
};

TEST_F(UserRowSendTest, TheRowsKeyIsPressedOrNone) {
  // A modifier goes down before its key and comes up after it; released too early, the chat would
  // receive a plain Enter or a letter.
  const std::pair<TMessageKey, Actions> Keys[] = {
      {TMessageKey::mkEnter, {"down Enter", "up Enter"}},
      {TMessageKey::mkCtrlEnter, {"down Ctrl ext", "down Enter", "up Enter", "up Ctrl ext"}},
      {TMessageKey::mkAltS, {"down Alt ext", "down S", "up S", "up Alt ext"}},
      {TMessageKey::mkCtrlS, {"down Ctrl ext", "down S", "up S", "up Ctrl ext"}},
  };
  for (const auto& [Key, Pressed] : Keys) {
    for (const bool Press : {true, false}) {
      TUserChatWindow Row = ConsoleRow();
      Row.SendKey = Key;
      Row.PressSendKey = Press;
      TChatAssistant& Chat = DockTo(Row);
      EXPECT_TRUE(Chat.SendTextAndImage("好的", ""));
      Actions Expected = {"clipboard text:好的"};
      // The simulated window logs the paste while V is held, so the clipboard must already contain
      // the text by then.
      Expected.insert(Expected.end(), CtrlV_Text.begin(), CtrlV_Text.end());
      // The user's clipboard comes back only after a pause, which gives the chat time to read the
      // pasted text, and before the send key.
      Expected.insert(Expected.end(), {"sleep 100", "clipboard restore"});
      // Without PressSendKey the text stays in the input box for the user to send; the rest of the
      // sequence is the same.
      if (Press) Expected.insert(Expected.end(), Pressed.begin(), Pressed.end());
      Expected.insert(Expected.end(), {"pump", "sleep 100"});
      EXPECT_EQ(Desktop.Actions(), Expected) << TChatWindowsPage::SendKeyText(Key) << " press " << Press;
    }
  }
}

TEST_F(UserRowSendTest, FilesAreRefusedWhereTheyUploadNothing) {
  TTempDir Temp;
  // The file really exists, so the refusal below comes from the row and not from a missing file.
  const std::string File = Temp.WriteFile("报价单.xls", "x");
  DockTo(ConsoleRow());
  std::string Refusal;
  EXPECT_FALSE(TKnowledgeSend::SendFile(File, Refusal));
  EXPECT_EQ(Refusal, HintChatTakesNoFiles);
  // The adapter refuses by itself too, so a caller that goes around TKnowledgeSend cannot paste a
  // file. The empty log below shows that the clipboard was not touched either.
  EXPECT_FALSE(CurrentChatAssistant->SendFile(File));
  EXPECT_EQ(Desktop.Actions(), Actions{});

  // Where files may go, the file is pasted and sent with the row's key.
  TUserChatWindow Row = ConsoleRow();
  Row.CanSendFiles = true;
  Row.SendKey = TMessageKey::mkCtrlEnter;
  DockTo(Row);
  EXPECT_TRUE(TKnowledgeSend::SendFile(File, Refusal));
  // The string still held the hint from the refused attempt, so success has to clear it.
  EXPECT_EQ(Refusal, "");
  const Actions& Done = Desktop.Actions();
  ASSERT_GE(Done.size(), 4u);
  EXPECT_EQ(Done[0], "clipboard files:" + File + " copy");
  // For a file the clipboard is restored after the send key, unlike for text, where it is restored
  // before.
  EXPECT_EQ(Actions(Done.end() - 5, Done.end()),
            (Actions{"down Ctrl ext", "down Enter", "up Enter", "up Ctrl ext", "clipboard restore"}));
}

// ---- pointing at the window ------------------------------------------------

TEST(ChatWindowPick, TheWindowOfAnotherProgramInFrontIsTaken) {
  constexpr TWnd Ours = 10;
  constexpr TWnd Taskbar = 20;
  constexpr TWnd Chat = 30;
  struct TStep {
    // Time in milliseconds; the steps of a case must be in rising order, because each tick builds
    // on the earlier ones.
    std::int64_t At;
    TWnd Front;
    TChatWindowPick::TState State;
  };
  using S = TChatWindowPick::TState;
  struct TPickCase {
    const char* Label;
    std::vector<TStep> Steps;
    TWnd Picked;
  };
  // A window of another program is picked once it has been in front for 1000: seen at 1200, it
  // still counts at 2100 and is picked at 2200. The taskbar, in front from 500 to 900, falls
  // short. At 5000 time is up and the last foreign window seen is taken, even if ours is in front
  // again; with none seen, the result is 0.
  const TPickCase Cases[] = {
      {"clicked and left in front",
       {{0, Ours, S::psCounting}, {1200, Chat, S::psCounting}, {2100, Chat, S::psCounting}, {2200, Chat, S::psPicked}},
       Chat},
      {"passing over the taskbar",
       {{0, Ours, S::psCounting}, {500, Taskbar, S::psCounting}, {900, Chat, S::psCounting}, {1900, Chat, S::psPicked}},
       Chat},
      {"back to ours before the end",
       {{0, Ours, S::psCounting}, {4500, Chat, S::psCounting}, {4900, Ours, S::psCounting}, {5000, Ours, S::psPicked}},
       Chat},
      {"nothing clicked", {{0, Ours, S::psCounting}, {4900, Ours, S::psCounting}, {5000, Ours, S::psNothing}}, 0},
      {"no window in front", {{0, 0, S::psCounting}, {5100, 0, S::psNothing}}, 0},
  };
  for (const TPickCase& C : Cases) {
    // A new picker for each case, since it remembers the window seen and since when.
    TChatWindowPick Pick;
    for (const TStep& Step : C.Steps)
      EXPECT_EQ(Pick.Tick(Step.At, Step.Front, Step.Front == Ours), Step.State) << C.Label << " at " << Step.At;
    EXPECT_EQ(Pick.Picked(), C.Picked) << C.Label;
  }
  EXPECT_EQ(TChatWindowPick::SecondsText(0), "还有 5 秒");
  // Remaining time is rounded up: 5000 - 4001 leaves 999, shown as 1 second. Past the end it stays
  // at 0 instead of going negative.
  EXPECT_EQ(TChatWindowPick::SecondsText(4001), "还有 1 秒");
  EXPECT_EQ(TChatWindowPick::SecondsText(6000), "还有 0 秒");
}

TEST(ChatWindowPick, TheProposalFollowsTheProgram) {
  TForegroundWindowParams Console;
  Console.CurrentClassName = "Chrome_WidgetWin_1";
  Console.CurrentCaption = "千店客服工作台 - 个人 - Google Chrome";
  Console.CurrentRect = {0, 0, 1280, 800};
  const TUserChatWindow Browser = ProposeUserChatWindow(Console, "chrome.exe");
  // Only the last part of the caption, the browser's name, is cut off; " - 个人" stays. Contains is
  // needed because the real caption goes on after the tab title. Files start switched off for a
  // browser.
  EXPECT_EQ(Browser, (TUserChatWindow{.Name = "千店客服工作台 - 个人",
                                      .ProcessName = "chrome.exe",
                                      .ClassName = "Chrome_WidgetWin_1",
                                      .CaptionMatch = TCaptionMatch::cmContains,
                                      .CaptionText = "千店客服工作台 - 个人",
                                      .CanSendFiles = false}));
  // The caption of a console tab is taken by the proposal's own row.
  // (No desktop here: the program and the visible flag are asked of windows.)
  TUserChatWindow Loose = Browser;
  Loose.ProcessName.clear();
  Loose.MustBeVisible = false;
  EXPECT_TRUE(TChatAssistant_UserRow::RuleOf(Loose).Accepts(Console));

  TForegroundWindowParams Messenger;
  Messenger.CurrentClassName = "Qt5153QWindowIcon";
  Messenger.CurrentCaption = "客户乙";
  const TUserChatWindow Other = ProposeUserChatWindow(Messenger, "Telegram.exe");
  // Outside a browser no caption rule is proposed, since the caption here names the current
  // customer and would tie the row to one conversation. The row's name is the program without its
  // extension.
  EXPECT_EQ(Other,
            (TUserChatWindow{.Name = "Telegram", .ProcessName = "Telegram.exe", .ClassName = "Qt5153QWindowIcon"}));
  // With no program known, the caption is the fallback for the name.
  EXPECT_EQ(ProposeUserChatWindow(Messenger, "").Name, "客户乙");

  // Names are compared without regard to case and with or without the extension; an empty name is
  // not a browser.
  const std::pair<const char*, bool> Browsers[] = {{"chrome.exe", true},    {"MSEDGE.EXE", true}, {"firefox", true},
                                                   {"chromium", true},      {"360se.exe", true},  {"zenity", false},
                                                   {"Telegram.exe", false}, {"", false}};
  for (const auto& [Program, IsBrowser] : Browsers) EXPECT_EQ(IsKnownBrowser(Program), IsBrowser) << Program;
  // A long dash separates as well as a hyphen. In the last case below, cutting would leave an
  // empty title, so the caption is returned whole.
  EXPECT_EQ(TabTitleOf("Desk — Mozilla Firefox"), "Desk");
  EXPECT_EQ(TabTitleOf("No separator"), "No separator");
  EXPECT_EQ(TabTitleOf(" - Chromium"), " - Chromium");
}

TEST_F(UserRowTest, TryingDocksBesideThePickedWindowAtOnce) {
  TScriptedPanel Panel(Desktop);
  const TWnd Console = Chrome("客服工作台 - Google Chrome");
  std::string Why;
  // SetRows is not called here: the trial takes its row as an argument, so a row can be tried
  // before it is stored.
  ASSERT_TRUE(DockForTrial(Assistants, Panel, ConsoleRow(), Console, Why)) << Why;
  ASSERT_NE(CurrentChatAssistant, nullptr);
  EXPECT_EQ(ChatWindowParams.CurrentWnd, Console);
  EXPECT_TRUE(Panel.Visible());
  // ConsoleRow forbids files, so this shows that the docked adapter follows the row under trial.
  EXPECT_FALSE(CurrentChatAssistant->CanSendFiles());

  TUserChatWindow Wrong = ConsoleRow();
  Wrong.CaptionText = "别的标题";
  EXPECT_FALSE(DockForTrial(Assistants, Panel, Wrong, Console, Why));
  EXPECT_EQ(Why, "按现在的设置，这个窗口不会被认出来。请检查程序、窗口类和标题。");
  Desktop.DestroyWindow(Console);
  // The row fitted this window a moment ago, so the answer must be that the window is closed, not
  // that the row fails to recognise it.
  EXPECT_FALSE(DockForTrial(Assistants, Panel, ConsoleRow(), Console, Why));
  EXPECT_EQ(Why, "选中的窗口已经关闭了。请再点一次“添加…”。");
}

// ---- the page's working copy -------------------------------------------------

TEST(ChatWindowsPage, ListsEditsAndChecksTheRows) {
  // The unreadable entry sits in the middle so that the index of the row after it is tested too.
  TChatWindowsPage Page({{ConsoleRow(), ""}, {std::nullopt, "name=坏的;key=F5"}, {TelegramRow(), ""}});
  auto Rows = Page.ListRows();
  ASSERT_EQ(Rows.size(), 3u);
  EXPECT_EQ(Rows[0].Name, "店铺客服台");
  EXPECT_EQ(Rows[0].Program, "chrome.exe");
  EXPECT_EQ(Rows[0].Window, "Chrome_WidgetWin_1，标题包含“客服工作台”");
  EXPECT_EQ(Rows[0].Sending, "Enter，不发文件");
  EXPECT_TRUE(Rows[1].IsMalformed);
  EXPECT_EQ(Rows[1].Name, TChatWindowsPage::MalformedName);
  EXPECT_EQ(Rows[1].Window, "name=坏的;key=F5");
  EXPECT_EQ(Rows[2].Window, "Qt*QWindowIcon，任意标题");

  // Editing is refused because it would overwrite the stored text, the only thing known about this
  // entry.
  EXPECT_FALSE(Page.Update(1, TelegramRow())) << "a malformed entry is not edited";
  EXPECT_FALSE(Page.SetUsed(1, false));
  EXPECT_EQ(Page.Row(1), nullptr);
  EXPECT_TRUE(Page.SetUsed(0, false));
  EXPECT_FALSE(Page.ListRows()[0].IsUsed);

  TUserChatWindow Nameless = TelegramRow();
  Nameless.Name = " ";
  EXPECT_TRUE(Page.Update(2, Nameless));
  // Update accepts an invalid row; checking is a separate step. A name of one space counts as
  // missing, and index 2 is reported as the third window.
  EXPECT_EQ(Page.CheckAll(), "第 3 个聊天窗口（ ）：请填写名称。");
  EXPECT_TRUE(Page.Delete(2));
  // The malformed entry is still at index 1 but is not reported, so an unreadable row does not
  // block the page.
  EXPECT_EQ(Page.CheckAll(), "");
  // Returns the index of the new row: two entries were left after the deletion, so it lands at 2.
  EXPECT_EQ(Page.Add(TelegramRow()), 2);
  EXPECT_TRUE(Page.Delete(1));
  EXPECT_EQ(Page.Entries().size(), 2u);
  // Two entries remain, at 0 and 1, so index 2 is out of range and nothing is removed.
  EXPECT_FALSE(Page.Delete(2));

  // An empty answer means the row is fine. A class of spaces and stars restricts nothing and
  // counts as not filled in, but a caption rule with text is restriction enough without program or
  // class. A caption kind without its text is refused even when a class is given.
  const std::pair<TUserChatWindow, std::string> Checks[] = {
      {{.Name = "甲"}, "请填写程序或窗口类，否则每个窗口都会被当成聊天窗口。"},
      {{.Name = "甲", .ClassName = " ** "}, "请填写程序或窗口类，否则每个窗口都会被当成聊天窗口。"},
      {{.Name = "甲", .CaptionMatch = TCaptionMatch::cmContains, .CaptionText = "客服"}, ""},
      {{.Name = "甲", .ClassName = "*", .CaptionMatch = TCaptionMatch::cmContains, .CaptionText = "客服"}, ""},
      {{.Name = "甲", .ClassName = "X", .CaptionMatch = TCaptionMatch::cmExact},
       "请填写标题里的文字，或选“任意标题”。"},
      {{.Name = "甲", .ProcessName = "a.exe", .MinWidth = -1}, "最小宽度和高度不能是负数。"},
      {{.Name = "甲", .ProcessName = "a.exe"}, ""},
  };
  for (const auto& [Row, Why] : Checks) EXPECT_EQ(TChatWindowsPage::Check(Row), Why);
}

}  // namespace
