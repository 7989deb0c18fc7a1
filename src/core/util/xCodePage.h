#pragma once

// Byte count of one Unicode code point in the GBK code page (936): 1 for
// ASCII and for characters GBK cannot hold, otherwise what GBK uses.
// Implemented per platform (iconv on POSIX, the Win32 conversion on Windows).
class TxCodePage {
 public:
  static int GbkByteCount(char32_t ACodePoint);
};
