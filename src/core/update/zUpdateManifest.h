#pragma once
#include <cstdint>
#include <string>
#include <vector>

// One file of a release.
struct TManifestFile {
  // The entry's name in the package, "/" between folders.
  std::string PackagePath;
  // Where it goes below the program's folder, "/" between folders;
  // TUpdateManifest::ProgramTarget for the program itself; empty for a file
  // the replacer needs beside it but that is not installed.
  std::string InstallPath;
  std::uint64_t Size = 0;
  // 64 lower-case hexadecimal digits.
  std::string Sha256;
  bool Executable = false;
};

// What a release is: product, version and every file with its size and
// digest. The maker signs the manifest's text; the package holds it as
// "manifest" with the 64 signature bytes in "manifest.sig". Nothing that
// is not listed is unpacked or installed, and the manifest's version, not
// the version file's, decides whether it is newer.
//
// Text: UTF-8 lines ending with "\n", fields separated by tabs:
//   quillet-update-manifest<TAB>1
//   product<TAB>Quillet
//   version<TAB>1.3.0
//   file<TAB>package path<TAB>install path<TAB>size<TAB>sha256<TAB>x or -
class TUpdateManifest {
 public:
  static constexpr const char* FileName = "manifest";
  static constexpr const char* SignatureFileName = "manifest.sig";
  static constexpr const char* ProgramTarget = "<program>";
  static constexpr const char* Product = "Quillet";
  static constexpr std::size_t MaxFiles = 10000;
  static constexpr std::uint64_t MaxTotalBytes = std::uint64_t{1} << 30;
  static constexpr std::size_t MaxTextBytes = 4 << 20;

  std::string ProductName;
  std::string Version;
  std::vector<TManifestFile> Files;

  std::string Text() const;
  // Reads and checks everything that needs no file: the format, this
  // product, a version, portable and unique names, sizes and digests, one
  // program entry (the replacer of this platform), nothing that installs
  // over the agent's data, and the limits above. AError says what was wrong.
  static bool Parse(const std::string& AText, TUpdateManifest& AManifest, std::string& AError);

  const TManifestFile* Find(const std::string& APackagePath) const;
  const TManifestFile* Program() const;

  // The install path a maker's package file gets by the naming rule: the
  // replacer is the program, a top-level name with an underscore before
  // and after installs that name (and a folder so named its files), other
  // files are not installed.
  static std::string InstallPathFor(const std::string& APackagePath);

  // A relative path every supported system stores as written: "/" between
  // non-empty parts, none "." or "..", no control character, none of
  // <>:"\|?*, no part ending in a dot or a blank, no device name (CON, NUL,
  // COM1, LPT1 …, with or without an extension).
  static bool IsPortablePath(const std::string& APath);
  // The path as Windows compares names: letter case and trailing dots and
  // blanks of every part ignored, "\" taken as "/".
  static std::string NameKey(const std::string& APath);
  // The agent's data where it lives beside the program: the database,
  // backups, pictures, the temporary and update folders, the record of
  // accepted versions and the team password's key. No package may install
  // there.
  static bool IsAgentData(const std::string& AInstallPath);
};
