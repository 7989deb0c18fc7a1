#include "core/util/xCodePage.h"

#include <windows.h>

namespace {
constexpr UINT GbkCodePage = 936;
}

int TxCodePage::GbkByteCount(char32_t ACodePoint) {
  if (ACodePoint < 0x80) return 1;
  wchar_t Units[2];
  int UnitCount = 1;
  if (ACodePoint >= 0x10000) {
    if (ACodePoint > 0x10FFFF) return 1;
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
