#pragma once
#include <string>
#include <string_view>

// Byte count of one Unicode code point in the GBK code page (936): 1 for
// ASCII and for characters GBK cannot hold, otherwise what GBK uses.
// Implemented per platform (iconv on POSIX, the Win32 conversion on Windows).
class TxCodePage {
 public:
  static int GbkByteCount(char32_t ACodePoint);
  // Text in the GBK code page (936) as UTF-8, and back; false when the
  // bytes are not GBK (or the text has a character GBK cannot hold).
  static bool GbkToUtf8(std::string_view AGbk, std::string& AUtf8);
  static bool Utf8ToGbk(std::string_view AUtf8, std::string& AGbk);
};
