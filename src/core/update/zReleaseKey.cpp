/*
 * Decides which public keys count for an update and keeps the accepted version in a small file.
 * Trusted starts from the root key and adds the further key only if its certificate holds.
 * WriteAcceptedVersion replaces the record by a rename and then checks it through
 * ReadAcceptedVersion.
 */
#include "core/update/zReleaseKey.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "core/update/zPackageSignature.h"
#include "core/util/xFile.h"
#include "core/util/xStr.h"

// The build passes the release key (CMake's QUILLET_RELEASE_PUBLIC_KEY).
#ifndef QUILLET_RELEASE_PUBLIC_KEY
#define QUILLET_RELEASE_PUBLIC_KEY ""
#endif

namespace fs = std::filesystem;

std::string TReleaseKey::BuiltIn() { return QUILLET_RELEASE_PUBLIC_KEY; }

std::vector<std::string> TReleaseKey::Trusted(const std::string& ARootKey, const std::string& AFurtherKey,
                                              const std::string& ACertificate) {
  std::vector<std::string> Keys;
  if (TxStr::Trim(ARootKey).empty()) return Keys;
  Keys.push_back(TxStr::Trim(ARootKey));
  // A further key equal to the root is not listed twice and needs no certificate.
  if (!TxStr::Trim(AFurtherKey).empty() && !TxStr::SameText(TxStr::Trim(AFurtherKey), Keys.front()) &&
      TPackageSignature::IsCertified(AFurtherKey, ACertificate, ARootKey))
    Keys.push_back(TxStr::Trim(AFurtherKey));
  return Keys;
}

std::string TReleaseKey::ReadAcceptedVersion(const std::string& AFilePath) {
  std::ifstream In(TxFile::PathFromUtf8(AFilePath), std::ios::binary);
  std::string Text((std::istreambuf_iterator<char>(In)), std::istreambuf_iterator<char>());
  // A missing file reads as empty text and gives "".
  return TxStr::Trim(Text.substr(0, 64));
}

bool TReleaseKey::WriteAcceptedVersion(const std::string& AFilePath, const std::string& AVersion) {
  const fs::path Path = TxFile::PathFromUtf8(AFilePath);
  fs::path Part = Path;
  Part += ".part";
  std::error_code Error;
  if (Path.has_parent_path()) fs::create_directories(Path.parent_path(), Error);
  {
    std::ofstream Out(Part, std::ios::binary | std::ios::trunc);
    Out << AVersion << "\n";
    // Closed before the test, so that an error in the final flush is seen too.
    Out.close();
    if (!Out) {
      fs::remove(Part, Error);
      return false;
    }
  }
  fs::rename(Part, Path, Error);
  if (Error) fs::remove(Part, Error);
  // Reading trims and keeps 64 characters, so a longer AVersion, or one with blanks around it,
  // gives false.
  return ReadAcceptedVersion(AFilePath) == AVersion;
}
