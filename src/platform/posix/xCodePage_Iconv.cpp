#include "platform/posix/xCodePage_Iconv.h"

#include <iconv.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <iterator>
#include <mutex>

#include "platform/posix/xCodePage_Cp936Extra.h"
#include "core/util/xCodePage.h"

namespace {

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
    for (int i = 0; i < 4; ++i) In[i] = static_cast<char>((ACodePoint >> (8 * i)) & 0xFF);
    std::array<char, 8> Out{};
    char* InPtr = In.data();
    char* OutPtr = Out.data();
    std::size_t InLeft = In.size();
    std::size_t OutLeft = Out.size();
    iconv(FHandle, nullptr, nullptr, nullptr, nullptr);
    std::size_t Result = iconv(FHandle, &InPtr, &InLeft, &OutPtr, &OutLeft);
    if (Result == static_cast<std::size_t>(-1) || InLeft != 0) return 1;
    const int Count = static_cast<int>(Out.size() - OutLeft);
    return Count > 0 ? Count : 1;
  }

 private:
  bool Valid() const { return FHandle != reinterpret_cast<iconv_t>(-1); }
  iconv_t FHandle;
  std::mutex FMutex;
};

}  // namespace

int posix::IconvGbkByteCount(char32_t ACodePoint) {
  if (ACodePoint < 0x80) return 1;
  static TGbkEncoder Encoder;
  return Encoder.ByteCount(ACodePoint);
}

int TxCodePage::GbkByteCount(char32_t ACodePoint) {
  // Windows counts these two bytes wide; the widths must not depend on the build.
  const auto& Extra = posix::Cp936DoubleByteBeyondIconv;
  const auto* After = std::upper_bound(std::begin(Extra), std::end(Extra), ACodePoint,
                                       [](char32_t C, const posix::TCodePointRange& R) { return C < R.First; });
  if (After != std::begin(Extra) && ACodePoint <= (After - 1)->Last) return 2;
  return posix::IconvGbkByteCount(ACodePoint);
}
