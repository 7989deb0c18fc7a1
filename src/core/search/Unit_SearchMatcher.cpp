#include "core/search/Unit_SearchMatcher.h"

#include <algorithm>
#include <bit>

#include "core/search/xPinyinTable.h"
#include "core/util/zUtf8.h"

char32_t FoldSearchChar(char32_t ACodePoint) {
  char32_t C = ACodePoint;
  if (C >= 0xFF01 && C <= 0xFF5E)
    C -= 0xFEE0;
  else if (C == 0x3000)
    C = U' ';
  if (C >= U'A' && C <= U'Z') C += U'a' - U'A';
  return C;
}

namespace {

enum class TCharKind : std::uint8_t { ckSeparator, ckAlnum, ckHan, ckOther };

bool IsHanBlock(char32_t C) {
  return (C >= 0x3400 && C <= 0x4DBF) || (C >= 0x4E00 && C <= 0x9FFF) || (C >= 0xF900 && C <= 0xFAFF) ||
         (C >= 0x20000 && C <= 0x3FFFF) || (C >= 0x3005 && C <= 0x3007);
}

// Kind of a folded character, for where words start.
TCharKind KindOf(char32_t C, std::uint16_t AReadingSet) {
  if (AReadingSet != 0 || IsHanBlock(C)) return TCharKind::ckHan;
  if (C < 0x80) {
    if ((C >= U'a' && C <= U'z') || (C >= U'0' && C <= U'9') || (C >= U'A' && C <= U'Z')) return TCharKind::ckAlnum;
    return TCharKind::ckSeparator;
  }
  // Latin-1 signs, general punctuation and symbols, CJK punctuation, the
  // small and vertical forms, the half-width corner brackets, emoji.
  if (C <= 0xBF || C == 0xD7 || C == 0xF7 || (C >= 0x2000 && C <= 0x2BFF) || (C >= 0x3000 && C <= 0x303F) ||
      (C >= 0xFE10 && C <= 0xFE1F) || (C >= 0xFE30 && C <= 0xFE6F) || (C >= 0xFF00 && C <= 0xFF65) ||
      (C >= 0xFFF0 && C <= 0xFFFF) || (C >= 0x1F000 && C <= 0x1FAFF))
    return TCharKind::ckSeparator;
  return TCharKind::ckOther;
}

bool IsBlank(char32_t AFolded) { return AFolded <= U' ' || AFolded == 0x7F; }

}  // namespace

void TSearchText::AddField(std::string_view AText) {
  bool First = true;
  TCharKind Previous = TCharKind::ckSeparator;
  for (std::size_t Pos = 0; Pos < AText.size();) {
    const char32_t C = FoldSearchChar(Utf8Next(AText, Pos));
    if (First && !FUnits.empty()) FUnits.push_back(TSearchUnit{});  // between two fields
    TSearchUnit U;
    // A NUL inside a text must not end the field: it becomes a blank.
    U.Code = C == 0 ? U' ' : C;
    const std::uint16_t Set = TxPinyin::ReadingSet(U.Code);
    U.Key = Set != 0 ? Set : U.Code < 128 ? static_cast<std::uint16_t>(TxPinyin::SetCount() + U.Code) : 0;
    const TCharKind Kind = KindOf(U.Code, Set);
    if (First) U.Flags |= TSearchUnit::ufFieldStart | TSearchUnit::ufWordStart;
    if (Kind != TCharKind::ckSeparator && Kind != Previous) U.Flags |= TSearchUnit::ufWordStart;
    Previous = Kind;
    First = false;
    FUnits.push_back(U);
  }
}

// A term runs as a bit-parallel automaton: bit p of the state says "p
// characters of the term are matched and the next unit may go on". A plain
// character moves p to p+1 when it equals the term's character p; a Han
// character also moves p to any p+k where the term's next k characters begin
// one of its readings.
struct TSearchQuery::TTerm {
  std::size_t Length = 0;
  std::uint64_t Final = 0;
  // Bit p+1 set where the term's character p is this ASCII character.
  std::array<std::uint64_t, 128> AsciiNext{};
  std::vector<std::pair<char32_t, std::uint64_t>> OtherNext;
  // Per syllable y and position p: the bits p+1 .. p+k reached through it.
  std::vector<std::uint64_t> Reach;
  // Per unit key: the bits reached from position 0 alone, the usual case.
  std::vector<std::uint64_t> KeyFromStart;
  std::size_t SetLimit = TxPinyin::SetCount();
  // The term's first character when it is not ASCII (the table covers ASCII).
  char32_t FirstOther = ~char32_t{0};

