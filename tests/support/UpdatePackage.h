#pragma once
#include <string>
#include <vector>

// One entry of a test package.
struct TZipEntry {
  std::string Name;
  std::string Content;
  bool Executable = false;
};

// Writes a real ZIP archive; with a password every entry carries the classic
// ZIP password protection. False when the archive could not be written.
bool MakeZipFile(const std::string& AZipPath, const std::vector<TZipEntry>& AEntries, const std::string& APassword);
// The whole archive as bytes, for serving.
std::string MakeZipBytes(const std::vector<TZipEntry>& AEntries, const std::string& APassword);

// The content of a file, or "" when it cannot be read.
std::string ReadFileBytes(const std::string& APath);
// Runs a program with these arguments (the first is its path, no shell) and
// waits for it; its exit code, or -1.
int RunProgram(const std::vector<std::string>& AArguments);

// A release as a maker builds it: the files staged in a folder (execute
// permission as marked), the real signing tool's "sign" run over it with
// the key and version, then everything zipped with the password. "" when
// the tool refused.
std::string SignedReleaseBytes(const std::string& ASignTool, const std::vector<TZipEntry>& AFiles,
                               const std::string& AKeyFile, const std::string& AVersion, const std::string& APassword);
