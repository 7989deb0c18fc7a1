// The one rule of sending a reply or a list line, whichever control asked:
// what reaches the chat, and what the agent is told instead.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "core/data/Unit_DataGlobals.h"
#include "core/data/Unit_Knowledge.h"
#include "core/detection/Unit_ChatAssistant.h"
#include "core/detection/Unit_DetectionGlobals.h"
#include "core/ui/Unit_KnowledgeCommands.h"
#include "core/ui/Unit_KnowledgeTree.h"
#include "support/DesktopFixture.h"
#include "support/ScriptedDialogs.h"
#include "support/TempDir.h"

namespace {

enum class TDock { None, QQ, WeChat };
enum class TFile { Present, Missing, Empty, OverWeChatLimit };

// Runs a send against a scripted desktop: Dock puts a messenger in front, MakeFile and AddItem
// supply what is to be sent, and Outcome reads from the recorded actions what arrived. The global
// KnowledgeList points at Items for the life of a test.
class KnowledgeSendTest : public TDesktopFixture {
 protected:
  KnowledgeSendTest() {
    // Filled first, because Dock looks up the matching assistant here.
    Assistants.InitAssistantList();
    SavedItems = KnowledgeList;
    KnowledgeList = &Items;
  }
  ~KnowledgeSendTest() override {
    KnowledgeList = SavedItems;
    // The docked assistant comes from this fixture's own list and must not outlive it.
    CurrentChatAssistant = nullptr;
  }

  void Dock(TDock ADock) {
    // Cleared first, so a case with nothing docked does not inherit the previous case's messenger.
    CurrentChatAssistant = nullptr;
    if (ADock == TDock::None) return;
    TScriptedWindow Window = ADock == TDock::QQ ? TScriptedWindow{.ClassName = "TXGuiFoundation",
                                                                  .Text = "客户甲",
                                                                  .Style = MessengerStyle::QQ,
                                                                  .StyleEx = MessengerStyle::QQEx}
                                                : TScriptedWindow{.ClassName = "WeChatMainWndForPC", .Text = "微信"};
    Window.NormalRect = {0, 0, 700, 500};
    const TWnd Chat = Desktop.AddWindow(Window);
    Desktop.SetForeground(Chat);
    ChatWindowParams.Init_By(Chat);
    CurrentChatAssistant = Assistants.GetMatchedAssistant(ChatWindowParams);
    // ASSERT_NE returns from the function on failure and so needs Dock to stay void.
    ASSERT_NE(CurrentChatAssistant, nullptr);
  }

  std::string MakeFile(TFile AState) {
    const std::string Path = Temp.FilePath("报价单.xls");
    // Every case uses the same path; the file of the case before has to go, or Missing would find
    // it. Removing a file that is not there is no error.
    std::filesystem::remove(Path);
    if (AState == TFile::Missing) return Path;
    Temp.WriteFile("报价单.xls", AState == TFile::Empty ? "" : "x");
    // Grows the one-byte file to a single byte over the limit without writing that much content.
    if (AState == TFile::OverWeChatLimit) std::filesystem::resize_file(Path, WeChatMaxFileBytes + 1);
    return Path;
  }

  std::int32_t AddItem(TKnowledgeContentType AType, const std::string& APhrase, const std::string& AImage,
                       const std::string& AFile) {
    auto Item = std::make_unique<TKnowledge>();
    // IDs count up from 1 and are not reused, so items left by earlier cases cannot be mistaken
    // for the current one.
    Item->KnowledgeID = ++LastID;
    Item->FolderID = 1;
    Item->SetContentTypeT(AType);
    Item->Phrase = APhrase;
    Item->ImageFilePath = AImage;
    Item->AttachmentFilePath = AFile;
    // The ID is read from the stored item, since Item is empty after the move.
    return Items.Add(std::move(Item))->KnowledgeID;
  }

