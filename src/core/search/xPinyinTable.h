#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "core/search/xPinyinTable_Data.h"

// Toneless Mandarin readings of the Han characters, from Unihan (table made
// by tools/pinyin-table). A syllable is lower-case ASCII; "ü" is "v", and
// such syllables are listed with "u" as well. Characters with the same
// readings share one reading set. Inline: the matcher asks once per
// character of every text.
class TxPinyin {
 public:
  // Reading set of a character; 0 when it has no reading.
  static std::uint16_t ReadingSet(char32_t ACodePoint) {
    const std::size_t Page = ACodePoint >> PageBits;
    if (Page >= pinyin_data::BlockOfPageCount) return 0;
    const std::size_t Block = pinyin_data::BlockOfPage[Page];
    return pinyin_data::BlockSets[(Block << PageBits) | (ACodePoint & ((1u << PageBits) - 1))];
  }
  // Syllable numbers of a set (empty for set 0 or a number out of range).
  static std::span<const std::uint16_t> SetSyllables(std::uint16_t ASet) {
    if (ASet == 0 || ASet >= SetCount()) return {};
    return {pinyin_data::SetSyllables + pinyin_data::SetStarts[ASet],
            static_cast<std::size_t>(pinyin_data::SetStarts[ASet + 1] - pinyin_data::SetStarts[ASet])};
  }
  static std::size_t SetCount() { return pinyin_data::SetStartsCount - 1; }

  static std::string_view Syllable(std::uint16_t ASyllable);
  static std::size_t SyllableCount() { return pinyin_data::SyllableStartsCount - 1; }

  // Bytes of table data compiled into the program.
  static std::size_t TableBytes();

 private:
  static constexpr unsigned PageBits = 8;
};
