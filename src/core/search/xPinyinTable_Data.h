#pragma once
// The arrays of the generated pinyin table (xPinyinTable_Generated.cpp);
// read through TxPinyin only.
#include <cstddef>
#include <cstdint>

namespace pinyin_data {

extern const char SyllableLetters[];
extern const std::uint16_t SyllableStarts[];
extern const std::size_t SyllableStartsCount;
extern const std::uint16_t SetStarts[];
extern const std::size_t SetStartsCount;
extern const std::uint16_t SetSyllables[];
extern const std::size_t SetSyllablesCount;
extern const std::uint16_t BlockOfPage[];
extern const std::size_t BlockOfPageCount;
extern const std::uint16_t BlockSets[];
extern const std::size_t BlockSetsCount;

}  // namespace pinyin_data