  // What reached the chat: the pasted kinds in order, then "+key" when the
  // send key was pressed.
  std::string Outcome() const {
    std::string Pasted;
    bool Key = false;
    for (const std::string& Action : Desktop.Actions()) {
      if (Action.rfind("paste ", 0) == 0) {
        // The kind runs from after "paste " to the colon or, without one, to the end: in "paste
        // text:你好" the colon is at 10, so 10 - 6 = 4 characters give "text".
        const std::string Kind = Action.substr(6, Action.find(':') == std::string::npos ? std::string::npos
                                                                                         : Action.find(':') - 6);
        Pasted += (Pasted.empty() ? "" : ",") + Kind;
      }
      // Whether the sending was done by S or by Enter makes no difference to the outcome.
      if (Action == "down S" || Action == "down Enter") Key = true;
    }
    return Pasted + (Key ? "+key" : "");
  }

  TChatAssistantList Assistants;
  TScriptedDialogs Dialogs;
  TTempDir Temp;
  TKnowledgeList Items;
  TKnowledgeList* SavedItems = nullptr;
  std::int32_t LastID = 0;
};

// Goes through kind, messenger, file state and way of asking. A phrase gets the send key only with
// shSend; a double-click merely pastes it. A file is sent on a double-click as well, but on
// shPaste it stays out of the chat. No key follows a file in QQ, while WeChat gets one.
TEST_F(KnowledgeSendTest, RepliesOfTheKnowledgeGoAsTheirKindAndTheWayAsked) {
  using K = TKnowledgeContentType;
  using H = TSendHow;
  struct TCase {
    const char* What;
    TDock Docked;
    K Kind;
    bool WithPicture;
    TFile File;
    H How;
    std::string Outcome;
    std::string Refusal;
  };
  // In these rows only WeChat's size rules give a refusal text; a missing file and an absent chat
  // window fail without one.
  const std::vector<TCase> Cases = {
      {"phrase sent", TDock::QQ, K::ctPhrase, false, TFile::Present, H::shSend, "text+key", ""},
      {"phrase pasted", TDock::QQ, K::ctPhrase, false, TFile::Present, H::shPaste, "text", ""},
      {"phrase double-clicked", TDock::QQ, K::ctPhrase, false, TFile::Present, H::shDoubleClick, "text", ""},
      {"phrase and picture sent", TDock::QQ, K::ctPhrase, true, TFile::Present, H::shSend, "text,picture+key", ""},
      {"nothing docked", TDock::None, K::ctPhrase, true, TFile::Present, H::shSend, "", ""},
      {"file sent to QQ", TDock::QQ, K::ctAttachment, false, TFile::Present, H::shSend, "files", ""},
      {"file double-clicked", TDock::QQ, K::ctAttachment, false, TFile::Present, H::shDoubleClick, "files", ""},
      {"a file is never only pasted", TDock::QQ, K::ctAttachment, false, TFile::Present, H::shPaste, "", ""},
      {"file sent to WeChat", TDock::WeChat, K::ctAttachment, false, TFile::Present, H::shSend, "files+key", ""},
      {"missing file: the row says so", TDock::QQ, K::ctAttachment, false, TFile::Missing, H::shSend, "", ""},
      {"too large for WeChat", TDock::WeChat, K::ctAttachment, false, TFile::OverWeChatLimit, H::shSend, "",
       HintWeChatTooLarge},
      {"too large is fine for QQ", TDock::QQ, K::ctAttachment, false, TFile::OverWeChatLimit, H::shSend, "files", ""},
      {"empty for WeChat", TDock::WeChat, K::ctAttachment, false, TFile::Empty, H::shSend, "", HintWeChatEmpty},
      {"file, nothing docked", TDock::None, K::ctAttachment, false, TFile::Present, H::shSend, "", ""},
  };
  for (const TCase& C : Cases) {
    Dock(C.Docked);
    const std::string Picture = C.WithPicture ? Temp.WriteFile("笑脸.png", "\x89PNG\r\n\x1a\n-") : "";
    const std::string File = MakeFile(C.File);
    const std::int32_t ID = AddItem(C.Kind, C.Kind == K::ctPhrase ? "亲，在的" : "", Picture,
                                    C.Kind == K::ctAttachment ? File : "");
    // Docking and the previous case may have left actions; Outcome is to see this send alone.
    Desktop.ClearActions();
    // The leftover text shows whether SendItem sets Refusal itself: the rows expecting "" fail if
    // it is left untouched.
    std::string Refusal = "stale";
    const bool Sent = TKnowledgeSend::SendItem(ID, C.How, Refusal);
    EXPECT_EQ(Outcome(), C.Outcome) << C.What;
    EXPECT_EQ(Sent, !C.Outcome.empty()) << C.What;
    EXPECT_EQ(Refusal, C.Refusal) << C.What;
  }
  std::string Refusal;
  EXPECT_FALSE(TKnowledgeSend::SendItem(987654, TSendHow::shSend, Refusal));
}

TEST_F(KnowledgeSendTest, ListLinesGoAsTheirListSendsThem) {
  using L = TListKind;
  using H = TSendHow;
  const std::string Picture = Temp.WriteFile("笑脸.png", "\x89PNG\r\n\x1a\n-");
  const std::string File = MakeFile(TFile::Present);
  const std::string Missing = Temp.FilePath("没有.doc");
  struct TCase {
    const char* What;
    L Kind;
    std::string Line;
    H How;
    std::string Outcome;
    std::string Refusal;
  };
  // Blanks around a stored path are ignored, and a blank line sends nothing. A missing picture is
  // dropped silently while a missing file reports HintFileMissing, unlike a knowledge item whose
  // file is gone, which gives no text.
  const std::vector<TCase> Cases = {
      {"public phrase", L::lkPublicPhrases, "你好#13#10再见", H::shSend, "text+key", ""},
      {"public phrase pasted", L::lkPublicPhrases, "你好", H::shPaste, "text", ""},
      {"quick phrase", L::lkQuickPhrases, "马上发货", H::shSend, "text+key", ""},
      {"blank line", L::lkQuickPhrases, "  ", H::shSend, "", ""},
      {"picture", L::lkPublicImages, " " + Picture + " ", H::shSend, "picture+key", ""},
      {"picture gone", L::lkPublicImages, Missing, H::shSend, "", ""},
      {"file", L::lkPublicAttachments, File, H::shSend, "files", ""},
      {"file gone", L::lkPublicAttachments, Missing, H::shSend, "", HintFileMissing},
      {"file never only pasted", L::lkPublicAttachments, File, H::shPaste, "", ""},
  };
  for (const TCase& C : Cases) {
    Dock(TDock::QQ);
    Desktop.ClearActions();
    std::string Refusal = "stale";
    const bool Sent = TKnowledgeSend::SendListLine(C.Kind, C.Line, C.How, Refusal);
    EXPECT_EQ(Outcome(), C.Outcome) << C.What;
    EXPECT_EQ(Sent, !C.Outcome.empty()) << C.What;
    EXPECT_EQ(Refusal, C.Refusal) << C.What;
  }
  // The line breaks of a stored line reach the chat as line breaks.
  Dock(TDock::QQ);
  Desktop.ClearActions();
  std::string Refusal;
  TKnowledgeSend::SendListLine(L::lkPublicPhrases, "你好#13#10再见", H::shSend, Refusal);
  // Outcome names only the kind, so the pasted text is checked in the raw action.
  EXPECT_NE(std::find(Desktop.Actions().begin(), Desktop.Actions().end(), "paste text:你好\r\n再见"),
            Desktop.Actions().end());
  Dock(TDock::None);
  EXPECT_FALSE(TKnowledgeSend::SendListLine(L::lkQuickPhrases, "马上发货", H::shSend, Refusal));
}

}  // namespace
