/*
 * Decodes UTF-8 one code point at a time, with the caller holding the position. APos must lie
 * inside S, as the lead byte is read unchecked.
 */
#include "core/util/zUtf8.h"

char32_t Utf8Next(std::string_view S, std::size_t& APos) {
  constexpr char32_t Invalid = 0xFFFD;
  const auto Byte = [&](std::size_t i) { return static_cast<unsigned char>(S[i]); };
  const unsigned char Lead = Byte(APos);
  int Extra = 0;
  char32_t Cp = 0;
  if (Lead < 0x80) {
    ++APos;
    return Lead;
  } else if ((Lead & 0xE0) == 0xC0) {
    Extra = 1;
    Cp = Lead & 0x1F;
  } else if ((Lead & 0xF0) == 0xE0) {
    Extra = 2;
    Cp = Lead & 0x0F;
  } else if ((Lead & 0xF8) == 0xF0) {
    Extra = 3;
    Cp = Lead & 0x07;
  } else {
    ++APos;
    return Invalid;
  }
  // The last byte needed is at APos + Extra, so that index must be below the size.
  if (APos + static_cast<std::size_t>(Extra) >= S.size()) {
    ++APos;
    return Invalid;
  }
  for (int i = 1; i <= Extra; ++i) {
    const unsigned char Next = Byte(APos + static_cast<std::size_t>(i));
    if ((Next & 0xC0) != 0x80) {
      ++APos;
      return Invalid;
    }
    // Each following byte adds six bits: E4 B8 AD goes from 4 to 0x138 to 0x4E2D.
    Cp = (Cp << 6) | (Next & 0x3F);
  }
  APos += static_cast<std::size_t>(Extra) + 1;
  return Cp;
}
