/*
 * Converts text between UTF-8 and code page 936 through iconv and tells how many GBK bytes a code
 * point takes. The two text directions share one helper that opens a converter for each call,
 * while byte counts go through a single long-lived encoder guarded by a mutex. A byte count is
 * first looked up in a table of ranges fixed at two bytes, and iconv is asked only about code
 * points outside them.
 */
#include "platform/posix/xCodePage_Iconv.h"

#include <iconv.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <iterator>
#include <mutex>
#include <string>
#include <utility>

#include "core/util/xCodePage.h"
#include "platform/posix/xCodePage_Cp936Extra.h"

namespace {

// Keeps one converter open across calls. The handle carries conversion state, so the mutex lets
// one caller in at a time, and copying is barred because two owners would close the same handle.
class TGbkEncoder {
 public:
  TGbkEncoder() : FHandle(iconv_open("GBK", "UTF-32LE")) {}
  ~TGbkEncoder() {
    if (Valid()) iconv_close(FHandle);
  }
  TGbkEncoder(const TGbkEncoder&) = delete;
  TGbkEncoder& operator=(const TGbkEncoder&) = delete;

  int ByteCount(char32_t ACodePoint) {
    if (!Valid()) return 1;
    std::lock_guard<std::mutex> Lock(FMutex);
    std::array<char, 4> In{};
    // The converter expects UTF-32LE, so the lowest byte goes first whatever the host's order:
    // U+4E2D becomes 2D 4E 00 00.
    for (int i = 0; i < 4; ++i) In[i] = static_cast<char>((ACodePoint >> (8 * i)) & 0xFF);
    std::array<char, 8> Out{};
    char* InPtr = In.data();
    char* OutPtr = Out.data();
    std::size_t InLeft = In.size();
    std::size_t OutLeft = Out.size();
    // Null buffers put the converter back into its initial state, so a failed call before this one
    // leaves no trace.
    iconv(FHandle, nullptr, nullptr, nullptr, nullptr);
    std::size_t Result = iconv(FHandle, &InPtr, &InLeft, &OutPtr, &OutLeft);
    if (Result == static_cast<std::size_t>(-1) || InLeft != 0) return 1;
    // iconv lowers OutLeft by what it wrote: a two-byte character leaves 6 of 8, which gives 2.
    const int Count = static_cast<int>(Out.size() - OutLeft);
    return Count > 0 ? Count : 1;
  }

 private:
  bool Valid() const { return FHandle != reinterpret_cast<iconv_t>(-1); }
  iconv_t FHandle;
  std::mutex FMutex;
};

// One whole conversion; false at the first byte sequence that does not convert.
bool Convert(const char* ATo, const char* AFrom, std::string_view AIn, std::string& AOut) {
  AOut.clear();
  iconv_t Handle = iconv_open(ATo, AFrom);
  if (Handle == reinterpret_cast<iconv_t>(-1)) return false;
  std::string In(AIn);
  char* InPtr = In.data();
  std::size_t InLeft = In.size();
  std::string Out(In.size() * 2 + 16, '\0');
  std::size_t Used = 0;
  bool Ok = true;
  while (InLeft > 0) {
    // Computed anew each round because resize may move the buffer. InPtr and InLeft keep their
    // place, so the conversion resumes where it stopped.
    char* OutPtr = Out.data() + Used;
    std::size_t OutLeft = Out.size() - Used;
    const std::size_t Result = iconv(Handle, &InPtr, &InLeft, &OutPtr, &OutLeft);
    Used = Out.size() - OutLeft;
    if (Result != static_cast<std::size_t>(-1)) break;
    // E2BIG only means that the output is full. Any other error, such as an invalid or cut-off
    // sequence, fails the whole conversion and leaves AOut empty.
    if (errno != E2BIG) {
      Ok = false;
      break;
    }
    Out.resize(Out.size() * 2);
  }
  iconv_close(Handle);
  if (!Ok) return false;
  Out.resize(Used);
  AOut = std::move(Out);
  return true;
}

}  // namespace

// CP936 is Windows' GBK (with the euro sign at 0x80), what Chinese Windows writes.
bool TxCodePage::GbkToUtf8(std::string_view AGbk, std::string& AUtf8) { return Convert("UTF-8", "CP936", AGbk, AUtf8); }

bool TxCodePage::Utf8ToGbk(std::string_view AUtf8, std::string& AGbk) { return Convert("CP936", "UTF-8", AUtf8, AGbk); }

int posix::IconvGbkByteCount(char32_t ACodePoint) {
  if (ACodePoint < 0x80) return 1;
  static TGbkEncoder Encoder;
  return Encoder.ByteCount(ACodePoint);
}

int TxCodePage::GbkByteCount(char32_t ACodePoint) {
  // Windows counts these two bytes wide; the widths must not depend on the build.
  const auto& Extra = posix::Cp936DoubleByteBeyondIconv;
  // Finds the first range that starts after the code point, so the range before it is the only one
  // that can hold it. This needs the table sorted by First and free of overlaps.
  const auto* After = std::upper_bound(std::begin(Extra), std::end(Extra), ACodePoint,
                                       [](char32_t C, const posix::TCodePointRange& R) { return C < R.First; });
  if (After != std::begin(Extra) && ACodePoint <= (After - 1)->Last) return 2;
  return posix::IconvGbkByteCount(ACodePoint);
}
