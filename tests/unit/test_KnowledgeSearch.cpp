/*
 * Tests the knowledge search against a small in-memory knowledge base, and the text form of its
 * global shortcut. The fixture points the global lists at its own members and calls Fill to build
 * the index; the tests then query it, largely by pinyin initials, and change the data. An edit
 * takes two steps, first the list itself, then the Search call that brings the index up to date.
 * The phrase lists are plain text in TSys and are taken again by SyncPhraseLists instead.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <utility>

#include "core/data/Unit_Board.h"
#include "core/data/Unit_DataGlobals.h"
#include "core/data/Unit_Folder.h"
#include "core/data/Unit_Knowledge.h"
#include "core/data/Unit_Sys.h"
#include "core/detection/Unit_DetectionGlobals.h"
#include "core/ui/Unit_KnowledgeSearch.h"

namespace {

bool NoFile(const std::string&) { return false; }
// The pictures of the test exist; nothing else does.
bool PictureFile(const std::string& APath) { return APath.starts_with("/pics/"); }

// The knowledge base in memory, put where the search reads it for the
// test's life.
class KnowledgeSearchTest : public ::testing::Test {
 protected:
  KnowledgeSearchTest() {
    // Taken before the globals are redirected; the destructor reads the four back by index, so
    // this order must match.
    Saved = {Sys, BoardList, FolderList, KnowledgeList};
    Sys = &FSys;
    BoardList = &FBoards;
    FolderList = &FFolders;
    KnowledgeList = &FItems;
    AddBoard(1, "售后");
    AddBoard(2, "发货");
    AddFolder(10, 1, "常用");
    AddFolder(20, 2, "快递");
    AddItem(1, 10, "你好，请问有什么可以帮您", "");
    AddItem(2, 20, "今天发货", "");
    AddItem(3, 20, "", "/pics/报价单.png");
    FSys.PublicPhrasesText = "欢迎光临\r\n\r\n再见#13#10慢走";
    FSys.QuickPhrasesText = "好的";
    // Fill comes last, since it reads the data added above through the redirected globals.
    Search.Fill();
  }
  // The body runs before the members are destroyed, so the globals are not left pointing at them.
  ~KnowledgeSearchTest() override {
    Sys = std::get<0>(Saved);
    BoardList = std::get<1>(Saved);
    FolderList = std::get<2>(Saved);
    KnowledgeList = std::get<3>(Saved);
  }

  void AddBoard(std::int32_t AID, const char* AName) {
    auto B = std::make_unique<TBoard>();
    B->BoardID = AID;
    B->BoardName = AName;
    FBoards.Add(std::move(B));
  }
  void AddFolder(std::int32_t AID, std::int32_t ABoard, const char* AName) {
    auto F = std::make_unique<TFolder>();
    F->FolderID = AID;
    F->BoardID = ABoard;
    F->FolderName = AName;
    FFolders.Add(std::move(F));
  }
  void AddItem(std::int32_t AID, std::int32_t AFolder, const char* APhrase, const char* AImage) {
    auto K = std::make_unique<TKnowledge>();
    K->KnowledgeID = AID;
    K->FolderID = AFolder;
    K->Phrase = APhrase;
    K->ImageFilePath = AImage;
    FItems.Add(std::move(K));
  }

  // Reduces the rows to kind and ID, in the order Query returned them. NoFile reports every
  // picture as missing, yet replies are still found by a picture's name, as the "jmb" steps rely
  // on.
  std::vector<std::pair<TSearchKind, std::int32_t>> Found(const char* AQuery) const {
    std::vector<std::pair<TSearchKind, std::int32_t>> Result;
    for (const TSearchRow& Row : Search.Query(AQuery, &NoFile)) Result.emplace_back(Row.Kind, Row.ID);
    return Result;
  }

  std::tuple<TSys*, TBoardList*, TFolderList*, TKnowledgeList*> Saved;
  TSys FSys;
  TBoardList FBoards;
  TFolderList FFolders;
  TKnowledgeList FItems;
  TKnowledgeSearch Search;
};

constexpr auto K = TSearchKind::skKnowledge;
constexpr auto P = TSearchKind::skPublicPhrase;
constexpr auto Q = TSearchKind::skQuickPhrase;
using TFound = std::vector<std::pair<TSearchKind, std::int32_t>>;

TEST_F(KnowledgeSearchTest, RowsReadAsTheTreeWithWhereTheyLive) {
  const auto Rows = Search.Query("nh", &NoFile);
  ASSERT_EQ(Rows.size(), 1u);
  EXPECT_EQ(Rows[0].Text, "你好，请问有什么可以帮您");
  EXPECT_EQ(Rows[0].Location, "售后/常用");
  EXPECT_EQ(Rows[0].ImageIndex, KnowledgeImage::Phrase);
  EXPECT_FALSE(Rows[0].IsAttachment);

  // Item 3 has no phrase, so its row shows the picture's file name in brackets; "bjd" are the
  // pinyin initials of that name, 报价单.
  const auto Picture = Search.Query("bjd", &PictureFile);
  ASSERT_EQ(Picture.size(), 1u);
  EXPECT_EQ(Picture[0].Text, "[报价单.png]");
  EXPECT_EQ(Picture[0].Location, "发货/快递");

  const auto Lists = Search.Query("zj", &NoFile);
  ASSERT_EQ(Lists.size(), 1u);
  EXPECT_EQ(Lists[0].Kind, P);
  // The stored #13#10 is shown as one blank, which keeps the row on a single line.
  EXPECT_EQ(Lists[0].Text, "再见 慢走");
  EXPECT_EQ(Lists[0].Location, SearchLocationPublicPhrases);
  // For a phrase list the ID is the zero-based line, here 0 for the only quick phrase.
  EXPECT_EQ(Found("hd"), (TFound{{Q, 0}}));
  EXPECT_TRUE(Found("  ").empty());

  // A team board's reply names its board as the team's.
  AddBoard(1000000001, "团队话术");
  AddFolder(1000000002, 1000000001, "退换");
  AddItem(1000000003, 1000000002, "七天无理由退换", "");
  Search.Fill();
  const auto Team = Search.Query("qtwly", &NoFile);
  ASSERT_EQ(Team.size(), 1u);
  EXPECT_EQ(Team[0].Location, "团队·团队话术/退换");
  EXPECT_TRUE(Found("").empty());
}

// Runs edits through the incremental calls instead of a new Fill. Each step starts from the data
// the steps before it left, so their order matters: item 4 must be added before it can be
// reworded, moved to folder 30 and then lost with that folder.
TEST_F(KnowledgeSearchTest, EachEditReachesTheIndexAndTellsTheList) {
  int Told = 0;
  Search.OnChanged = [&] { ++Told; };
  struct TStep {
    const char* What;
    std::function<void()> Edit;
    const char* Query;
    TFound Expected;
  };
  const TStep Steps[] = {
      {"add", [&] { AddItem(4, 10, "快递到了", ""), Search.PutItem(4); }, "kddl", {{K, 4}}},
      {"change", [&] { FItems.Find_ByKnowledgeID(4)->Phrase = "已签收", Search.PutItem(4); }, "kddl", {}},
      {"folder renamed: its items by the new name",
       [&] { FFolders.Find_ByFolderID(10)->FolderName = "售前", Search.PutFolder(10); },
       "shouqian",
       {{K, 1}, {K, 4}}},
      {"folder moved: the items go along",
       [&] { FFolders.Find_ByFolderID(10)->BoardID = 2, Search.PutFolder(10); },
       "yqs",
       {{K, 4}}},
      {"item moved to a folder that was not known yet",
       [&] { AddFolder(30, 1, "新"), FItems.Find_ByKnowledgeID(4)->FolderID = 30, Search.PutItem(4); },
       "xin",
       {{K, 4}}},
      {"picture renamed: every reply showing it",
       [&] {
         AddItem(5, 10, "", "/pics/报价单.png");
         Search.PutItem(5);
         for (const auto& I : FItems.Items())
           if (I->ImageFilePath == "/pics/报价单.png") I->ImageFilePath = "/pics/价目表.png";
         // Both items already carry the new path when this is called with it; the single call then
         // has to cover every reply that shows the picture.
         Search.PutItemsWithPicture("/pics/价目表.png");
       },
       "jmb",
       {{K, 3}, {K, 5}}},
      {"deleted", [&] { FItems.Remove(FItems.Find_ByKnowledgeID(5)), Search.RemoveItem(5); }, "jmb", {{K, 3}}},
      {"item whose folder is gone", [&] { FItems.Find_ByKnowledgeID(3)->FolderID = 99, Search.PutItem(3); }, "jmb", {}},
      {"folder deleted", [&] { FFolders.Remove(FFolders.Find_ByFolderID(30)), Search.PutFolder(30); }, "xin", {}},
      {"board deleted", [&] { Search.RemoveBoard(2); }, "ykkyb", {}},
  };
  for (const TStep& S : Steps) {
    SCOPED_TRACE(S.What);
    const int Before = Told;
    S.Edit();
    // Only growth is asked for, so one edit may tell the list more than once.
    EXPECT_GT(Told, Before);
    TFound Now = Found(S.Query);
    // The steps list their finds by kind and ID; sorting leaves Query's own order out of the
    // comparison.
    std::sort(Now.begin(), Now.end());
    EXPECT_EQ(Now, S.Expected);
  }
}

TEST_F(KnowledgeSearchTest, PhraseListsAreTakenAgainOnlyWhenTheirTextChanged) {
  EXPECT_FALSE(Search.SyncPhraseLists());
  FSys.QuickPhrasesText = "好的\r\n稍等";
  EXPECT_TRUE(Search.SyncPhraseLists());
  EXPECT_FALSE(Search.SyncPhraseLists());
  EXPECT_EQ(Found("sd"), (TFound{{Q, 1}}));
  FSys.PublicPhrasesText.clear();
  // An emptied list counts as a change, and its old lines must leave the index.
  EXPECT_TRUE(Search.SyncPhraseLists());
  EXPECT_TRUE(Found("hygl").empty());
}

TEST_F(KnowledgeSearchTest, NothingIsSentWithoutADockedChatWindowOrAnEntry) {
  // With an assistant docked the calls below could really send, so the test stops here.
  ASSERT_EQ(CurrentChatAssistant, nullptr);
  std::string Refusal;
  for (const TSearchSendHow How : {TSearchSendHow::shSend, TSearchSendHow::shPaste, TSearchSendHow::shDoubleClick}) {
    EXPECT_FALSE(Search.Send(K, 1, How, Refusal));
    EXPECT_FALSE(Search.Send(P, 0, How, Refusal));
    // 404 is no item and 7 lies past the single quick phrase; like the absent chat window, they
    // are refused without a word to the agent.
    EXPECT_FALSE(Search.Send(K, 404, How, Refusal));
    EXPECT_FALSE(Search.Send(Q, 7, How, Refusal));
    EXPECT_TRUE(Refusal.empty());
  }
}

TEST(SearchShortcut, TextsOfCombinations) {
  struct TCase {
    const char* Text;
    // The flags stand for Ctrl, Alt, Shift and Win in that order, then comes the key code: F1 is
    // 0x70 and F12 is 0x7B. No value means the text must be refused.
    std::optional<TShortcutKey> Key;
    const char* Back;
  };
  const TCase Cases[] = {
      {"Ctrl+Alt+F", TShortcutKey{true, true, false, false, 'F'}, "Ctrl+Alt+F"},
      {" ctrl + alt + f ", TShortcutKey{true, true, false, false, 'F'}, "Ctrl+Alt+F"},
      {"Alt+Shift+7", TShortcutKey{false, true, true, false, '7'}, "Alt+Shift+7"},
      {"Win+F12", TShortcutKey{false, false, false, true, 0x7B}, "Win+F12"},
      {"Control+F1", TShortcutKey{true, false, false, false, 0x70}, "Ctrl+F1"},
      {"Shift+F", std::nullopt, ""},       // would take a letter from typing
      {"F", std::nullopt, ""},             // no modifier
      {"Ctrl+Ctrl+F", std::nullopt, ""},   // twice
      {"Ctrl+Alt+", std::nullopt, ""},     // no key
      {"Ctrl+Alt+F13", std::nullopt, ""},  // beyond F12
      {"Ctrl+Hyper+F", std::nullopt, ""},  // unknown modifier
      {"Ctrl+Alt+Enter", std::nullopt, ""},
      {"", std::nullopt, ""},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Text);
    const auto Key = ParseShortcutText(C.Text);
    EXPECT_EQ(Key, C.Key);
    if (Key) {
      EXPECT_EQ(ShortcutText(*Key), C.Back);
    }
  }
  // The second argument is the outcome of registering, or no value for a text that could not be
  // parsed. Registered and unsupported both stay silent.
  EXPECT_EQ(SearchShortcutNotice("Ctrl+Alt+F", TShortcutRegistration::srTaken),
            "全局快捷键 Ctrl+Alt+F 已被其他程序占用，搜索框仍可用 Ctrl+F 打开。");
  EXPECT_EQ(SearchShortcutNotice("F", std::nullopt), "全局快捷键 F 无法识别，搜索框仍可用 Ctrl+F 打开。");
  EXPECT_EQ(SearchShortcutNotice("Ctrl+Alt+F", TShortcutRegistration::srRegistered), "");
  EXPECT_EQ(SearchShortcutNotice("Ctrl+Alt+F", TShortcutRegistration::srUnsupported), "");
}

}  // namespace
