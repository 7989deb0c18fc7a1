/*
 * Checks the display and decision rules of the knowledge tree and the public menus as plain
 * function calls. The rules get values such as a file size, a node kind or a position, and where
 * they ask about files they are handed FakeExists, so no real file is needed. ExistingFiles is
 * what that function sees; the tests share it, and one that depends on a file assigns it first.
 * The larger rules are tables, where one row is one rule or one edge.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "core/data/Unit_Folder.h"
#include "core/data/Unit_Knowledge.h"
#include "core/ui/Unit_KnowledgeTree.h"

namespace {

std::set<std::string> ExistingFiles;
// Compares the exact text, so a path with blanks around it is found only if the rule trims it
// before asking.
bool FakeExists(const std::string& APath) { return ExistingFiles.contains(APath); }

std::string Repeat(const std::string& AText, int ACount) {
  std::string Result;
  for (int I = 0; I < ACount; ++I) Result += AText;
  return Result;
}

struct TRowCase {
  // Becomes part of the test's name, so it may hold only letters, digits and underscores and must
  // differ from the other rows.
  const char* Name;
  TKnowledgeContentType Type;
  std::string Phrase;
  std::string Picture;
  std::string Attachment;
  std::string Text;
  int Image;
  bool FileIcon;
};

class KnowledgeRowTest : public ::testing::TestWithParam<TRowCase> {};

TEST_P(KnowledgeRowTest, ShowsTextAndPictureByTheRules) {
  ExistingFiles = {"D:\\pics\\a.png", "C:\\files\\报价单.xls", "/home/agent/a.png"};
  const TRowCase& C = GetParam();
  TKnowledge Item;
  Item.KnowledgeID = 7;
  Item.SetContentTypeT(C.Type);
  Item.Phrase = C.Phrase;
  Item.ImageFilePath = C.Picture;
  Item.AttachmentFilePath = C.Attachment;
  const TNodeDisplay D = KnowledgeNodeDisplay(&Item, 7, &FakeExists);
  EXPECT_EQ(D.Text, C.Text);
  EXPECT_EQ(D.ImageIndex, C.Image);
  EXPECT_EQ(!D.IconFilePath.empty(), C.FileIcon);
}

const auto Phrase = TKnowledgeContentType::ctPhrase;
const auto File = TKnowledgeContentType::ctAttachment;
const std::string Ascii40 = "0123456789012345678901234567890123456789";

// A row has room for 38: longer text is cut to 35 plus three dots. A picture label takes its share
// first, so with [a.png], 7 long, 28 + 3 + 7 makes 38 again. A missing picture gives no label, and
// its room goes back to the phrase. Two attachment paths in one item do not name one existing file
// and count as invalid.
INSTANTIATE_TEST_SUITE_P(
    Cases, KnowledgeRowTest,
    ::testing::Values(
        TRowCase{"short", Phrase, "你好", "", "", "你好", 6, false},
        TRowCase{"forty_ascii", Phrase, Ascii40, "", "", Ascii40.substr(0, 35) + "...", 6, false},
        TRowCase{"thirty_eight_fits", Phrase, Ascii40.substr(0, 38), "", "", Ascii40.substr(0, 38), 6, false},
        TRowCase{"with_picture", Phrase, Ascii40, "D:\\pics\\a.png", "", Ascii40.substr(0, 28) + "...[a.png]", 6, true},
        TRowCase{"posix_picture", Phrase, "hi", "/home/agent/a.png", "", "hi[a.png]", 6, true},
        TRowCase{"missing_picture", Phrase, Ascii40, "D:\\pics\\gone.png", "", Ascii40.substr(0, 35) + "...", 6, false},
        TRowCase{"line_breaks", Phrase, "a\r\nb\rc\nd", "", "", "a b c d", 6, false},
        // 20 Chinese characters are 40 bytes: 17 characters fit in 35, the
        // 18th would be split and becomes a blank.
        TRowCase{"chinese", Phrase, Repeat("亲", 20), "", "", Repeat("亲", 17) + " ...", 6, false},
        TRowCase{"picture_only", Phrase, "", "D:\\pics\\a.png", "", "[a.png]", 6, true},
        TRowCase{"file", File, "", "", " C:\\files\\报价单.xls ", "报价单.xls", 6, true},
        TRowCase{"missing_file", File, "", "", "C:\\files\\gone.xls", "[无效文件]", 6, false},
        TRowCase{"two_files", File, "", "", "C:\\files\\报价单.xls\r\nC:\\files\\报价单.xls", "[无效文件]", 6, false}),
    [](const auto& AInfo) { return std::string(AInfo.param.Name); });

// Without an entity the ID passed along is shown instead, and for a folder the count is left out.
TEST(KnowledgeRowTest, MissingEntitiesShowTheirIdentifiers) {
  EXPECT_EQ(KnowledgeNodeDisplay(nullptr, 12, &FakeExists).Text, "NotFoundKnowledgeID=12");
  EXPECT_EQ(KnowledgeNodeDisplay(nullptr, 12, &FakeExists).ImageIndex, KnowledgeImage::Phrase);
  EXPECT_EQ(FolderNodeText(nullptr, 5, 0), "NotFoundFolderID=5");
  TFolder Folder;
  Folder.FolderName = "我的回复";
  EXPECT_EQ(FolderNodeText(&Folder, 5, 0), "我的回复 (0)");
  EXPECT_EQ(FolderNodeText(&Folder, 5, 12), "我的回复 (12)");
}

struct TSendCase {
  bool Exists;
  bool WeChat;
  std::uint64_t Size;
  std::string Refusal;
};

class SendFileRuleTest : public ::testing::TestWithParam<TSendCase> {};

TEST_P(SendFileRuleTest, WeChatLimitsSizeOthersOnlyNeedTheFile) {
  const TSendCase& C = GetParam();
  EXPECT_EQ(SendFileRefusal(C.Exists, C.WeChat, C.Size), C.Refusal);
}

// The WeChat limit is 20,000,000 bytes, not 20 times 1024 squared, and that size itself still
// passes. An empty file is refused for WeChat alone, whereas a missing one gives the same text
// either way.
INSTANTIATE_TEST_SUITE_P(Cases, SendFileRuleTest,
                         ::testing::Values(TSendCase{true, true, 20000000, ""},
                                           TSendCase{true, true, 20000001, "微信传文件必须小于20M！"},
                                           TSendCase{true, false, 20000001, ""}, TSendCase{true, false, 0, ""},
                                           TSendCase{true, true, 0, "微信不能发送空文件！"},
                                           TSendCase{true, true, 1, ""},
                                           TSendCase{false, false, 10, "发送失败，文件不存在！"},
                                           TSendCase{false, true, 10, "发送失败，文件不存在！"}));

TEST(MenuRuleTest, MoveUpAndDownFollowThePlaceAmongSiblings) {
  // The first argument is the place among the siblings, where 0 cannot go up; the second tells
  // whether another sibling follows.
  EXPECT_EQ(MoveMenuState(0, true).UpEnabled, false);
  EXPECT_EQ(MoveMenuState(0, true).DownEnabled, true);
  EXPECT_EQ(MoveMenuState(3, false).UpEnabled, true);
  EXPECT_EQ(MoveMenuState(3, false).DownEnabled, false);
  // The splitter counts as a sibling for the menu, but an item never goes
  // below it.
  EXPECT_TRUE(CanMoveDown(TNodeKind::nkKnowledge, TNodeKind::nkKnowledge));
  EXPECT_FALSE(CanMoveDown(TNodeKind::nkKnowledge, TNodeKind::nkSplitter));
  EXPECT_TRUE(CanMoveDown(TNodeKind::nkFolder, TNodeKind::nkFolder));
  EXPECT_FALSE(CanMoveDown(TNodeKind::nkFolder, TNodeKind::nkNone));
  EXPECT_FALSE(CanMoveDown(TNodeKind::nkSplitter, TNodeKind::nkKnowledge));
}

struct TTargetCase {
  bool FromFrame;
  TNodeKind Selected;
  int SelectedFolder;
  int FolderCount;
  int Position;
  bool Create;
};

class TargetFolderTest : public ::testing::TestWithParam<TTargetCase> {};

TEST_P(TargetFolderTest, SelectionFirstThenLastForTheFrameAndFirstForThePanel) {
  const TTargetCase& C = GetParam();
  // Position is a zero-based folder index. A selected folder or item decides by its folder, for
  // frame and panel alike. With nothing selected among three folders the frame takes 2, the last,
  // and the panel 0, the first. With no folder at all Position is -1 and Create asks for a new
  // one.
  const TTargetFolder T = TargetFolder(C.FromFrame, C.Selected, C.SelectedFolder, C.FolderCount);
  EXPECT_EQ(T.Position, C.Position);
  EXPECT_EQ(T.Create, C.Create);
}

INSTANTIATE_TEST_SUITE_P(Cases, TargetFolderTest,
                         ::testing::Values(TTargetCase{true, TNodeKind::nkFolder, 1, 3, 1, false},
                                           TTargetCase{true, TNodeKind::nkKnowledge, 2, 3, 2, false},
                                           TTargetCase{true, TNodeKind::nkSplitter, 0, 3, 0, false},
                                           TTargetCase{true, TNodeKind::nkNone, -1, 3, 2, false},
                                           TTargetCase{false, TNodeKind::nkNone, -1, 3, 0, false},
                                           TTargetCase{false, TNodeKind::nkKnowledge, 2, 3, 2, false},
                                           TTargetCase{true, TNodeKind::nkNone, -1, 0, -1, true},
                                           TTargetCase{false, TNodeKind::nkNone, -1, 0, -1, true}));

struct TDropCase {
  TNodeKind Dragged;
  TNodeKind Target;
  bool IsDragged;
  // True when the target already comes right after the dragged node, so that inserting before it
  // would change nothing.
  bool Follows;
  bool OwnFolder;
  TDropAction Action;
};

class DropRuleTest : public ::testing::TestWithParam<TDropCase> {};

TEST_P(DropRuleTest, FoldersOnFoldersItemsAnywhere) {
  const TDropCase& C = GetParam();
  EXPECT_EQ(DecideDrop(C.Dragged, C.Target, C.IsDragged, C.Follows, C.OwnFolder), C.Action);
}

const auto F = TNodeKind::nkFolder;
const auto K = TNodeKind::nkKnowledge;
const auto S = TNodeKind::nkSplitter;
const auto N = TNodeKind::nkNone;

// A folder lands only before another folder; an item lands before another item or at the end of a
// different folder. A drop that would leave the order as it is gives daNone, and so does an item
// dropped on the splitter or on no node.
INSTANTIATE_TEST_SUITE_P(Cases, DropRuleTest,
                         ::testing::Values(TDropCase{F, F, false, false, false, TDropAction::daFolderBefore},
                                           TDropCase{F, F, false, true, false, TDropAction::daNone},
                                           TDropCase{F, F, true, false, false, TDropAction::daNone},
                                           TDropCase{F, K, false, false, false, TDropAction::daNone},
                                           TDropCase{F, S, false, false, false, TDropAction::daNone},
                                           TDropCase{K, F, false, false, false, TDropAction::daItemToFolderEnd},
                                           TDropCase{K, F, false, false, true, TDropAction::daNone},
                                           TDropCase{K, K, false, false, false, TDropAction::daItemBefore},
                                           TDropCase{K, K, false, true, false, TDropAction::daNone},
                                           TDropCase{K, K, true, false, false, TDropAction::daNone},
                                           TDropCase{K, S, false, false, false, TDropAction::daNone},
                                           TDropCase{K, N, false, false, false, TDropAction::daNone}));

TEST(DropRuleTest, AcceptanceAndTheFivePixelStart) {
  EXPECT_TRUE(AcceptsDrop(F, F));
  EXPECT_FALSE(AcceptsDrop(F, K));
  // AcceptsDrop looks at the two kinds only, so an item is accepted over the splitter although
  // DecideDrop then does nothing with it.
  EXPECT_TRUE(AcceptsDrop(K, S));
  EXPECT_FALSE(AcceptsDrop(K, N));
  // Five pixels on both axes are not enough; six on one axis are, in either direction.
  EXPECT_FALSE(DragStarts({10, 10}, {15, 15}));
  EXPECT_TRUE(DragStarts({10, 10}, {16, 10}));
  EXPECT_TRUE(DragStarts({10, 10}, {10, 4}));
}

TEST(StoredPathTest, FiveHundredCharactersFitOneMoreIsRefused) {
  // The limit counts characters, not bytes: 500 of these take more than 500 bytes and still fit.
  EXPECT_TRUE(PathFitsColumn(Repeat("字", 500)));
  EXPECT_FALSE(PathFitsColumn(Repeat("字", 501)));
  EXPECT_TRUE(PathFitsColumn(""));
  EXPECT_NE(PathTooLongText(Repeat("a", 501)).find("501"), std::string::npos);
}

TEST(AttachmentFolderTest, DriveDThenDocumentsThenHome) {
  EXPECT_EQ(AttachmentStartFolder(true, "/home/a/Documents", "/home/a"), "d:\\");
  EXPECT_EQ(AttachmentStartFolder(false, "/home/a/Documents", "/home/a"), "/home/a/Documents");
  EXPECT_EQ(AttachmentStartFolder(false, "", "/home/a"), "/home/a");
}

// Turns a separator into "-", so one comparison covers both the captions and the grouping.
std::vector<std::string> Captions(const std::vector<TPublicMenuEntry>& AEntries) {
  std::vector<std::string> Result;
  for (const auto& E : AEntries) Result.push_back(E.IsSeparator ? "-" : E.Caption);
  return Result;
}

TEST(PublicMenuTest, PhraseListIsCleanedAndCut) {
  // Blank lines at the start and end vanish, and two in the middle make one separator. "hello" is
  // a duplicate, as case is ignored, and the first spelling stays. The last line has 41 characters
  // and is cut to 37 plus three dots, 40 in all.
  const std::string Text = "\r\n\r\n你好\r\nHello\r\nhello\r\n\r\n\r\n第一行#13#10第二行\r\n" + Ascii40 + "X\r\n\r\n";
  const auto Entries = PublicMenuEntries(Text, TPublicListKind::plPhrases, &FakeExists);
  EXPECT_EQ(Captions(Entries),
            (std::vector<std::string>{"你好", "Hello", "-", "第一行 第二行", Ascii40.substr(0, 37) + "..."}));
  // The caption shows the break as a blank, but Line still yields a real CRLF for sending.
  EXPECT_EQ(PublicPhraseToSend(Entries[3].Line), "第一行\r\n第二行");
}

TEST(PublicMenuTest, SixPicturesWithoutBlankLinesAreGroupedByFour) {
  ExistingFiles = {"C:\\p\\1.png", "C:\\p\\2.png", "C:\\p\\3.png", "C:\\p\\4.png", "C:\\p\\5.png"};
  std::string Text;
  for (int I = 1; I <= 6; ++I) Text += "C:\\p\\" + std::to_string(I) + ".png\r\n";
  const auto Entries = PublicMenuEntries(Text, TPublicListKind::plImages, &FakeExists);
  EXPECT_EQ(Captions(Entries), (std::vector<std::string>{"1.png", "2.png", "3.png", "4.png", "-", "5.png", "6.png"}));
  // The separator after the fourth picture takes index 4, so the fifth picture is entry 5 and the
  // sixth, absent from ExistingFiles, is entry 6.
  EXPECT_FALSE(Entries[5].FileMissing);
  EXPECT_TRUE(Entries[6].FileMissing);
  // With a blank line of its own the list keeps its groups only.
  const auto Grouped = PublicMenuEntries("C:\\p\\1.png\r\n\r\n" + Text, TPublicListKind::plAttachments, &FakeExists);
  // Text repeats 1.png, which is dropped as a duplicate. The other five stand in one group, since
  // the list's own blank line switches off the grouping by four.
  EXPECT_EQ(Captions(Grouped), (std::vector<std::string>{"1.png", "-", "2.png", "3.png", "4.png", "5.png", "6.png"}));
}

}  // namespace
