/*
 * Converts between UTF-8 strings and filesystem paths, and tests for files through that
 * conversion.
 */
#include "core/util/xFile.h"

#include <system_error>

std::filesystem::path TxFile::PathFromUtf8(const std::string& APath) {
  return std::filesystem::path(std::u8string(APath.begin(), APath.end()));
}

std::string TxFile::PathToUtf8(const std::filesystem::path& APath) {
  const std::u8string Text = APath.u8string();
  return std::string(Text.begin(), Text.end());
}

bool TxFile::FileExists(const std::string& APath) {
  if (APath.empty()) return false;
  std::error_code Error;
  // The error_code overload turns an inaccessible path into false instead of an exception.
  return std::filesystem::is_regular_file(PathFromUtf8(APath), Error);
}
