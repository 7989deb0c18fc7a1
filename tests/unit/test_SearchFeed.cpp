/*
 * Checks the path from stored phrases, folders and knowledge items to search hits. Phrase list
 * text is split into entries whose ID is the index of their line, and that index leads back to the
 * phrase. The larger test fills one index from folders, items and two phrase texts, then queries
 * it by pinyin and file name. Phrase IDs start at 0 in each list, so an ID identifies a hit only
 * together with its kind.
 */
#include <gtest/gtest.h>

#include <memory>

#include "core/data/Unit_Folder.h"
#include "core/data/Unit_Knowledge.h"
#include "core/ui/Unit_SearchFeed.h"

namespace {

std::vector<std::int32_t> IDsOf(const std::vector<TSearchHit>& AHits) {
  std::vector<std::int32_t> IDs;
  for (const auto& H : AHits) IDs.push_back(H.ID);
  return IDs;
}

TEST(SearchFeed, PhraseListLines) {
  const std::string Text = "你好\r\n\r\n谢谢#13#10再见\r\n  \r\n好的";
  const auto Entries = SearchEntriesOfPhraseList(TSearchKind::skPublicPhrase, Text);
  ASSERT_EQ(Entries.size(), 3u);
  const std::pair<std::int32_t, const char*> Expected[] = {{0, "你好"}, {2, "谢谢\r\n再见"}, {4, "好的"}};
  for (std::size_t i = 0; i < Entries.size(); ++i) {
    EXPECT_EQ(Entries[i].ID, Expected[i].first);
    EXPECT_EQ(Entries[i].Kind, TSearchKind::skPublicPhrase);
    EXPECT_EQ(Entries[i].Phrase, Expected[i].second);
    EXPECT_EQ(PhraseOfPhraseListLine(Text, Entries[i].ID), Expected[i].second);
  }
  EXPECT_EQ(PhraseOfPhraseListLine(Text, 5), "");
  EXPECT_EQ(PhraseOfPhraseListLine(Text, -1), "");
  EXPECT_TRUE(SearchEntriesOfPhraseList(TSearchKind::skQuickPhrase, "").empty());
}

TEST(SearchFeed, FillFromTheLists) {
  TFolderList Folders;
  auto AddFolder = [&](std::int32_t AID, std::int32_t ABoard, const char* AName) {
    auto F = std::make_unique<TFolder>();
    F->FolderID = AID;
    F->BoardID = ABoard;
    F->FolderName = AName;
    Folders.Add(std::move(F));
  };
  AddFolder(10, 1, "售后");
  AddFolder(20, 2, "发货");
  TKnowledgeList Items;
  auto AddItem = [&](std::int32_t AID, std::int32_t AFolder, const char* APhrase, const char* AImage,
                     const char* AFiles) {
    auto K = std::make_unique<TKnowledge>();
    K->KnowledgeID = AID;
    K->FolderID = AFolder;
    K->Phrase = APhrase;
    K->ImageFilePath = AImage;
    K->AttachmentFilePath = AFiles;
    Items.Add(std::move(K));
  };
  AddItem(1, 10, "请提供订单号", "", "");
  AddItem(2, 20, "", "images\\快递单.png", "");
  AddItem(3, 20, "", "", "C:\\资料\\报价单.xlsx\r\nC:\\资料\\合同.pdf\r\n");
  AddItem(4, 99, "你好，无处安放", "", "");  // its folder is gone

  TSearchIndex Index;
  // Put in before the fill to prove that filling replaces earlier content. The count of 6 is three
  // items with a folder, two public phrases and one quick phrase.
  Index.Put({.ID = 77, .Kind = TSearchKind::skKnowledge, .Phrase = "filled over"});
  FillSearchIndex(Index, Folders, Items, "你好呀\r\n\r\n快递查询", "你好");
  EXPECT_EQ(Index.Count(), 6u);
  EXPECT_EQ(Index.FolderCount(), 2u);
  EXPECT_TRUE(Index.Query("filled").empty());

  struct TCase {
    const char* Query;
    std::vector<std::int32_t> IDs;
  };
  // Folder names match too: "fh" finds both items of folder 20. Of a path only the file name is
  // searched, so the directories "资料" and "images" find nothing.
  const TCase Cases[] = {
      {"ddh", {1}},   {"kdd", {2}},     {"bjd", {3}},   {"ht", {3}},  {"xlsx", {3}},  {"资料", {}},
      {"images", {}}, {"shouhou", {1}}, {"fh", {2, 3}}, {"wcaf", {}}, {"nh", {0, 0}},  // the quick phrase (whole)
                                                                                       // before the public one
  };
  for (const auto& C : Cases) EXPECT_EQ(IDsOf(Index.Query(C.Query)), C.IDs) << C.Query;

  const auto Hits = Index.Query("kd");
  ASSERT_EQ(Hits.size(), 2u);
  EXPECT_EQ(Hits[0].Kind, TSearchKind::skPublicPhrase);  // "快递查询": prefix, shorter
  EXPECT_EQ(Hits[0].ID, 2);
  EXPECT_EQ(Hits[1].Kind, TSearchKind::skKnowledge);  // "快递单.png"
  // The item itself sets no board; 2 is the board of its folder 20.
  EXPECT_EQ(Hits[1].BoardID, 2);
}

}  // namespace
