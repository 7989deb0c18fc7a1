/*
 * Cuts a syllable's letters out of one shared character array by a table of start offsets, and
 * adds up the size of the tables.
 */
#include "core/search/xPinyinTable.h"

std::string_view TxPinyin::Syllable(std::uint16_t ASyllable) {
  if (ASyllable >= SyllableCount()) return {};
  // There is one more start than there are syllables, so ASyllable + 1 stays in range even for the
  // last.
  return {
      pinyin_data::SyllableLetters + pinyin_data::SyllableStarts[ASyllable],
      static_cast<std::size_t>(pinyin_data::SyllableStarts[ASyllable + 1] - pinyin_data::SyllableStarts[ASyllable])};
}

std::size_t TxPinyin::TableBytes() {
  const std::size_t Letters = pinyin_data::SyllableStarts[SyllableCount()] + 1;
  return Letters + sizeof(std::uint16_t) *
                       (pinyin_data::SyllableStartsCount + pinyin_data::SetStartsCount +
                        pinyin_data::SetSyllablesCount + pinyin_data::BlockOfPageCount + pinyin_data::BlockSetsCount);
}
