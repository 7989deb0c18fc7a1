/*
 * Damages a file by reading it whole into memory, changing pages there and writing everything back
 * from offset 0. Both functions take the page size from the file's own bytes 16 and 17, low byte
 * first, so 0x00 0x20 gives 8192. A file that does not open reads as empty and fails the 64-byte
 * check.
 */
#include "support/DamagedFile.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <random>
#include <vector>

#include "core/util/xFile.h"

bool DamageDataPage(const std::string& APath) {
  std::fstream File(TxFile::PathFromUtf8(APath), std::ios::in | std::ios::out | std::ios::binary);
  std::vector<char> Data((std::istreambuf_iterator<char>(File)), std::istreambuf_iterator<char>());
  if (Data.size() < 64) return false;
  const unsigned PageSize = static_cast<unsigned char>(Data[16]) | (static_cast<unsigned char>(Data[17]) << 8);
  // Page 0 is left alone, since it holds the page size, and a partial page at the end is not
  // reached.
  for (std::size_t Page = 1; (Page + 1) * PageSize <= Data.size(); ++Page) {
    const std::size_t At = Page * PageSize;
    const unsigned Relation =
        static_cast<unsigned char>(Data[At + 20]) | (static_cast<unsigned char>(Data[At + 21]) << 8);
    if (Data[At] != 5 || Relation < 128) continue;  // a data page of a user table
    std::fill(Data.begin() + static_cast<std::ptrdiff_t>(At), Data.begin() + static_cast<std::ptrdiff_t>(At + PageSize),
              0);
    File.seekp(0);
    File.write(Data.data(), static_cast<std::streamsize>(Data.size()));
    return static_cast<bool>(File.flush());
  }
  return false;
}

bool ScramblePages(const std::string& APath, char APageType) {
  std::fstream File(TxFile::PathFromUtf8(APath), std::ios::in | std::ios::out | std::ios::binary);
  std::vector<char> Data((std::istreambuf_iterator<char>(File)), std::istreambuf_iterator<char>());
  if (Data.size() < 64) return false;
  const std::size_t PageSize = static_cast<unsigned char>(Data[16]) | (static_cast<unsigned char>(Data[17]) << 8);
  std::mt19937 Random(20260504);
  int Scrambled = 0;
  // With 8192-byte pages and type 0 the offsets are 24576, 49152 and so on, at most 1000 pages.
  for (std::size_t At = 3 * PageSize; At + PageSize <= Data.size() && Scrambled < (APageType == 0 ? 1000 : 3);
       At += (APageType == 0 ? 3 : 1) * PageSize) {
    if (APageType != 0 && Data[At] != APageType) continue;
    for (std::size_t I = At + (APageType == 0 ? 0 : 16); I < At + PageSize; ++I)
      Data[I] = static_cast<char>(Random() & 0xFF);
    ++Scrambled;
  }
  File.seekp(0);
  File.write(Data.data(), static_cast<std::streamsize>(Data.size()));
  // False also when no page matched; the bytes written back are then unchanged.
  return Scrambled > 0 && static_cast<bool>(File.flush());
}
