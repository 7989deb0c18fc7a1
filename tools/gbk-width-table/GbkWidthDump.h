#pragma once
// The text form of a width dump: the GBK byte count of every BMP code point,
// one row per high byte ("4E " and 256 digits). The Wine driver writes it
// from the Win32 build; the native tools read it.
#include <array>
#include <cstdint>
#include <istream>
#include <optional>
#include <string>

namespace gbkdump {

inline constexpr int RowCount = 256;
inline constexpr int RowLength = 256;
using TWidths = std::array<std::uint8_t, RowCount * RowLength>;

inline const char HexDigits[] = "0123456789ABCDEF";

// One row; ACount gives the byte count (1 or 2) of a code point.
template <class TCount>
std::string FormatRow(unsigned AHigh, TCount ACount) {
  std::string Row{HexDigits[(AHigh >> 4) & 0xF], HexDigits[AHigh & 0xF], ' '};
  for (unsigned Low = 0; Low < RowLength; ++Low)
    Row += static_cast<char>('0' + ACount(static_cast<char32_t>(AHigh * RowLength + Low)));
  return Row;
}

// Every row present once, in order, with digits 1 or 2; else nullopt.
inline std::optional<TWidths> Parse(std::istream& AIn) {
  TWidths Widths{};
  std::string Line;
  for (unsigned High = 0; High < RowCount; ++High) {
    if (!std::getline(AIn, Line)) return std::nullopt;
    if (!Line.empty() && Line.back() == '\r') Line.pop_back();
    if (Line.size() != 3 + RowLength || Line[0] != HexDigits[High >> 4] || Line[1] != HexDigits[High & 0xF] ||
        Line[2] != ' ')
      return std::nullopt;
    for (unsigned Low = 0; Low < RowLength; ++Low) {
      const char D = Line[3 + Low];
      if (D != '1' && D != '2') return std::nullopt;
      Widths[High * RowLength + Low] = static_cast<std::uint8_t>(D - '0');
    }
  }
  return Widths;
}

}  // namespace gbkdump
