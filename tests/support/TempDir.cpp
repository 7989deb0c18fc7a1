/*
 * Claims a randomly named folder at construction, resolves UTF-8 names inside it, and deletes the
 * whole tree at destruction.
 */
#include "support/TempDir.h"

#include <fstream>
#include <random>
#include <stdexcept>

#include "core/util/xFile.h"

TTempDir::TTempDir() {
  std::random_device Random;
  const auto Base = std::filesystem::temp_directory_path();
  for (int Attempt = 0; Attempt < 100; ++Attempt) {
    auto Candidate = Base / ("quillet-test-" + std::to_string(Random()));
    // Returns false when the folder already exists, so a name in use leads to another try instead
    // of a shared folder.
    if (std::filesystem::create_directory(Candidate)) {
      FPath = Candidate;
      return;
    }
  }
  throw std::runtime_error("cannot create a temporary folder");
}

TTempDir::~TTempDir() {
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::error_code Ignored;
  std::filesystem::remove_all(FPath, Ignored);
}

std::string TTempDir::FilePath(const std::string& AName) const {
  return TxFile::PathToUtf8(FPath / TxFile::PathFromUtf8(AName));
}

std::string TTempDir::WriteFile(const std::string& AName, const std::string& AContent) const {
  const std::string Path = FilePath(AName);
  std::error_code Ignored;
  std::filesystem::create_directories(TxFile::PathFromUtf8(Path).parent_path(), Ignored);
  std::ofstream File(TxFile::PathFromUtf8(Path), std::ios::binary);
  File << AContent;
  return Path;
}
