// The checking program: the engine's check of one database file, apart from
// the program, so that an engine falling over a damaged page ends only this
// process. Prints the engine's lines (exit 0) or why the file could not be
// checked (exit 1); the program reads both with TFbValidation::ReadRun.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/db/zFbValidation.h"
#include "core/util/xFile.h"

#if defined(__SANITIZE_ADDRESS__)
// In a sanitizer build the engine's fall must stay a fall: the program reads
// it by the signal, and the sanitizer would turn it into an ordinary exit.
extern "C" const char* __asan_default_options() {
  return "handle_segv=0:handle_sigbus=0:handle_abort=0:handle_sigfpe=0:handle_sigill=0";
}
#endif

namespace {

int Check(const std::string& AFdbFilePath) {
  std::string Output;
  const int Code = TFbValidation::WriteReport(TFbValidation::RunHere(AFdbFilePath), Output);
  std::fwrite(Output.data(), 1, Output.size(), stdout);
  std::fflush(stdout);
  // The check only read. Ended at once: the engine's exit handlers and its
  // unloading race with its own threads and can crash the ending process,
  // which would read as a damaged file.
  std::_Exit(Code);
}

}  // namespace

#ifdef _WIN32
// The path arrives in UTF-16 whatever the code page.
int wmain(int argc, wchar_t** argv) {
  if (argc != 2) return 2;
  return Check(TxFile::PathToUtf8(std::filesystem::path(argv[1])));
}
#else
int main(int argc, char** argv) {
  if (argc != 2) return 2;
  return Check(argv[1]);
}
#endif
