#pragma once
#include <cstdint>
#include <string>

// The update package: a ZIP archive whose entries carry the classic ZIP
// password protection.
class TUpdateZip {
 public:
  // An entry name that stays inside the folder it is unpacked into: not
  // empty, relative (no leading separator, no drive), no "." or ".."
  // component, no NUL; "\" counts as a separator.
  static bool IsSafeEntryName(const std::string& AName);

  // Unpacks every entry into ADestDir, folder structure kept, existing files
  // overwritten. True when the archive had at least one entry and at least
  // one file came out; any error, a wrong password, an unsafe name or more
  // than AMaxTotalBytes of content fails the whole archive (AError says
  // why). Entries marked executable keep that mark.
  static bool UnzipAll(const std::string& AZipFilePath, const std::string& APassword, const std::string& ADestDir,
                       std::string& AError, std::uint64_t AMaxTotalBytes = std::uint64_t{1} << 30);
};
