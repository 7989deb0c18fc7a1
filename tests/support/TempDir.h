#pragma once
#include <filesystem>
#include <string>

// A fresh folder under the system's temporary folder, removed with its
// content when the object goes.
class TTempDir {
 public:
  TTempDir();
  ~TTempDir();
  TTempDir(const TTempDir&) = delete;
  TTempDir& operator=(const TTempDir&) = delete;

  const std::filesystem::path& Path() const { return FPath; }
  // UTF-8 path of a file in the folder.
  std::string FilePath(const std::string& AName) const;
  // Writes AContent to the file (its folders made) and returns its UTF-8 path.
  std::string WriteFile(const std::string& AName, const std::string& AContent) const;

 private:
  std::filesystem::path FPath;
};
