// Native half of the width comparison: the GBK byte count of every BMP code
// point as the Win32 build gave it under Wine, against this build's helper.
//
//   quillet-gbk-width-compare <width dump>
//
// Exit code 0 when all agree, 1 on differences, 2 on a missing or broken dump.
#include <cstdio>
#include <fstream>

#include "GbkWidthDump.h"
#include "core/util/xCodePage.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: quillet-gbk-width-compare <width dump>\n");
    return 2;
  }
  std::ifstream In(argv[1]);
  const auto Windows = gbkdump::Parse(In);
  if (!Windows) {
    std::printf("gbk widths: FAIL (no complete dump at %s)\n", argv[1]);
    return 2;
  }
  constexpr int ShownDifferences = 20;
  int Differences = 0;
  for (char32_t C = 0; C < Windows->size(); ++C) {
    const int Win = (*Windows)[C];
    const int Here = TxCodePage::GbkByteCount(C);
    if (Win == Here) continue;
    if (++Differences <= ShownDifferences)
      std::printf("  U+%04X: Win32 build %d, this build %d\n", static_cast<unsigned>(C), Win, Here);
  }
  if (Differences > 0) {
    std::printf("gbk widths: FAIL (%d of %zu BMP code points differ)\n", Differences, Windows->size());
    return 1;
  }
  std::printf("gbk widths: PASS (all %zu BMP code points agree)\n", Windows->size());
  return 0;
}
