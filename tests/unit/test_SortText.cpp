/*
 * Checks how IDs are ordered by a comma-separated sort text, and how attachment lists are counted
 * and shown. The comparison exists twice, as a search in the text and as a prebuilt index, and
 * random texts hold the two to the same answers. SortByText is then checked for each variant,
 * including with a text made by MakeSortText.
 */
#include <gtest/gtest.h>

#include <random>

#include "core/data/Unit_AttachmentText.h"
#include "core/data/Unit_SortText.h"

namespace {

TEST(CompareID_InIDs, ListedFirstInTextOrderUnlistedAfter) {
  struct TCase {
    std::int32_t ID1, ID2;
    const char* Text;
    int Expected;
  };
  // Pieces match as whole text and not as numbers: "012" does not list 12, so 12 sorts after 3.
  // For a repeated ID the first place counts, so in "3,1,3" the 3 comes before the 1.
  const TCase Cases[] = {
      {3, 3, "1,2", 0},    {1, 2, "2,1", 1},   {2, 1, "2,1", -1},   {5, 6, "1,2", 0},
      {5, 1, "1,2", 1},    {1, 5, "1,2", -1},  {1, 2, "", 0},       {1, 11, "11,21", 1},  // 1 is not in 11
      {3, 1, "3,3,1", -1}, {1, 3, "3,1,3", 1}, {-1, 2, "-1,2", -1}, {12, 3, "012,3", 1},
  };
  for (const TCase& C : Cases) {
    EXPECT_EQ(CompareID_InIDs(C.ID1, C.ID2, C.Text), C.Expected) << C.ID1 << " vs " << C.ID2 << " in " << C.Text;
    EXPECT_EQ(TSortTextIndex(C.Text).Compare(C.ID1, C.ID2), C.Expected) << C.Text;
  }
}

TEST(CompareID_InIDs, IndexAgreesWithTheTextSearch) {
  // The fixed seed gives the same texts on every run, so a failure can be repeated.
  std::mt19937 Random(7);
  for (int Round = 0; Round < 300; ++Round) {
    std::string Text;
    const int Count = static_cast<int>(Random() % 8);
    for (int i = 0; i < Count; ++i) {
      if (i > 0) Text += ",";
      if (Random() % 6 == 0) continue;  // an empty piece
      // Gives -1 to 10, the same range the loops below compare. With at most seven pieces for
      // twelve values, each round also covers unlisted IDs.
      Text += std::to_string(static_cast<int>(Random() % 12) - 1);
    }
    const TSortTextIndex Index(Text);
    for (std::int32_t A = -1; A < 11; ++A)
      for (std::int32_t B = -1; B < 11; ++B)
        ASSERT_EQ(Index.Compare(A, B), CompareID_InIDs(A, B, Text)) << A << "," << B << " in " << Text;
  }
}

std::vector<std::int32_t> Sorted(std::vector<std::int32_t> AIDs, const char* AText, TSortTextVariant AVariant) {
  SortByText(AIDs, AText, AVariant, [](std::int32_t ID) { return ID; });
  return AIDs;
}

using V = std::vector<std::int32_t>;

TEST(SortByText, EachVariantAsTabled) {
  struct TCase {
    TSortTextVariant Variant;
    V IDs;
    const char* Text;
    V Expected;
  };
  const auto Boards = TSortTextVariant::stvBoards;
  const auto Folders = TSortTextVariant::stvFolders;
  const auto Knowledge = TSortTextVariant::stvKnowledge;
  // The variants differ in the IDs that are not listed. Folders puts them in ascending order and
  // Knowledge keeps their given order. Boards swaps: with "3", board 3 trades places with 1,
  // giving 3,2,1 and not 3,1,2.
  const TCase Cases[] = {
      {Folders, {5, 2, 9, 7}, "9,5", {9, 5, 2, 7}},
      {Folders, {5, 2, 9, 7}, "", {2, 5, 7, 9}},
      {Folders, {5, 2, 9, 7}, "7,42,2", {7, 2, 5, 9}},  // 42 no longer exists
      {Knowledge, {5, 2, 9, 7}, "", {5, 2, 9, 7}},
      {Knowledge, {5, 2, 9, 7}, "9,5", {9, 5, 2, 7}},
      {Knowledge, {1, 3}, "3,3,1", {3, 1}},
      {Boards, {1, 2, 3}, "3", {3, 2, 1}},
      {Boards, {1, 2, 3, 4}, "2,1", {2, 1, 3, 4}},
      {Boards, {3, 1, 2}, "", {3, 1, 2}},
      {Boards, {}, "1", {}},
  };
  for (const TCase& C : Cases)
    EXPECT_EQ(Sorted(C.IDs, C.Text, C.Variant), C.Expected) << C.Text << " variant " << static_cast<int>(C.Variant);
}

TEST(SortByText, MakeSortTextJoinsWithCommas) {
  EXPECT_EQ(MakeSortText({12, 3, 7}), "12,3,7");
  EXPECT_EQ(MakeSortText({}), "");
  // The joined text works as sort input again: 12, 3 and 7 lead, then the unlisted 1 and 2 follow
  // by ID.
  EXPECT_EQ(Sorted({1, 2, 3, 12, 7}, MakeSortText({12, 3, 7}).c_str(), TSortTextVariant::stvFolders),
            (V{12, 3, 7, 1, 2}));
}

TEST(AttachmentText, CountsLinesAndMakesTheHint) {
  EXPECT_EQ(AttachmentCount(""), 0);
  EXPECT_EQ(AttachmentCount("D:\\a\\报价单.xls"), 1);
  EXPECT_EQ(AttachmentCount("D:\\a.txt\r\nD:\\b.txt\r\n"), 2);
  // An empty line between two paths counts, but a line break at the very end adds nothing.
  EXPECT_EQ(AttachmentCount("D:\\a.txt\n\nD:\\b.txt"), 3);
  EXPECT_EQ(MakeAttachmentHintText("D:\\a\\报价单.xls"), "[1个文件]\r\n\r\n报价单.xls\r\n\r\n");
  EXPECT_EQ(MakeAttachmentHintText(""), "[0个文件]\r\n\r\n");
  // Only the file name is shown, cut after the last slash of either kind.
  EXPECT_EQ(MakeAttachmentHintText("a.txt\r\n/home/x/b.txt\r\n"), "[2个文件]\r\n\r\na.txt\r\n\r\nb.txt\r\n\r\n");
}

}  // namespace
