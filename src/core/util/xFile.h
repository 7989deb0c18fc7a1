#pragma once
#include <filesystem>
#include <string>

class TxFile {
 public:
  // A path from UTF-8 text, whatever the platform's native encoding.
  static std::filesystem::path PathFromUtf8(const std::string& APath);
  static std::string PathToUtf8(const std::filesystem::path& APath);
  // A regular file exists there (the path is taken as it is, not trimmed).
  static bool FileExists(const std::string& APath);
};