  explicit TTerm(const std::vector<char32_t>& AChars) : Length(AChars.size()), Final(std::uint64_t{1} << Length) {
    for (std::size_t p = 0; p < Length; ++p) {
      const std::uint64_t Bit = std::uint64_t{1} << (p + 1);
      const char32_t C = AChars[p];
      if (C < 128) {
        AsciiNext[C] |= Bit;
      } else {
        auto It = std::find_if(OtherNext.begin(), OtherNext.end(), [C](const auto& E) { return E.first == C; });
        if (It == OtherNext.end())
          OtherNext.emplace_back(C, Bit);
        else
          It->second |= Bit;
      }
    }
    const std::size_t Syllables = TxPinyin::SyllableCount();
    Reach.assign(Syllables * Length, 0);
    for (std::size_t y = 0; y < Syllables; ++y) {
      const auto S = TxPinyin::Syllable(static_cast<std::uint16_t>(y));
      for (std::size_t p = 0; p < Length; ++p) {
        std::size_t k = 0;
        while (k < S.size() && p + k < Length && AChars[p + k] == static_cast<unsigned char>(S[k])) ++k;
        if (k > 0) Reach[y * Length + p] = ((std::uint64_t{1} << k) - 1) << (p + 1);
      }
    }
    if (Length > 0 && AChars[0] >= 128) FirstOther = AChars[0];
    KeyFromStart.assign(SetLimit + 128, 0);
    for (std::size_t Set = 1; Set < SetLimit; ++Set)
      for (const auto y : TxPinyin::SetSyllables(static_cast<std::uint16_t>(Set)))
        KeyFromStart[Set] |= Reach[y * Length];
    for (std::size_t C = 0; C < 128; ++C) KeyFromStart[SetLimit + C] = AsciiNext[C] & 2;
  }

  std::uint64_t CodeNext(char32_t C) const {
    if (C < 128) return AsciiNext[C];
    for (const auto& [Code, Mask] : OtherNext)
      if (Code == C) return Mask;
    return 0;
  }

  // From position 0 alone.
  std::uint64_t Start(const TSearchUnit& U) const {
    return KeyFromStart[U.Key] | (U.Code == FirstOther ? std::uint64_t{2} : 0);
  }

  std::uint64_t Step(std::uint64_t AState, const TSearchUnit& U) const {
    if (AState == 0) return 0;
    if (AState == 1) return Start(U);
    return StepFrom(AState, U);
  }

  std::uint64_t StepFrom(std::uint64_t AState, const TSearchUnit& U) const {
    std::uint64_t Next = (AState << 1) & CodeNext(U.Code);
    if (U.Key != 0 && U.Key < SetLimit) {
      if (AState & 1) Next |= KeyFromStart[U.Key];
      if (std::uint64_t Rest = AState & (Final - 2)) {
        const auto Set = TxPinyin::SetSyllables(U.Key);
        for (; Rest != 0; Rest &= Rest - 1) {
          const auto p = static_cast<std::size_t>(std::countr_zero(Rest));
          for (const auto y : Set) Next |= Reach[y * Length + p];
        }
      }
    }
    return Next;
  }

  // Starting at any unit: the unit where the first match ends, or the
  // count of units. Most of the time nothing is under way, and one table
  // look-up per unit decides whether something starts.
  std::size_t FirstMatchEnd(std::span<const TSearchUnit> AUnits) const {
    std::uint64_t State = 0;
    for (std::size_t i = 0; i < AUnits.size(); ++i) {
      const auto& U = AUnits[i];
      State = State == 0 ? Start(U) : StepFrom(State | 1, U);
      if (State & Final) return i;
    }
    return AUnits.size();
  }
  bool Occurs(std::span<const TSearchUnit> AUnits) const { return FirstMatchEnd(AUnits) != AUnits.size(); }

