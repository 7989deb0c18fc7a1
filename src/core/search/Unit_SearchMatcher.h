#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

// Type-to-find matching. A query's terms (split at blanks) must each occur in
// a text as a run of consecutive characters; a query of several terms also
// matches as one term with its blanks left out ("ni hao" finds "你好") or
// kept as one blank ("hello world"), whichever scores best. Characters compare
// as follows:
// - letters and digits compare without regard to case, full-width forms as
//   their half-width ones;
// - a Han character is matched by itself or by any non-empty beginning of
//   one of its readings (TxPinyin), so that "nh", "nihao", "nhao" and "nih"
//   all find "你好", and a polyphonic character by any reading;
// - Latin and Han characters mix freely ("iphonewx" finds "iPhone维修").

// Characters as the matcher compares them: ASCII letters in lower case,
// full-width ASCII forms (U+FF01 to U+FF5E) as ASCII, the ideographic space
// as a space.
char32_t FoldSearchChar(char32_t ACodePoint);

// How good a match is, best first.
enum class TSearchMatchClass : std::uint8_t {
  smWhole,      // the term is the whole text
  smPrefix,     // the text starts with it
  smWordStart,  // it starts a word: after a blank or punctuation, or where Latin and Han meet
  smInner,      // anywhere else
};

struct TSearchScore {
  TSearchMatchClass Class = TSearchMatchClass::smInner;
  // Characters of the text (the field) that matched: shorter ranks first.
  std::uint32_t Length = 0;

  friend auto operator<=>(const TSearchScore&, const TSearchScore&) = default;
};

// One unit of a prepared text.
struct TSearchUnit {
  char32_t Code = 0;  // folded; 0 separates fields
  // What a query looks up per unit: the reading set of a Han character that
  // has readings (1 to TxPinyin::SetCount() - 1), TxPinyin::SetCount() plus
  // the code of an ASCII character, 0 for anything else.
  std::uint16_t Key = 0;
  std::uint8_t Flags = 0;

  static constexpr std::uint8_t ufFieldStart = 1;
  static constexpr std::uint8_t ufWordStart = 2;
};

// A text prepared once for many queries: folded characters, the reading set
// of each Han character, where words start. It may hold several fields
// (a phrase and a file name); a term matches inside one field, never across.
class TSearchText {
 public:
  TSearchText() = default;
  explicit TSearchText(std::string_view AText) { AddField(AText); }

  // An empty field adds nothing.
  void AddField(std::string_view AText);
  void Clear() { FUnits.clear(); }
  bool IsEmpty() const { return FUnits.empty(); }
  // Every field's units, a unit with code 0 between two fields.
  std::span<const TSearchUnit> Units() const { return FUnits; }

 private:
  std::vector<TSearchUnit> FUnits;
};

// A query compiled for matching many texts; build it once per keystroke.
class TSearchQuery {
 public:
  explicit TSearchQuery(std::string_view AText);
  TSearchQuery(TSearchQuery&&) noexcept;
  TSearchQuery& operator=(TSearchQuery&&) noexcept;
  ~TSearchQuery();

  // No terms: the query matches nothing.
  bool IsEmpty() const { return FWordCount == 0; }

  // The best score of the text's fields: for each way to read the query, the
  // worst of its terms' best scores, and of those the best; nullopt when no
  // way matches.
  std::optional<TSearchScore> Match(const TSearchText& AText) const;
  std::optional<TSearchScore> Match(std::string_view AText) const { return Match(TSearchText(AText)); }

  // The pieces of Match for callers that rank a term's hits themselves (the
  // index adds folder names): every compiled term, and the way to combine
  // ranks. ATermRank(t) gives an ordered rank or nullopt.
  std::size_t TermCount() const;
  std::optional<TSearchScore> TermBest(std::size_t ATerm, const TSearchText& AText) const;
  template <class TRank, class TTermRank>
  std::optional<TRank> Combine(TTermRank ATermRank) const;

  // Longest term kept; a longer one is cut (a bit per character).
  static constexpr std::size_t MaxTermLength = 63;
  // Words of a query beyond this many are ignored.
  static constexpr std::size_t MaxTerms = 16;

 private:
  struct TTerm;
  // The words, then (with more than one) the words joined, then the words
  // with one blank between them.
  std::vector<TTerm> FTerms;
  std::size_t FWordCount = 0;
};

template <class TRank, class TTermRank>
std::optional<TRank> TSearchQuery::Combine(TTermRank ATermRank) const {
  if (FWordCount == 0) return std::nullopt;
  // Word by word, the worst word counting. A text that matches a term
  // matches each beginning of it, and every reading of the query begins with
  // its first word: without that, nothing matches.
  std::optional<TRank> Words = ATermRank(0);
  if (!Words) return std::nullopt;
  for (std::size_t t = 1; t < FWordCount && Words; ++t) {
    const std::optional<TRank> Rank = ATermRank(t);
    if (!Rank)
      Words.reset();
    else if (*Words < *Rank)
      Words = Rank;
  }
  if (FWordCount == 1) return Words;
  std::optional<TRank> Best = Words;
  // The words joined ("ni hao" finds "你好").
  if (const std::optional<TRank> Joined = ATermRank(FWordCount); Joined && (!Best || *Joined < *Best)) Best = Joined;
  // The words with one blank between them: where that occurs, each word does.
  if (Words)
    if (const std::optional<TRank> Spaced = ATermRank(FWordCount + 1); Spaced && *Spaced < *Best) Best = Spaced;
  return Best;
}
