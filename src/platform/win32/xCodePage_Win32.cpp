/*
 * Converts text between UTF-8 and code page 936 with the Windows conversion calls and counts the
 * GBK bytes of a code point. Both text directions go through one helper with UTF-16 in the middle,
 * where each step asks for the size first and then fills a buffer of that size.
 */
#include "core/util/xCodePage.h"

#include <windows.h>

#include <string>

namespace {
constexpr UINT GbkCodePage = 936;

// AIn in code page AFrom to code page ATo through UTF-16; false when a byte
// sequence or a character does not convert.
bool Convert(UINT AFrom, UINT ATo, std::string_view AIn, std::string& AOut) {
  AOut.clear();
  // The Windows calls reject a length of 0, so empty input is answered here as a success.
  if (AIn.empty()) return true;
  const int InSize = static_cast<int>(AIn.size());
  const int Units = MultiByteToWideChar(AFrom, MB_ERR_INVALID_CHARS, AIn.data(), InSize, nullptr, 0);
  if (Units <= 0) return false;
  std::wstring Wide(static_cast<std::size_t>(Units), L'\0');
  MultiByteToWideChar(AFrom, MB_ERR_INVALID_CHARS, AIn.data(), InSize, Wide.data(), Units);
  BOOL UsedDefault = FALSE;
  // WideCharToMultiByte fails for UTF-8 unless this pointer is null.
  BOOL* UsedDefaultPtr = ATo == CP_UTF8 ? nullptr : &UsedDefault;
  const int Bytes = WideCharToMultiByte(ATo, 0, Wide.data(), Units, nullptr, 0, nullptr, UsedDefaultPtr);
  if (Bytes <= 0) return false;
  AOut.resize(static_cast<std::size_t>(Bytes));
  WideCharToMultiByte(ATo, 0, Wide.data(), Units, AOut.data(), Bytes, nullptr, UsedDefaultPtr);
  // A replaced character counts as a failure, although AOut has been filled by then.
  return !UsedDefault;
}
}  // namespace

bool TxCodePage::GbkToUtf8(std::string_view AGbk, std::string& AUtf8) {
  return Convert(GbkCodePage, CP_UTF8, AGbk, AUtf8);
}

bool TxCodePage::Utf8ToGbk(std::string_view AUtf8, std::string& AGbk) {
  return Convert(CP_UTF8, GbkCodePage, AUtf8, AGbk);
}

int TxCodePage::GbkByteCount(char32_t ACodePoint) {
  if (ACodePoint < 0x80) return 1;
  wchar_t Units[2];
  int UnitCount = 1;
  if (ACodePoint >= 0x10000) {
    if (ACodePoint > 0x10FFFF) return 1;
    // Splits the code point into a surrogate pair: U+20000 gives V = 0x10000, hence 0xD800 + 0x40
    // = 0xD840 and 0xDC00 + 0 = 0xDC00.
    const char32_t V = ACodePoint - 0x10000;
    Units[0] = static_cast<wchar_t>(0xD800 + (V >> 10));
    Units[1] = static_cast<wchar_t>(0xDC00 + (V & 0x3FF));
    UnitCount = 2;
  } else {
    Units[0] = static_cast<wchar_t>(ACodePoint);
  }
  char Out[8];
  BOOL UsedDefault = FALSE;
  const int Count = WideCharToMultiByte(GbkCodePage, 0, Units, UnitCount, Out, sizeof Out, nullptr, &UsedDefault);
  // A character the code page cannot hold becomes the default character.
  if (Count <= 0 || UsedDefault) return 1;
  return Count;
}
