/*
 * Sends text, pictures and files to a messenger's chat window on a scripted desktop and compares
 * the recorded actions with the expected sequence. DockTo has to run before an assistant is used:
 * it creates the window, fills the shared window parameters and picks the matching assistant. Text
 * is written to the clipboard, pasted with Ctrl+V and given time to settle; then the agent's
 * clipboard is restored and the send key pressed. Files differ in that the restore comes last. The
 * failure tests check which of these steps still run and that the agent's own clipboard content
 * survives.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "core/detection/Unit_ChatAssistant.h"
#include "core/detection/Unit_DetectionGlobals.h"
#include "core/detection/zClipboardData.h"
#include "support/DesktopFixture.h"
#include "support/ScriptedDialogs.h"
#include "support/TempDir.h"

namespace {

using Actions = std::vector<std::string>;

// Joins the steps in order. An empty part adds nothing, which lets a case without a send key use
// the same expression as the others.
Actions Concat(std::initializer_list<Actions> AParts) {
  Actions Result;
  for (const auto& Part : AParts) Result.insert(Result.end(), Part.begin(), Part.end());
  return Result;
}

// The paste is recorded between V going down and coming up, so the sequence shows what the
// clipboard held at that very moment.
Actions CtrlV(const std::string& APasted) {
  return {"down Ctrl ext", "down V", "paste " + APasted, "up V", "up Ctrl ext"};
}
const Actions AltS = {"down Alt ext", "down S", "up S", "up Alt ext"};
const Actions Enter = {"down Enter", "up Enter"};
const Actions CtrlEnter = {"down Ctrl ext", "down Enter", "up Enter", "up Ctrl ext"};
const Actions Settle = {"sleep 100"};
const Actions Restore = {"clipboard restore"};
const Actions PumpAndSettle = {"pump", "sleep 100"};

// Begins with the PNG signature but carries no real image data. Tests that need an accepted
// picture write these bytes; the undecodable case writes plain text instead.
const std::string PngBytes = "\x89PNG\r\n\x1a\n-picture-";

class SendTest : public TDesktopFixture {
 protected:
  // Member initialisers run before the constructor body, so AgentClipboard is already filled when
  // it is put on the desktop here.
  SendTest() {
    Assistants.InitAssistantList();
    Desktop.SetClipboardContent(AgentClipboard);
  }

  // Docks to a new chat window of the given messenger and puts it in front.
  TChatAssistant& DockTo(TAssistantName AName, TRect ARect = {100, 50, 800, 550}) {
    static const std::map<TAssistantName, TScriptedWindow> Windows = {
        {TAssistantName::anQQ,
         {.ClassName = "TXGuiFoundation",
          .Text = "客户甲",
          .Style = MessengerStyle::QQ,
          .StyleEx = MessengerStyle::QQEx}},
        {TAssistantName::anWeChat, {.ClassName = "WeChatMainWndForPC", .Text = "微信"}},
    };
    // A copy, so setting the rectangle leaves the static table unchanged for later calls. A
    // messenger that is not in the table makes at() throw.
    TScriptedWindow Window = Windows.at(AName);
    Window.NormalRect = ARect;
    Chat = Desktop.AddWindow(Window);
    Desktop.SetForeground(Chat);
    // The parameters must describe the new window before the match, which is made from them.
    ChatWindowParams.Init_By(Chat);
    CurrentChatAssistant = Assistants.GetMatchedAssistant(ChatWindowParams);
    EXPECT_NE(CurrentChatAssistant, nullptr);
    // Drops whatever the setup recorded, so expected sequences start with the first action of the
    // call under test.
    Desktop.ClearActions();
    return *CurrentChatAssistant;
  }

  // Several formats, one of them private, so that a restore which brought back only the text would
  // fail the comparison.
  const TClipboardContent AgentClipboard = {
      {"CF_UNICODETEXT", {'a', 'g', 'e', 'n', 't'}}, {"CF_DIB", {'B', 'M', 1, 2, 3}}, {"Private", {9}}};
  TChatAssistantList Assistants;
  TScriptedDialogs Dialogs;
  TTempDir Temp;
  TWnd Chat = 0;
};

TEST_F(SendTest, TextIsPastedWithItsBlanksThenTheSendKey) {
  TChatAssistant& QQ = DockTo(TAssistantName::anQQ);
  // The blanks at both ends and the line break must reach the chat unchanged; blanks matter only
  // when the text consists of nothing else. The restore may precede the send key because the text
  // has been pasted and has settled by then.
  EXPECT_TRUE(QQ.SendTextAndImage("  你好\r\n在吗  ", ""));
  EXPECT_EQ(
      Desktop.Actions(),
      Concat(
          {{"clipboard text:  你好\r\n在吗  "}, CtrlV("text:  你好\r\n在吗  "), Settle, Restore, AltS, PumpAndSettle}));
  EXPECT_EQ(Desktop.ClipboardContent(), AgentClipboard);
}

TEST_F(SendTest, NothingToPasteTouchesNothing) {
  TChatAssistant& QQ = DockTo(TAssistantName::anQQ);
  // With no window in front, an attempt to send would record an activation. The empty action list
  // below therefore proves that the check for content comes before the window is touched.
  Desktop.SetForeground(0);
  const std::string Missing = Temp.FilePath("missing.png");
  for (const std::string& Text : {std::string(""), std::string(" \t\r\n ")}) {
    EXPECT_FALSE(QQ.SendTextAndImage(Text, Missing));
    EXPECT_FALSE(QQ.PasteTextAndImage(Text, ""));
    EXPECT_FALSE(QQ.PasteTextAndImage(Text, Temp.Path().string()));  // a folder is no picture
  }
  EXPECT_EQ(Desktop.Actions(), Actions{});
  EXPECT_EQ(Desktop.ClipboardContent(), AgentClipboard);
}

TEST_F(SendTest, TextAndPictureArePastedInTurn) {
  TChatAssistant& QQ = DockTo(TAssistantName::anQQ);
  const std::string Picture = Temp.WriteFile("报价.PNG", PngBytes);
  // Pasting alone presses no send key. Text and picture each get their own clipboard write and
  // Ctrl+V, but a single restore at the end covers both. The upper-case extension is accepted as
  // well.
  EXPECT_TRUE(QQ.PasteTextAndImage("价格表", Picture));
  EXPECT_EQ(Desktop.Actions(), Concat({{"clipboard text:价格表"},
                                       CtrlV("text:价格表"),
                                       Settle,
                                       {"clipboard picture"},
                                       CtrlV("picture"),
                                       Settle,
                                       Restore}));
  EXPECT_EQ(Desktop.ClipboardContent(), AgentClipboard);
}

TEST_F(SendTest, PictureProblemsEndThePictureStepSilently) {
  TChatAssistant& QQ = DockTo(TAssistantName::anQQ);
  const std::string Missing = Temp.FilePath("gone.jpg");
  const std::string Garbage = Temp.WriteFile("broken.jpg", "not a picture");
  // A missing picture leaves no trace when there is text: the result is true and the actions equal
  // those of a text-only paste.
  EXPECT_TRUE(QQ.PasteTextAndImage("在的", Missing));
  EXPECT_EQ(Desktop.Actions(), Concat({{"clipboard text:在的"}, CtrlV("text:在的"), Settle, Restore}));

  Desktop.ClearActions();
  EXPECT_TRUE(QQ.PasteTextAndImage("在的", Garbage));
  EXPECT_EQ(Desktop.Actions(),
            Concat({{"clipboard text:在的"}, CtrlV("text:在的"), Settle, {"picture undecodable"}, Restore}));

  // A picture alone that cannot be decoded writes nothing: nothing to give back.
  Desktop.ClearActions();
  // The result is true although nothing was pasted, because the file exists and counts as
  // something to paste. With a missing file and blank text the result is false, as in
  // NothingToPasteTouchesNothing.
  EXPECT_TRUE(QQ.PasteTextAndImage("", Garbage));
  EXPECT_EQ(Desktop.Actions(), Actions{"picture undecodable"});
  EXPECT_EQ(Desktop.ClipboardContent(), AgentClipboard);
}

TEST_F(SendTest, EachSendKeyPressesItsKeystroke) {
  // Keys 0 and 3 both press Alt+S. Values outside 0 to 3 press nothing, yet the text is still
  // pasted, the final pump and pause still run and the call returns true.
  const std::pair<std::int32_t, Actions> Cases[] = {
      {0, AltS}, {1, Enter}, {2, CtrlEnter}, {3, AltS}, {4, {}}, {7, {}}, {-1, {}},
  };
  TChatAssistant& QQ = DockTo(TAssistantName::anQQ);
  for (const auto& [Ordinal, Keys] : Cases) {
    Setting.QQ->MessageKey = Ordinal;
    Desktop.ClearActions();
    EXPECT_TRUE(QQ.SendTextAndImage("好的", ""));
    EXPECT_EQ(Desktop.Actions(),
              Concat({{"clipboard text:好的"}, CtrlV("text:好的"), Settle, Restore, Keys, PumpAndSettle}))
        << "MessageKey " << Ordinal;
  }
}

TEST_F(SendTest, ChatWindowIsBroughtToTheFrontFirst) {
  TChatAssistant& QQ = DockTo(TAssistantName::anQQ);
  const TWnd Owner = Desktop.AddWindow({.ClassName = "OwnerOfChat"});
  Desktop.Window(Chat).Parent = Owner;  // an owned chat window: its root comes forward
  Desktop.SetForeground(0);
  EXPECT_TRUE(QQ.PasteTextAndImage("x", ""));
  // The activation names the owner and not the chat window itself, since the root of the window
  // chain is what gets compared and raised.
  EXPECT_EQ(Desktop.Actions().front(), "activate $" + std::to_string(Owner));

  Desktop.ClearActions();
  EXPECT_TRUE(QQ.PasteTextAndImage("x", ""));  // already in front: no activation
  EXPECT_EQ(Desktop.Actions().front(), "clipboard text:x");
}

TEST_F(SendTest, WeChatGetsAClickIntoItsInputBox) {
  TChatAssistant& WeChat = DockTo(TAssistantName::anWeChat, {100, 100, 800, 600});
  Desktop.SetForeground(0);
  EXPECT_TRUE(WeChat.SendTextAndImage("你好", ""));
  const Actions& Done = Desktop.Actions();
  ASSERT_GE(Done.size(), 2u);
  EXPECT_EQ(Done[0], "activate $" + std::to_string(Chat));
  // The window is 700 wide and 500 high, so 600,460 lies 100 from its right edge and 40 from its
  // bottom. The point is relative to the window: the WeChat window at 0,0 in the file test has the
  // same size and gets the same numbers.
  EXPECT_EQ(Done[1], "click $" + std::to_string(Chat) + " 600,460");
}

TEST_F(SendTest, VanishedChatWindowGetsNoClickButTheKeysStillGo) {
  TChatAssistant& WeChat = DockTo(TAssistantName::anWeChat);
  Desktop.DestroyWindow(Chat);
  Desktop.SetForeground(0);
  EXPECT_TRUE(WeChat.SendTextAndImage("你好", ""));
  const Actions& Done = Desktop.Actions();
  ASSERT_FALSE(Done.empty());
  EXPECT_EQ(Done[0], "activate $" + std::to_string(Chat));  // the window system ignores it
  // With a live window the click would stand in this place. Here the clipboard write follows the
  // activation directly, so a lost window skips the click without ending the send.
  EXPECT_EQ(Done[1], "clipboard text:你好");
}

TEST_F(SendTest, FileIsPastedAsAFileListAndSentOnlyByWeChat) {
  TChatAssistant& QQ = DockTo(TAssistantName::anQQ);
  const Actions FilePaste = {"clipboard files:D:\\资料\\报价单.xls copy"};
  // Blanks and line breaks around the path are trimmed before it goes into the file list. QQ gets
  // the paste but no send key.
  EXPECT_TRUE(QQ.SendFile("  D:\\资料\\报价单.xls \r\n"));
  EXPECT_EQ(Desktop.Actions(), Concat({FilePaste, CtrlV("files:D:\\资料\\报价单.xls"), PumpAndSettle, Restore}));

  TChatAssistant& WeChat = DockTo(TAssistantName::anWeChat, {0, 0, 700, 500});
  EXPECT_TRUE(WeChat.SendFile("D:\\资料\\报价单.xls"));
  // No activation is recorded because DockTo already put the window in front. Messages are pumped
  // before Alt+S, and the restore waits until after the key, so the file list stays on the
  // clipboard throughout.
  EXPECT_EQ(Desktop.Actions(), Concat({{"click $" + std::to_string(Chat) + " 600,460"},
                                       FilePaste,
                                       CtrlV("files:D:\\资料\\报价单.xls"),
                                       PumpAndSettle,
                                       AltS,
                                       Restore}));
  EXPECT_EQ(Desktop.ClipboardContent(), AgentClipboard);
}

TEST_F(SendTest, TemporaryContentIsMarkedForClipboardHistoryTools) {
  TChatAssistant& QQ = DockTo(TAssistantName::anQQ);
  TClipboardContent DuringSend;
  // The hook runs while messages are pumped. In a file send that happens before the restore, so it
  // sees the temporary content; in a text send the agent's clipboard would already be back.
  Desktop.OnProcessMessages = [&] { DuringSend = Desktop.ClipboardContent(); };
  QQ.SendFile("D:\\a.txt");
  std::vector<std::string> Formats;
  for (const auto& Item : DuringSend) Formats.push_back(Item.Format);
  // The comparison includes the order of writing. The last three are the Windows formats by which
  // clipboard monitors, the history and cloud sync are asked to leave the content out.
  EXPECT_EQ(Formats, (std::vector<std::string>{"Preferred DropEffect", "CF_HDROP",
                                               "ExcludeClipboardContentFromMonitorProcessing",
                                               "CanIncludeInClipboardHistory", "CanUploadToCloudClipboard"}));
}

TEST_F(SendTest, EmptyClipboardIsGivenBackEmpty) {
  // Replaces the content set by the fixture. An empty backup still has to be given back, otherwise
  // the sent text would remain on the clipboard.
  Desktop.SetClipboardContent({});
  TChatAssistant& QQ = DockTo(TAssistantName::anQQ);
  EXPECT_TRUE(QQ.SendTextAndImage("好的", ""));
  EXPECT_EQ(Desktop.ClipboardContent(), TClipboardContent{});
}

TEST_F(SendTest, ContentCopiedByAnotherProgramDuringTheSendIsLeftAlone) {
  TChatAssistant& QQ = DockTo(TAssistantName::anQQ);
  const TClipboardContent Newer = TScriptedDesktop::TextContent("newer");
  // Plays another program that copies something between the paste and the restore. The restore has
  // to notice that the clipboard no longer holds the content written for the send.
  Desktop.OnProcessMessages = [&] { Desktop.SetClipboardContent(Newer); };
  EXPECT_TRUE(QQ.SendFile("D:\\a.txt"));
  EXPECT_EQ(Desktop.ClipboardContent(), Newer);
  const Actions& Done = Desktop.Actions();
  EXPECT_EQ(std::count(Done.begin(), Done.end(), "clipboard restore"), 0);
}

TEST_F(SendTest, LockedClipboardPastesNothing) {
  TChatAssistant& QQ = DockTo(TAssistantName::anQQ);
  Desktop.ClipboardLocked = true;
  const std::string Picture = Temp.WriteFile("a.png", PngBytes);
  EXPECT_FALSE(QQ.SendTextAndImage("你好", Picture));
  EXPECT_FALSE(QQ.SendFile("D:\\a.txt"));
  // No Ctrl+V and no send key: the agent's old clipboard never reaches the chat.
  EXPECT_EQ(Desktop.Actions(), (Actions{"clipboard locked", "clipboard locked"}));
  // The agent is told each time.
  ASSERT_EQ(Dialogs.MessageBoxes().size(), 2u);
  EXPECT_EQ(Dialogs.MessageBoxes()[0].Text, "剪贴板正被其它程序占用，没有发送。请稍后再试。");
  EXPECT_EQ(Dialogs.MessageBoxes()[0].Flags, MsgBoxFlag::IconWarning);
  Desktop.ClipboardLocked = false;
  EXPECT_EQ(Desktop.ClipboardContent(), AgentClipboard);
}

TEST_F(SendTest, OwnWriteFailingHalfWayGivesTheAgentsClipboardBack) {
  const std::string Picture = Temp.WriteFile("a.png", PngBytes);
  struct TCase {
    const char* Name;
    // The write fails when it reaches this format, after the old content is already gone. That is
    // why each expected sequence ends with a restore, even where nothing was pasted.
    std::string BrokenFormat;
    std::function<bool(TChatAssistant&)> Send;
    bool Result;
    Actions Expected;
  };
  // A failed picture still returns true, with or without text before it, while a failed text or
  // file list returns false.
  const TCase Cases[] = {
      {"picture after the text", "CF_DIB", [&](TChatAssistant& A) { return A.PasteTextAndImage("价格", Picture); },
       true,
       Concat({{"clipboard text:价格"}, CtrlV("text:价格"), Settle, {"clipboard picture failed at CF_DIB"}, Restore})},
      {"picture alone", "CF_DIB", [&](TChatAssistant& A) { return A.PasteTextAndImage("", Picture); }, true,
       Concat({{"clipboard picture failed at CF_DIB"}, Restore})},
      {"text", "CF_UNICODETEXT", [&](TChatAssistant& A) { return A.SendTextAndImage("你好", ""); }, false,
       Concat({{"clipboard text:你好 failed at CF_UNICODETEXT"}, Restore})},
      {"file list", "CF_HDROP", [&](TChatAssistant& A) { return A.SendFile("D:\\a.txt"); }, false,
       Concat({{"clipboard files:D:\\a.txt copy failed at CF_HDROP"}, Restore})},
  };
  TChatAssistant& QQ = DockTo(TAssistantName::anQQ);
  for (const TCase& C : Cases) {
    Desktop.SetClipboardContent(AgentClipboard);
    Desktop.ClearActions();
    // In the first case the text write contains no CF_DIB and passes, so the failure hits the
    // picture write that follows.
    Desktop.BreakNextWriteAt = C.BrokenFormat;
    EXPECT_EQ(C.Send(QQ), C.Result) << C.Name;
    EXPECT_EQ(Desktop.Actions(), C.Expected) << C.Name;
    EXPECT_EQ(Desktop.ClipboardContent(), AgentClipboard) << C.Name;
  }
  // A failed text or file write is reported; nothing was pasted.
  EXPECT_EQ(Dialogs.MessageBoxes().size(), 2u);
}

TEST_F(SendTest, ClipboardUnreadableAtBackupIsNotOverwrittenLater) {
  Desktop.ClipboardLocked = true;
  TClipboardData Backup;
  // The backup reports success although the locked clipboard could not be read. It must remember
  // that as "unknown" and not as "empty", because an empty backup is restored by clearing the
  // clipboard.
  EXPECT_TRUE(Backup.BackupToData(Desktop));
  Desktop.ClipboardLocked = false;
  Desktop.WriteText("ours", true);
  // Marks the text as the program's own. Otherwise the restore could leave it alone merely for
  // looking like another program's content, and the unreadable backup would not be put to the
  // test.
  Backup.NoteOwnContent(Desktop);
  EXPECT_TRUE(Backup.RestoreToClipboard(Desktop));
  EXPECT_EQ(Desktop.ReadText(), "ours");
}

}  // namespace
