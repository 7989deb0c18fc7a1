/*
 * Pins down the exact results of the TxStr text helpers and of MakeBoardName8 on UTF-8 strings
 * mixing ASCII, Chinese and full-width characters. Plain tests check trimming, ASCII-only case
 * handling and line break marks; splitting, list matching, width counting and cutting run from
 * tables of cases, one struct per table. The later tables build on one measure, the GBK byte count
 * of a text: AnsiLength counts it, and the cutting functions and the board name must fit into it.
 * The tests share no state and can run in any order.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/data/Unit_Board.h"
#include "core/util/xStr.h"

namespace {

// The blank inside the text stays: only the run of blanks and control characters at each end goes,
// and a text of blanks alone becomes empty.
TEST(TxStrTrim, RemovesBlanksAndControlCharactersAtBothEnds) {
  EXPECT_EQ(TxStr::Trim(" \t\r\n 客服 A \x01\x1f "), "客服 A");
  EXPECT_EQ(TxStr::Trim("   "), "");
  EXPECT_EQ(TxStr::Trim(""), "");
  // A full-width (ideographic) space is not a blank.
  EXPECT_EQ(TxStr::Trim("\u3000x\u3000"), "\u3000x\u3000");
}

TEST(TxStrSameText, IgnoresOnlyAsciiCase) {
  EXPECT_TRUE(TxStr::SameText("TXGuiFoundation", "txguifoundation"));
  // A common beginning is not enough, the lengths must agree too.
  EXPECT_FALSE(TxStr::SameText("ABC", "ABCD"));
  // Full-width letters are not folded onto half-width ones.
  EXPECT_FALSE(TxStr::SameText("Ａｂｃ", "abc"));
  EXPECT_FALSE(TxStr::SameText("Ａ", "ａ"));
}

TEST(TxStrCase, OnlyAsciiLettersChangeCase) {
  // The full-width ｕ stays small while the ASCII letters around it change, so multi-byte
  // characters pass through untouched.
  EXPECT_EQ(TxStr::UpperCaseAscii("utf8 ｕtf-8 客服z"), "UTF8 ｕTF-8 客服Z");
  EXPECT_EQ(TxStr::LowerCaseAscii("T_SYS 客服Z"), "t_sys 客服z");
  // The ending comes first, the text second. An empty ending matches, and an ending longer than
  // the text, as in "DateTime" against "Time", does not.
  EXPECT_TRUE(TxStr::EndsText("datetime", "CreateDateTime"));
  EXPECT_TRUE(TxStr::EndsText("", "x"));
  EXPECT_FALSE(TxStr::EndsText("DateTime", "Time"));
  EXPECT_FALSE(TxStr::EndsText(".LNK", "快捷方式.ｌｎｋ"));
}

struct TSplitCase {
  const char* Text;
  // A set of single characters, each of which separates by itself, not one separator string.
  const char* Separators;
  std::vector<std::string> Pieces;
};

class TxStrSplitTest : public ::testing::TestWithParam<TSplitCase> {};

TEST_P(TxStrSplitTest, DropsEmptyPiecesAndTrimsNothing) {
  const TSplitCase& C = GetParam();
  EXPECT_EQ(TxStr::SplitListText(C.Text, C.Separators), C.Pieces) << C.Text;
}

// In "t_A; t_B" the semicolon and the blank both separate, which leaves an empty piece between
// them that is dropped. With "," alone as separator the blanks belong to the pieces, so " a , b"
// gives " a " and " b".
INSTANTIATE_TEST_SUITE_P(Cases, TxStrSplitTest,
                         ::testing::Values(TSplitCase{"", ",", {}}, TSplitCase{",,,", ",", {}},
                                           TSplitCase{"1,2,,3,", ",", {"1", "2", "3"}},
                                           TSplitCase{" a , b", ",", {" a ", " b"}},
                                           TSplitCase{"t_A; t_B,\tt_C\r\n", ";, \t\r\n", {"t_A", "t_B", "t_C"}},
                                           TSplitCase{"t_A t_B", ",", {"t_A t_B"}}));

TEST(TxStrLineBreakMarks, EachMarkBecomesCrLf) {
  EXPECT_EQ(TxStr::ExpandLineBreakMarks("a#13#10b#13#10#13#10"), "a\r\nb\r\n\r\n");
  // Only the unbroken sequence #13#10 is a mark; a cut-off mark or the two halves in reverse order
  // stay as they are.
  EXPECT_EQ(TxStr::ExpandLineBreakMarks("#13#1 #10#13"), "#13#1 #10#13");
  EXPECT_EQ(TxStr::ExpandLineBreakMarks(""), "");
}

struct TListCase {
  const char* Main;
  const char* List;
  // Expected from IsMatchOne_All: Main as a whole equals one piece of the comma-separated list.
  bool All;
  // Expected from IsMatchOne_Right: Main ends with one of the pieces. A whole match is also a
  // match at the end, so no row has All true and Right false.
  bool Right;
};

class TxStrListTest : public ::testing::TestWithParam<TListCase> {};

TEST_P(TxStrListTest, MatchesAsTheListRulesSay) {
  const TListCase& C = GetParam();
  EXPECT_EQ(TxStr::IsMatchOne_All(C.Main, C.List), C.All) << C.Main << " / " << C.List;
  EXPECT_EQ(TxStr::IsMatchOne_Right(C.Main, C.List), C.Right) << C.Main << " / " << C.List;
}

// The leading hyphen in "-阿里旺旺" counts: "客户-阿里旺旺" ends with it, while "阿里旺旺" alone is shorter than
// the piece and fails both ways.
INSTANTIATE_TEST_SUITE_P(Cases, TxStrListTest,
                         ::testing::Values(TListCase{"远程桌面", "好友管理器,远程桌面", true, true},
                                           TListCase{"张三的资料", "的资料,消息盒子", false, true},
                                           TListCase{"的资料", "的资料,消息盒子", true, true},
                                           TListCase{"资料", "的资料", false, false},  // shorter than the piece
                                           TListCase{"Hello", "hello", true, true},    // ASCII case ignored
                                           TListCase{"Hello", "", false, false},       // empty list
                                           TListCase{"", "", false, false},
                                           TListCase{"", ",,,,", false, false},   // only empty pieces: empty list
                                           TListCase{"", "a,,b,", false, false},  // empty pieces dropped, never matched
                                           TListCase{"x", "a,,x,", true, true},
                                           TListCase{"a b", " b", false, true},  // pieces are not trimmed
                                           TListCase{"a b", "b ", false, false},
                                           TListCase{"客户-阿里旺旺", "-阿里旺旺", false, true},
                                           TListCase{"阿里旺旺", "-阿里旺旺", false, false}));

struct TWidthCase {
  const char* Text;
  int Width;
};

class TxStrAnsiLengthTest : public ::testing::TestWithParam<TWidthCase> {};

TEST_P(TxStrAnsiLengthTest, CountsGbkBytes) {
  EXPECT_EQ(TxStr::AnsiLength(GetParam().Text), GetParam().Width) << GetParam().Text;
}

// Widths add up per character: "A客服一二" is 1 + 4 * 2 = 9, and "a😀b客" is 1 + 1 + 1 + 2 = 5 because a
// character without a mapping counts as one column.
INSTANTIATE_TEST_SUITE_P(Cases, TxStrAnsiLengthTest,
                         ::testing::Values(TWidthCase{"", 0}, TWidthCase{"ABC", 3}, TWidthCase{"客服", 4},
                                           TWidthCase{"A客服一二", 9}, TWidthCase{"，。", 4},  // full-width signs
                                           TWidthCase{"€", 1},  // single byte in code page 936
                                           TWidthCase{"😀", 1},  // not in GBK: one column
                                           TWidthCase{"a😀b客", 5},
                                           // Two bytes in code page 936 through its best-fit
                                           // and compatibility mappings, whatever the build.
                                           TWidthCase{"¥100", 5}, TWidthCase{"£", 2}, TWidthCase{"¢", 2},
                                           TWidthCase{"ÀÉÜ", 6},           // accented capitals
                                           TWidthCase{"ĀĒĚĪŌŪǍǏǑǓǕ", 22},  // pinyin tone capitals
                                           TWidthCase{"āēǖ", 6},           // their small letters are GBK's own
                                           TWidthCase{"㊀㈪", 4},          // enclosed ideographs
                                           TWidthCase{"\uE000\uE864", 4},  // user-defined area
                                           TWidthCase{"\uE865", 1},        // past it
                                           TWidthCase{"豈", 2},            // compatibility ideograph U+F900
                                           TWidthCase{"\u00C2", 1}));      // no mapping at all

struct TCutCase {
  const char* Text;
  // The limit in GBK bytes, not in characters or UTF-8 bytes.
  int Width;
  const char* Expected;
};

class TxStrAnsiCopyLeftTest : public ::testing::TestWithParam<TCutCase> {};

TEST_P(TxStrAnsiCopyLeftTest, CutsWithoutSplittingACharacter) {
  const TCutCase& C = GetParam();
  EXPECT_EQ(TxStr::AnsiCopyLeft(C.Text, C.Width), C.Expected) << C.Text << " to " << C.Width;
}

// A two-byte character that would straddle the limit is replaced by one blank. "A客服一二" cut to 8
// takes 1 + 2 + 2 + 2 = 7 bytes, the next character would reach 9, so a blank fills the eighth. A
// text that already fits gets no padding.
INSTANTIATE_TEST_SUITE_P(Cases, TxStrAnsiCopyLeftTest,
                         ::testing::Values(TCutCase{"ABCDEFGHIJ", 8, "ABCDEFGH"},
                                           TCutCase{"客服一二三四五", 8, "客服一二"},
                                           TCutCase{"A客服一二", 8, "A客服一 "},
                                           TCutCase{"客服", 8, "客服"},  // fits: unchanged
                                           TCutCase{"ABCDEFGH", 8, "ABCDEFGH"}, TCutCase{"客服", 1, " "},
                                           TCutCase{"客服", 0, ""}, TCutCase{"ab😀cd", 3, "ab😀"},  // kept, one column
                                           TCutCase{"¥100", 2, "¥"}, TCutCase{"1¥00", 2, "1 "}, TCutCase{"", 0, ""}));

struct TMoreCase {
  const char* Text;
  // The limit for the whole result, ending included.
  int Width;
  const char* More;
  const char* Expected;
};

class TxStrAnsiCopyLeftAddMoreTest : public ::testing::TestWithParam<TMoreCase> {};

TEST_P(TxStrAnsiCopyLeftAddMoreTest, KeepsRoomForTheEnding) {
  const TMoreCase& C = GetParam();
  EXPECT_EQ(TxStr::AnsiCopyLeft_AddMore(C.Text, C.Width, C.More), C.Expected);
}

// A text that is too long is first cut to Width less the ending. For width 8 and ".." that leaves
// 6: "A你好" takes 5, the comma would make 7, so a blank comes before the dots. In the last row 40 -
// 3 leaves 37, filled by 18 characters of two bytes and one blank.
INSTANTIATE_TEST_SUITE_P(Cases, TxStrAnsiCopyLeftAddMoreTest,
                         ::testing::Values(TMoreCase{"你好，有需要帮忙的吗？", 8, "..", "你好，.."},
                                           TMoreCase{"A你好，有需要", 8, "..", "A你好 .."},
                                           TMoreCase{"12345678", 8, "..", "12345678"},  // fits: no ending
                                           TMoreCase{"123456789", 8, "..", "123456.."},
                                           TMoreCase{"亲，江浙沪包邮，其它地方不包邮哦亲，江浙沪包邮，其它地方不包邮哦",
                                                     40, "...", "亲，江浙沪包邮，其它地方不包邮哦亲， ..."}));

// Expects the same clipping as AnsiCopyLeft at width 8, including the blank in place of half a
// character and no padding of short names.
TEST(BoardName8, ClipsToEightGbkBytes) {
  const std::pair<const char*, const char*> Cases[] = {
      {"ABCDEFGHIJ", "ABCDEFGH"}, {"客服一二三四五", "客服一二"}, {"A客服一二", "A客服一 "}, {"客服", "客服"}, {"", ""},
  };
  for (const auto& [Name, Expected] : Cases) EXPECT_EQ(MakeBoardName8(Name), Expected) << Name;
}

}  // namespace
