/*
 * Checks the search from the bottom up: the pinyin table, the folding of characters, the matching
 * of one query against one text, and the index that ranks many entries. A query is folded and cut
 * into terms, and a term runs along the text, each character taking either itself or the beginning
 * of one of its readings. The result is a class, from whole down to inner, and the length of the
 * text, which together give the order of the hits. A slow reference matcher, written independently
 * here, confirms the real one on random input.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "core/search/Unit_SearchIndex.h"
#include "core/search/Unit_SearchMatcher.h"
#include "core/search/xPinyinTable.h"
#include "core/util/zUtf8.h"

namespace {

using MC = TSearchMatchClass;

// Three lookups: the character gives the number of a reading set, the set gives syllable numbers,
// and each number gives its letters. A character without a reading has set 0, which is empty, so
// the result is empty as well.
std::vector<std::string> SyllablesOf(char32_t C) {
  std::vector<std::string> Out;
  for (const auto Y : TxPinyin::SetSyllables(TxPinyin::ReadingSet(C))) Out.emplace_back(TxPinyin::Syllable(Y));
  return Out;
}

TEST(PinyinTable, ReadingsOfCharacters) {
  struct TCase {
    char32_t Char;
    std::vector<std::string> Expected;  // all of these, in any order
  };
  const TCase Cases[] = {
      {U'你', {"ni"}},
      {U'好', {"hao"}},
      {U'快', {"kuai"}},
      {U'递', {"di"}},
      {U'行', {"xing", "hang"}},
      {U'重', {"zhong", "chong"}},
      {U'长', {"chang", "zhang"}},  // simplified: the second reading is only in the modern dictionaries
      {U'乐', {"le", "yue"}},
      {U'绿', {"lv", "lu"}},  // ü both ways
      {U'女', {"nv", "nu"}},
      {U'嗯', {"n", "ng"}},
      {U'\U00020000', {"he"}},  // extension B
      {U'\U0002A6D6', {}},      // extension B without a reading
      {U'a', {}},
      {U'，', {}},
      {U'\U0010FFFF', {}},
  };
  for (const auto& C : Cases) {
    const auto Got = SyllablesOf(C.Char);
    // Extra readings in the table are allowed, so only the missing ones fail.
    for (const auto& E : C.Expected)
      EXPECT_NE(std::find(Got.begin(), Got.end(), E), Got.end()) << "U+" << std::hex << unsigned(C.Char) << " " << E;
    // With nothing expected the loop above checks nothing, so the absence of readings needs this
    // check of its own.
    if (C.Expected.empty()) {
      EXPECT_TRUE(Got.empty()) << "U+" << std::hex << unsigned(C.Char);
    }
  }
}

TEST(PinyinTable, SyllablesAreTonelessLowerCaseAscii) {
  ASSERT_GT(TxPinyin::SyllableCount(), 400u);
  for (std::size_t y = 0; y < TxPinyin::SyllableCount(); ++y) {
    const auto S = TxPinyin::Syllable(static_cast<std::uint16_t>(y));
    ASSERT_FALSE(S.empty());
    // Typed terms are compared with these letters one by one, so a tone mark or a capital in the
    // table could never be matched.
    for (const char Ch : S) ASSERT_TRUE(Ch >= 'a' && Ch <= 'z') << S;
  }
  // Set 0 means no reading, and the numbers just past the end must give empty results instead of
  // reading outside the tables.
  EXPECT_TRUE(TxPinyin::SetSyllables(0).empty());
  EXPECT_TRUE(TxPinyin::SetSyllables(static_cast<std::uint16_t>(TxPinyin::SetCount())).empty());
  EXPECT_TRUE(TxPinyin::Syllable(static_cast<std::uint16_t>(TxPinyin::SyllableCount())).empty());
  // Every common character has a reading: the whole basic block is covered.
  std::size_t Without = 0;
  // The range holds 20,902 characters; each comparison adds 1 for a character without a reading.
  for (char32_t C = 0x4E00; C <= 0x9FA5; ++C) Without += TxPinyin::ReadingSet(C) == 0;
  EXPECT_LT(Without, 20u);
}

// Full-width forms lie 0xFEE0 above their ASCII partners: Ａ is U+FF21, which gives U+0041 and then
// the small letter. The ideographic space, U+3000, lies outside that block and is a case of its
// own. 、 and ￥ have no such partner and stay, and so does É, as only ASCII letters lose their
// case.
TEST(FoldSearchChar, CaseAndWidth) {
  const std::pair<char32_t, char32_t> Cases[] = {
      {U'A', U'a'},   {U'z', U'z'}, {U'Ａ', U'a'}, {U'ｚ', U'z'},  {U'１', U'1'}, {U'！', U'!'},  {U'　', U' '},
      {U'你', U'你'}, {U'É', U'É'}, {U'，', U','}, {U'、', U'、'}, {U'～', U'~'}, {U'￥', U'￥'},
  };
  for (const auto& [In, Out] : Cases) EXPECT_EQ(FoldSearchChar(In), Out) << "U+" << std::hex << unsigned(In);
}

struct TMatchCase {
  const char* Text;
  const char* Query;
  std::optional<MC> Expected;  // nullopt: no match
};

// Tells three failures apart, so that the message names the texts and an empty result is never
// dereferenced.
void CheckMatches(const std::vector<TMatchCase>& ACases) {
  for (const auto& C : ACases) {
    const auto Got = TSearchQuery(C.Query).Match(C.Text);
    if (!C.Expected) {
      EXPECT_FALSE(Got) << "\"" << C.Query << "\" should not find \"" << C.Text << "\"";
    } else if (!Got) {
      ADD_FAILURE() << "\"" << C.Query << "\" should find \"" << C.Text << "\"";
    } else {
      EXPECT_EQ(Got->Class, *C.Expected) << "\"" << C.Query << "\" in \"" << C.Text << "\"";
    }
  }
}

// The class depends on where the match lies. Whole runs from the first to the last character,
// prefix starts at the first, word start begins at a later character that opens a word, here after
// a comma, and inner begins anywhere else. The characters must be neighbours, so 快发 does not find
// 快递已发.
TEST(SearchMatcher, ChineseSubstrings) {
  CheckMatches({
      {"快递", "快递", MC::smWhole},
      {"您的快递已发出", "快递", MC::smInner},
      {"快递已发出", "快递", MC::smPrefix},
      {"请问，快递到了吗", "快递", MC::smWordStart},
      {"您的快递已发出", "已发", MC::smInner},
      {"您的快递已发出", "您的快递已发出", MC::smWhole},
      {"您的快递已发出", "快发", std::nullopt},
  });
}

// Each letter is taken as the beginning of a reading: "kdyf" runs over 快递已发 as k, d, y, f. A
// single "n" uses up only 你, so in 你好 it is a prefix and not whole.
TEST(SearchMatcher, Initials) {
  CheckMatches({
      {"你好", "nh", MC::smWhole},
      {"快递", "kd", MC::smWhole},
      {"快递到了", "kd", MC::smPrefix},
      {"您的快递已发出", "kdyf", MC::smInner},
      {"你好", "n", MC::smPrefix},
      {"张三", "zs", MC::smWhole},
      {"张三", "zhs", MC::smWhole},  // "zh" is how "zhang" begins
  });
}

// A match is whole when the last character is reached, even if its reading is unfinished: "nih" is
// "ni" and then the "h" of "hao". Pinyin and Chinese characters can follow each other freely in
// one term.
TEST(SearchMatcher, WholeSyllablesAndMixes) {
  CheckMatches({
      {"你好", "nihao", MC::smWhole},
      {"快递", "kuaidi", MC::smWhole},
      {"你好", "nhao", MC::smWhole},
      {"你好", "nih", MC::smWhole},  // typing on, the last syllable is still short
      {"你好", "niha", MC::smWhole},
      {"您的快递已发出", "kuaid", MC::smInner},
      {"您的快递已发出", "kuaidiyifachu", MC::smInner},
      {"快递", "快di", MC::smWhole},
      {"快递", "k递", MC::smWhole},
  });
}

// Blanks in the query separate terms that may be found in any order, yet the words typed in the
// text's own order still count as one match: "hello world" is whole, while "world hello" gets the
// worse of word start and prefix. For "dz room" the first term begins in the middle of 退货地址, so
// the result is inner although "room" opens a word.
TEST(SearchMatcher, LatinAndChineseMixed) {
  CheckMatches({
      {"iPhone维修", "iphonewx", MC::smWhole},
      {"iPhone维修", "iphone wx", MC::smWhole},
      {"Hello World", "hello world", MC::smWhole},
      {"Hello World", "world hello", MC::smWordStart},
      {"你好", "ni hao", MC::smWhole},
      {"iPhone维修", "iphone维修", MC::smWhole},
      {"iPhone维修", "IPHONE", MC::smPrefix},
      {"iPhone维修", "维修", MC::smWordStart},  // Latin meets Han
      {"iPhone维修", "wx", MC::smWordStart},
      {"iPhone维修", "phone", MC::smInner},
      {"iPhone维修", "newx", MC::smInner},
      {"退货地址 Room 305", "room", MC::smWordStart},
      {"退货地址 Room 305", "305", MC::smWordStart},
      {"退货地址 Room 305", "dz room", MC::smInner},    // terms apart: the worse one counts
      {"退货地址 Room 305", "thdzroom", std::nullopt},  // a blank in the text is a character
  });
}

// The table doesn't know which reading a word uses, so each reading of a character is accepted: 银行
// is found by "yinhang" and also by "yinxing". Correct spelling must therefore not be expected
// from a match.
TEST(SearchMatcher, PolyphonicByAnyReading) {
  CheckMatches({
      {"银行卡", "yinhang", MC::smPrefix},
      {"银行卡", "yinxing", MC::smPrefix},
      {"银行卡", "yhk", MC::smWhole},
      {"重新发货", "chongxin", MC::smPrefix},
      {"重新发货", "zhongxin", MC::smPrefix},
      {"长城", "changcheng", MC::smWhole},
      {"长城", "zhangcheng", MC::smWhole},
      {"音乐", "yinyue", MC::smWhole},
      {"快乐", "kuaile", MC::smWhole},
      {"绿色", "lvse", MC::smWhole},
      {"绿色", "luse", MC::smWhole},
      {"绿色", "ls", MC::smWhole},
  });
}

// The text and the query are folded alike, so a full-width form on either side is enough: ＫＤ
// becomes "kd" before the readings are tried.
TEST(SearchMatcher, FullWidthAndCase) {
  CheckMatches({
      {"ＡＢＣ１２３", "abc", MC::smPrefix},
      {"ABC123", "ａｂｃ１２３", MC::smWhole},
      {"快递", "ＫＤ", MC::smWhole},
      {"快递", "ｋｕａｉｄｉ", MC::smWhole},
      {"Hello World", "WORLD", MC::smWordStart},
      {"订单号：ＡＢ１２", "ab12", MC::smWordStart},
      {"你好", "ni　hao", MC::smWhole},  // an ideographic space separates terms too
  });
}

// A query that is empty or holds nothing but blanks has no term and finds nothing, rather than
// everything.
TEST(SearchMatcher, NoMatch) {
  CheckMatches({
      {"你好", "nz", std::nullopt},
      {"你好", "hn", std::nullopt},      // order counts
      {"你好", "ihao", std::nullopt},    // a reading is matched from its start
      {"你好", "nihaoa", std::nullopt},  // longer than the text
      {"快递", "kdd", std::nullopt},
      {"abc", "abd", std::nullopt},
      {"abc", "", std::nullopt},
      {"abc", "   ", std::nullopt},
      {"", "a", std::nullopt},
      {"你好", "n h", MC::smWhole},  // read as "nh"
      {"你好", "n x", std::nullopt},
      {"Émile", "emile", std::nullopt},  // only ASCII and full-width forms fold
  });
}

TEST(SearchMatcher, FieldsAreMatchedApart) {
  TSearchText Text;
  Text.AddField("你");
  Text.AddField("");
  Text.AddField("好的");
  // 你 and 好 stand in different fields with an empty one between them, and a match may not run over
  // a field's end.
  EXPECT_FALSE(TSearchQuery("nh").Match(Text));
  EXPECT_FALSE(TSearchQuery("你好").Match(Text));
  const auto Score = TSearchQuery("hd").Match(Text);
  ASSERT_TRUE(Score);
  EXPECT_EQ(Score->Class, MC::smWhole);
  // The length is that of the matching field, 好的, and not of all fields together; otherwise a
  // further field would push an entry down.
  EXPECT_EQ(Score->Length, 2u);
  // The best field counts: whole in the short one beats prefix in the long one.
  TSearchText Two;
  Two.AddField("好的，马上处理");
  Two.AddField("好的");
  EXPECT_EQ(TSearchQuery("hd").Match(Two), (TSearchScore{MC::smWhole, 2}));
  // A NUL inside a text does not split it.
  EXPECT_TRUE(TSearchQuery("ab").Match(std::string_view("a\0b", 3)) == std::nullopt);
  // The two terms are found separately on either side of the NUL, whereas "ab" would need them to
  // be neighbours.
  EXPECT_TRUE(TSearchQuery("a b").Match(std::string_view("a\0b", 3)));
}

// Uncut, 100 letters could not fit into 70. The match shows that the term was cut, and its class,
// prefix and not whole, shows that fewer than 70 letters were left.
TEST(SearchMatcher, VeryLongTermIsCut) {
  const std::string Long(100, 'a');
  const auto Score = TSearchQuery(Long).Match(std::string(70, 'a'));
  ASSERT_TRUE(Score);
  EXPECT_EQ(Score->Class, MC::smPrefix);
}

// Texts in the order the query should rank them.
TEST(SearchMatcher, RankingOrder) {
  struct TCase {
    const char* Query;
    std::vector<const char*> Ordered;
  };
  // In the "ok" row the class decides first and the length second: OK is whole, the next two are
  // prefixes of 3 and 5 characters, then come two word starts of 4 and 5, then two inner matches
  // of 4 and 8.
  const TCase Cases[] = {
      {"kd", {"快递", "快递到了", "快递已发出，请注意查收", "请问，快递", "您的快递", "您的快递已发出，请注意查收"}},
      {"nh", {"你好", "你好呀", "你好，在的", "嗯，你好", "我说你好"}},
      {"ok", {"OK", "ok了", "OK 好的", "好的ok", "好的 OK", "book", "bookings"}},
  };
  for (const auto& C : Cases) {
    const TSearchQuery Query(C.Query);
    std::vector<std::pair<TSearchScore, std::size_t>> Scored;
    for (std::size_t i = 0; i < C.Ordered.size(); ++i) {
      const auto Score = Query.Match(C.Ordered[i]);
      ASSERT_TRUE(Score) << C.Query << " in " << C.Ordered[i];
      Scored.emplace_back(*Score, i);
    }
    std::vector<std::pair<TSearchScore, std::size_t>> Sorted = Scored;
    // A stable sort leaves equal scores in the order it was given. Starting from the reversed
    // list, a tie would come out the wrong way round, so each text must score strictly better than
    // the next.
    std::reverse(Sorted.begin(), Sorted.end());
    std::stable_sort(Sorted.begin(), Sorted.end(), [](const auto& A, const auto& B) { return A.first < B.first; });
    for (std::size_t i = 0; i < Sorted.size(); ++i)
      EXPECT_EQ(C.Ordered[Sorted[i].second], std::string(C.Ordered[i])) << C.Query << " place " << i;

    // The index ranks the same way.
    TSearchIndex Index;
    // The IDs fall from 100 as the expected rank gets worse, so an index that ordered by ID
    // instead of by score would fail.
    for (std::size_t i = 0; i < C.Ordered.size(); ++i)
      Index.Put({.ID = static_cast<std::int32_t>(100 - i), .Kind = TSearchKind::skQuickPhrase, .Phrase = C.Ordered[i]});
    const auto Hits = Index.Query(C.Query);
    ASSERT_EQ(Hits.size(), C.Ordered.size());
    for (std::size_t i = 0; i < Hits.size(); ++i) EXPECT_EQ(Hits[i].ID, static_cast<std::int32_t>(100 - i)) << C.Query;
  }
}

// The automaton against a plain search that tries every start and every
// reading, on random texts and terms.
std::optional<TSearchScore> ReferenceMatch(const TSearchText& AText, const std::vector<char32_t>& ATerm) {
  const auto Units = AText.Units();
  const std::size_t N = Units.size(), M = ATerm.size();
  // Can the term from position p on be matched from unit i on; AToEnd: and end at the last unit.
  auto Can = [&](auto&& Self, std::size_t i, std::size_t p, bool AToEnd) -> bool {
    // The term is used up: that is a match, unless the caller asked for one that also reaches the
    // end of the text.
    if (p == M) return !AToEnd || i == N;
    if (i == N) return false;
    const auto& U = Units[i];
    if (U.Code == ATerm[p] && Self(Self, i + 1, p + 1, AToEnd)) return true;
    for (const auto Y : TxPinyin::SetSyllables(TxPinyin::ReadingSet(U.Code))) {
      const auto S = TxPinyin::Syllable(Y);
      // Tries each beginning of the syllable, one letter longer each time, and stops at the first
      // letter that differs, since longer ones must fail too. For "zhs" on 张三 it takes "z", which
      // leads nowhere, then "zh", after which 三 takes the "s".
      for (std::size_t k = 1; k <= S.size() && p + k <= M && ATerm[p + k - 1] == static_cast<unsigned char>(S[k - 1]);
           ++k)
        if (Self(Self, i + 1, p + k, AToEnd)) return true;
    }
    return false;
  };
  const auto Length = static_cast<std::uint32_t>(N);
  // The tests go from the best class to the worst and the first success returns, so their order is
  // what makes the result the best class possible.
  if (Can(Can, 0, 0, true)) return TSearchScore{MC::smWhole, Length};
  if (Can(Can, 0, 0, false)) return TSearchScore{MC::smPrefix, Length};
  // Starts at 1, as a match from unit 0 would have been found above. Word starts need a complete
  // pass before the inner ones, or an earlier inner match would hide a later, better one.
  for (std::size_t s = 1; s < N; ++s)
    if ((Units[s].Flags & TSearchUnit::ufWordStart) && Can(Can, s, 0, false))
      return TSearchScore{MC::smWordStart, Length};
  for (std::size_t s = 1; s < N; ++s)
    if (Can(Can, s, 0, false)) return TSearchScore{MC::smInner, Length};
  return std::nullopt;
}

TEST(SearchMatcher, AgreesWithAPlainSearch) {
  // Mostly characters with several readings, with Latin letters, a blank and full-width forms
  // among them, to make many ways through the same text.
  const std::vector<std::string> TextPieces = {"你", "好", "行", "长", "乐", "绿", "女", "嗯", "a", "N",
                                               "h",  " ",  "，", "Ａ", "g",  "x",  "中", "重", "1"};
  // No piece is a blank: the reference takes one single term, while the real query would split the
  // text at a blank and combine the parts.
  const std::vector<std::string> TermPieces = {"n", "i", "h", "a", "o",  "x",  "g",  "c",  "z", "l",  "v",
                                               "u", "e", "y", "1", "你", "好", "行", "ａ", "N", "，", "，"};
  // The fixed seed repeats the same cases in each run. The numbers are reduced with % because the
  // standard fixes the engine's output but not that of its distributions, which could differ
  // between libraries.
  std::mt19937 Random(11);
  int Matches = 0;
  for (int Round = 0; Round < 20000; ++Round) {
    std::string Text, Term;
    // Zero to eight pieces, so empty texts occur; a term has one to six. These small sizes keep
    // the reference's repeated trying fast enough for 20,000 rounds.
    for (auto n = Random() % 9; n > 0; --n) Text += TextPieces[Random() % TextPieces.size()];
    for (auto n = 1 + Random() % 6; n > 0; --n) Term += TermPieces[Random() % TermPieces.size()];
    const TSearchText Prepared(Text);
    std::vector<char32_t> Folded;
    // The reference compares codes directly, so the term must be folded as the prepared text is.
    // Utf8Next moves Pos on itself, which is why the loop has no step.
    for (std::size_t Pos = 0; Pos < Term.size();) Folded.push_back(FoldSearchChar(Utf8Next(Term, Pos)));
    const auto Expected = ReferenceMatch(Prepared, Folded);
    ASSERT_EQ(TSearchQuery(Term).Match(Prepared), Expected) << "\"" << Term << "\" in \"" << Text << "\"";
    Matches += Expected.has_value();
  }
  EXPECT_GT(Matches, 500);  // the random cases do exercise matches
}

// ---- index ----

std::vector<std::int32_t> IDsOf(const std::vector<TSearchHit>& AHits) {
  std::vector<std::int32_t> IDs;
  for (const auto& H : AHits) IDs.push_back(H.ID);
  return IDs;
}

using IDs = std::vector<std::int32_t>;

TSearchEntry Item(std::int32_t AID, std::int32_t ABoard, std::int32_t AFolder, std::string APhrase,
                  std::string APicture = "", std::string AFile = "") {
  return {.ID = AID,
          .Kind = TSearchKind::skKnowledge,
          .BoardID = ABoard,
          .FolderID = AFolder,
          .Phrase = std::move(APhrase),
          .PictureFile = std::move(APicture),
          .AttachmentFiles = std::move(AFile)};
}

TEST(SearchIndex, AddChangeRemove) {
  TSearchIndex Index;
  // Between them the entries cover a phrase, a picture and attachments. Of a path only the file
  // name is searched, with either kind of slash, and several attachments are separated by line
  // breaks.
  Index.Put(Item(1, 1, 10, "您好，请问有什么可以帮您"));
  Index.Put(Item(2, 1, 10, "快递已发出"));
  Index.Put(Item(3, 2, 20, "", "images/快递单.png"));
  Index.Put(Item(4, 2, 20, "", "", "C:\\资料\\退货说明.docx"));
  Index.Put(Item(5, 2, 20, "", "", "C:\\a\\报价单.xlsx\r\nD:/b/合同.pdf\r\n"));
  EXPECT_EQ(Index.Count(), 5u);

  struct TStep {
    const char* Query;
    IDs Expected;
  };
  auto Check = [&](const std::vector<TStep>& ASteps, const char* AWhen) {
    for (const auto& S : ASteps) EXPECT_EQ(IDsOf(Index.Query(S.Query)), S.Expected) << AWhen << ": " << S.Query;
  };
  // 2 comes before 3 for "kd" because both are prefixes and 快递已发出 is shorter than 快递单.png. "htpdf"
  // fails as the dot in 合同.pdf is a character that has to be typed.
  Check({{"kd", {2, 3}},
         {"nh", {1}},
         {"thsm", {4}},
         {"docx", {4}},
         {"images", {}},  // folders of a path are not searched
         {"资料", {}},
         {"png", {3}},
         {"bjd", {5}},  // each attachment's name
         {"htpdf", {}},
         {"ht.pdf", {5}},
         {"xyz", {}}},
        "added");

  // The same kind and ID replace the entry: the count stays at 5 and the old words must no longer
  // lead to it.
  Index.Put(Item(2, 1, 10, "包裹已签收"));  // changed
  EXPECT_EQ(Index.Count(), 5u);
  Check({{"kd", {3}}, {"bgyqs", {2}}}, "changed");

  EXPECT_TRUE(Index.Remove(TSearchKind::skKnowledge, 3));
  EXPECT_FALSE(Index.Remove(TSearchKind::skKnowledge, 3));
  // ID 1 exists, but as another kind, so nothing may be removed.
  EXPECT_FALSE(Index.Remove(TSearchKind::skPublicPhrase, 1));
  EXPECT_EQ(Index.Count(), 4u);
  Check({{"kd", {}}, {"nh", {1}}, {"bg", {2}}, {"ths", {4}}}, "removed");

  // Same identifier in another kind is another entry.
  Index.Put({.ID = 1, .Kind = TSearchKind::skPublicPhrase, .Phrase = "您好，在的"});
  Index.Put({.ID = 1, .Kind = TSearchKind::skQuickPhrase, .Phrase = "你好"});
  EXPECT_EQ(Index.Count(), 6u);
  const auto Hits = Index.Query("nh");
  ASSERT_EQ(Hits.size(), 3u);
  EXPECT_EQ(Hits[0].Kind, TSearchKind::skQuickPhrase);   // whole
  EXPECT_EQ(Hits[1].Kind, TSearchKind::skPublicPhrase);  // prefix, shorter
  EXPECT_EQ(Hits[2].Kind, TSearchKind::skKnowledge);
  EXPECT_TRUE(Index.Contains(TSearchKind::skQuickPhrase, 1));
  EXPECT_FALSE(Index.Contains(TSearchKind::skQuickPhrase, 2));

  Index.Clear();
  EXPECT_EQ(Index.Count(), 0u);
  EXPECT_TRUE(Index.Query("nh").empty());
}

TEST(SearchIndex, RemovingKeepsTheOthersFindable) {
  // Removal moves the last entry into the hole: every other must stay reachable.
  TSearchIndex Index;
  for (std::int32_t i = 1; i <= 50; ++i) Index.Put(Item(i, 1, 0, "条目" + std::to_string(i)));
  for (std::int32_t i = 1; i <= 50; i += 3) ASSERT_TRUE(Index.Remove(TSearchKind::skKnowledge, i));
  for (std::int32_t i = 1; i <= 50; ++i) {
    // Steps of 3 from 1 removed 1, 4, 7 and so on up to 49, which are 17 entries; 33 are left.
    const bool Kept = (i - 1) % 3 != 0;
    EXPECT_EQ(Index.Contains(TSearchKind::skKnowledge, i), Kept) << i;
    // Changing a kept one changes that one only.
    if (Kept) Index.Put(Item(i, 1, 0, "改过" + std::to_string(i)));
  }
  EXPECT_EQ(Index.Query("tm").size(), 0u);
  // Each kept entry now holds 改过 and is found once. A lookup that led to a wrong place after a
  // removal would have overwritten another entry or added a second one.
  EXPECT_EQ(Index.Query("gg").size(), Index.Count());
  EXPECT_EQ(IDsOf(Index.Query("改过17")), IDs{17});
}

// An entry is also found by the name of its folder, looked up through the folder's ID, so renaming
// or moving a folder must take effect without putting its entries again.
TEST(SearchIndex, FolderNames) {
  TSearchIndex Index;
  Index.PutFolder(10, 1, "售后问题");
  Index.PutFolder(20, 1, "发货");
  Index.Put(Item(1, 1, 10, "请提供订单号"));
  Index.Put(Item(2, 1, 20, "今天发出"));
  Index.Put(Item(3, 1, 20, "售后请联系客服"));

  auto Hits = Index.Query("sh");
  ASSERT_EQ(IDsOf(Hits), (IDs{3, 1}));  // own text first, then by the folder's name
  EXPECT_FALSE(Hits[0].ByFolderName);
  EXPECT_TRUE(Hits[1].ByFolderName);
  EXPECT_EQ(IDsOf(Index.Query("fh")), (IDs{2, 3}));
  // "fh" is satisfied by folder 20 and "ddh" by entry 1 in folder 10. No single entry has both, so
  // there is no hit.
  EXPECT_EQ(IDsOf(Index.Query("fh ddh")), IDs{});
  EXPECT_EQ(IDsOf(Index.Query("shwt ddh")), IDs{1});  // one term by the folder, one by the text

  // Renamed: the old name finds nothing.
  Index.PutFolder(10, 1, "退换");
  EXPECT_EQ(IDsOf(Index.Query("shwt")), IDs{});
  EXPECT_EQ(IDsOf(Index.Query("th")), IDs{1});

  // An item moved to another folder matches by that folder's name.
  Index.Put(Item(1, 1, 20, "请提供订单号"));
  EXPECT_EQ(IDsOf(Index.Query("th")), IDs{});
  EXPECT_EQ(IDsOf(Index.Query("fahuo")), (IDs{1, 2, 3}));

  // A folder moved to another board takes its items along.
  Index.PutFolder(20, 2, "发货");
  // The entries were put with board 1, and nobody put them again; the new board reaches them
  // through their folder.
  for (const auto& H : Index.Query("fahuo")) EXPECT_EQ(H.BoardID, 2) << H.ID;

  // All three entries are in folder 20 by now and go with it. Folder 10 has been empty since entry
  // 1 moved, and stays.
  Index.RemoveFolder(20);
  EXPECT_EQ(Index.Count(), 0u);
  EXPECT_EQ(Index.FolderCount(), 1u);
}

TEST(SearchIndex, BoardsAndWholeLists) {
  TSearchIndex Index;
  Index.PutFolder(10, 1, "甲");
  Index.PutFolder(20, 2, "乙");
  Index.Put(Item(1, 1, 10, "你好"));
  Index.Put(Item(2, 2, 20, "你好呀"));
  Index.Put({.ID = 0, .Kind = TSearchKind::skQuickPhrase, .Phrase = "你好"});
  Index.Put({.ID = 1, .Kind = TSearchKind::skQuickPhrase, .Phrase = "谢谢"});
  Index.Put({.ID = 0, .Kind = TSearchKind::skPublicPhrase, .Phrase = "你好，欢迎光临"});

  // Takes the board's folder and its entry. Entries put without a board must survive, as must
  // those of board 1.
  Index.RemoveBoard(2);
  EXPECT_EQ(Index.FolderCount(), 1u);
  EXPECT_FALSE(Index.Contains(TSearchKind::skKnowledge, 2));
  EXPECT_TRUE(Index.Contains(TSearchKind::skKnowledge, 1));
  EXPECT_TRUE(Index.Contains(TSearchKind::skPublicPhrase, 0));

  // The quick phrase list saved as a whole: the old lines go, the new come.
  Index.ReplaceKind(TSearchKind::skQuickPhrase, {{.ID = 0, .Kind = TSearchKind::skQuickPhrase, .Phrase = "在的"},
                                                 {.ID = 1, .Kind = TSearchKind::skQuickPhrase, .Phrase = "不客气"}});
  // One knowledge entry, one public phrase and the two new lines. The old lines 你好 and 谢谢 must be
  // gone, though their IDs are in use again.
  EXPECT_EQ(Index.Count(), 4u);
  EXPECT_EQ(Index.Query("xx").size(), 0u);
  const auto Hits = Index.Query("nh");
  ASSERT_EQ(Hits.size(), 2u);
  EXPECT_EQ(Hits[0].Kind, TSearchKind::skKnowledge);
  EXPECT_EQ(Hits[1].Kind, TSearchKind::skPublicPhrase);
  EXPECT_EQ(IDsOf(Index.Query("bkq")), IDs{1});

  // At most so many hits, the best ones.
  Index.ReplaceKind(TSearchKind::skQuickPhrase, {{.ID = 5, .Kind = TSearchKind::skQuickPhrase, .Phrase = "你好你好"},
                                                 {.ID = 6, .Kind = TSearchKind::skQuickPhrase, .Phrase = "嗯你好"}});
  // Four entries match. 你好 is whole and comes first, then the prefix of 4 characters before the
  // public phrase, a longer prefix. 嗯你好 has only 3 but is an inner match, so it ranks last: the
  // limit must be applied after sorting, not while collecting.
  const auto Two = Index.Query("nh", 2);
  ASSERT_EQ(Two.size(), 2u);
  EXPECT_EQ(Two[0].ID, 1);
  EXPECT_EQ(Two[1].Kind, TSearchKind::skQuickPhrase);
  EXPECT_EQ(Two[1].ID, 5);
  EXPECT_TRUE(Index.Query("nh", 0).empty());
}

}  // namespace