  // Starting only at units that carry one of AStartFlags.
  bool OccursFrom(std::span<const TSearchUnit> AUnits, std::uint8_t AStartFlags) const {
    std::uint64_t State = 0;
    for (const auto& U : AUnits) {
      State = Step(State | ((U.Flags & AStartFlags) ? 1u : 0u), U);
      if (State & Final) return true;
    }
    return false;
  }

  // Best class within one field (which does occur somewhere in it).
  TSearchMatchClass ClassIn(std::span<const TSearchUnit> AField) const {
    // From the field's start: whole when the match ends at its last unit.
    std::uint64_t State = 1;
    bool Prefix = false;
    for (std::size_t i = 0; i < AField.size() && State != 0; ++i) {
      State = Step(State, AField[i]);
      if (State & Final) {
        if (i + 1 == AField.size()) return TSearchMatchClass::smWhole;
        Prefix = true;
      }
    }
    if (Prefix) return TSearchMatchClass::smPrefix;
    if (OccursFrom(AField, TSearchUnit::ufWordStart)) return TSearchMatchClass::smWordStart;
    return TSearchMatchClass::smInner;
  }

  std::optional<TSearchScore> Best(const TSearchText& AText) const {
    // Most texts do not match: one pass over all fields says so, and where
    // the first match ends (the fields before that one hold none).
    const auto Units = AText.Units();
    const std::size_t FirstEnd = FirstMatchEnd(Units);
    if (FirstEnd == Units.size()) return std::nullopt;
    std::optional<TSearchScore> Result;
    std::size_t FieldStart = FirstEnd;
    while (FieldStart > 0 && Units[FieldStart - 1].Code != 0) --FieldStart;
    while (FieldStart < Units.size()) {
      std::size_t End = FieldStart;
      while (End < Units.size() && Units[End].Code != 0) ++End;
      const auto Field = Units.subspan(FieldStart, End - FieldStart);
      const bool HoldsFirst = FieldStart <= FirstEnd;
      FieldStart = End + 1;
      // A field cannot do better than being matched whole.
      const auto FieldLength = static_cast<std::uint32_t>(Field.size());
      if (Result && *Result <= TSearchScore{TSearchMatchClass::smWhole, FieldLength}) continue;
      if (!HoldsFirst && !Occurs(Field)) continue;
      const TSearchScore Score{ClassIn(Field), FieldLength};
      if (!Result || Score < *Result) Result = Score;
    }
    return Result;
  }
};

TSearchQuery::TSearchQuery(std::string_view AText) {
  std::vector<std::vector<char32_t>> Words;
  bool InWord = false;
  for (std::size_t Pos = 0; Pos < AText.size();) {
    const char32_t C = FoldSearchChar(Utf8Next(AText, Pos));
    if (IsBlank(C)) {
      InWord = false;
      continue;
    }
    if (!InWord) Words.emplace_back();
    InWord = true;
    Words.back().push_back(C);
  }
  if (Words.size() > MaxTerms) Words.resize(MaxTerms);
  FWordCount = Words.size();
  auto Add = [this](std::vector<char32_t> AChars) {
    if (AChars.size() > MaxTermLength) AChars.resize(MaxTermLength);
    FTerms.emplace_back(AChars);
  };
  std::vector<char32_t> Joined, Spaced;
  for (const auto& W : Words) {
    if (!Spaced.empty()) Spaced.push_back(U' ');
    Joined.insert(Joined.end(), W.begin(), W.end());
    Spaced.insert(Spaced.end(), W.begin(), W.end());
  }
  for (auto& W : Words) Add(std::move(W));
  if (FWordCount > 1) {
    Add(std::move(Joined));
    Add(std::move(Spaced));
  }
}

TSearchQuery::TSearchQuery(TSearchQuery&&) noexcept = default;
TSearchQuery& TSearchQuery::operator=(TSearchQuery&&) noexcept = default;
TSearchQuery::~TSearchQuery() = default;

std::optional<TSearchScore> TSearchQuery::Match(const TSearchText& AText) const {
  return Combine<TSearchScore>([&](std::size_t ATerm) { return FTerms[ATerm].Best(AText); });
}

std::size_t TSearchQuery::TermCount() const { return FTerms.size(); }

std::optional<TSearchScore> TSearchQuery::TermBest(std::size_t ATerm, const TSearchText& AText) const {
  if (ATerm >= FTerms.size()) return std::nullopt;
  return FTerms[ATerm].Best(AText);
}
