#pragma once
#include <cstddef>
#include <string>
#include <vector>

#include "core/update/zUpdateManifest.h"

// The update package: a ZIP archive whose entries carry the classic ZIP
// password protection, holding a signed manifest and the files it lists.
class TUpdateZip {
 public:
  // More entries than this are refused before anything is read.
  static constexpr std::size_t MaxEntries = 20000;

  // Reads "manifest" and "manifest.sig", checks the signature against
  // ATrustedKeys and the manifest's own rules, then unpacks exactly the
  // files it lists into ADestDir: each entry streamed with a cap of its
  // listed size and its digest checked, execute permission from the
  // manifest alone; the manifest and its signature are kept beside them
  // for the replacer. An entry not listed (but the folders of listed
  // files), a listed file missing, a name twice, a wrong password, a size
  // or digest that differs: the whole package is refused (AError says why)
  // and what was written stays for the caller to remove.
  static bool UnpackPackage(const std::string& AZipFilePath, const std::string& APassword,
                            const std::vector<std::string>& ATrustedKeys, const std::string& ADestDir,
                            TUpdateManifest& AManifest, std::string& AError);
};
