/*
 * Converts text between UTF-8 and UTF-16 and fills movable global memory blocks. Both conversions
 * call the API twice, first for the needed length and then into a string of exactly that size.
 * Empty input, or a reported length of zero or less, gives an empty string.
 */
#include "platform/win32/zWin32Util.h"

#include <cstring>

namespace win32 {

std::wstring Widen(std::string_view AText) {
  if (AText.empty()) return {};
  // With an explicit size the view needs no terminating NUL, and the count includes none.
  const int Length = MultiByteToWideChar(CP_UTF8, 0, AText.data(), static_cast<int>(AText.size()), nullptr, 0);
  if (Length <= 0) return {};
  std::wstring Result(static_cast<std::size_t>(Length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, AText.data(), static_cast<int>(AText.size()), Result.data(), Length);
  return Result;
}

std::string Narrow(std::wstring_view AText) {
  if (AText.empty()) return {};
  const int Length =
      WideCharToMultiByte(CP_UTF8, 0, AText.data(), static_cast<int>(AText.size()), nullptr, 0, nullptr, nullptr);
  if (Length <= 0) return {};
  std::string Result(static_cast<std::size_t>(Length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, AText.data(), static_cast<int>(AText.size()), Result.data(), Length, nullptr,
                      nullptr);
  return Result;
}

std::string NarrowBuffer(const wchar_t* ABuffer, std::size_t ACapacity) {
  std::size_t Length = 0;
  while (Length < ACapacity && ABuffer[Length] != L'\0') ++Length;
  return Narrow(std::wstring_view(ABuffer, Length));
}

TGlobalBlock::TGlobalBlock(SIZE_T ASize)
    // The clipboard wants movable, shareable memory; zeroed so padding is defined.
    : FHandle(GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT | GMEM_SHARE, ASize == 0 ? 1 : ASize)) {}

bool TGlobalBlock::Fill(const void* AData, SIZE_T ASize) {
  if (!FHandle) return false;
  TGlobalLock Lock(FHandle);
  if (!Lock.Data()) return false;
  // ASize must not exceed the size the block was allocated with; nothing here compares the two.
  if (ASize > 0) std::memcpy(Lock.Data(), AData, ASize);
  return true;
}

}  // namespace win32
