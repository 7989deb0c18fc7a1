#pragma once
#include <string>
#include <vector>

// Whom the update trusts, and the highest release it has accepted.
class TReleaseKey {
 public:
  // The maker's public key this program was built with (64 hexadecimal
  // digits); empty when the build named none, and then nothing is trusted.
  static std::string BuiltIn();
  // The keys a manifest may be signed with: the root, and a further key
  // only when ACertificate is the root's signature over it (a settings text
  // cannot name a key of its own).
  static std::vector<std::string> Trusted(const std::string& ARootKey, const std::string& AFurtherKey,
                                          const std::string& ACertificate);

  // The highest version accepted so far, as stored in AFilePath; "" when
  // none was.
  static std::string ReadAcceptedVersion(const std::string& AFilePath);
  // Stores AVersion (through a temporary file, so a crash leaves the old
  // record); false when it could not be written.
  static bool WriteAcceptedVersion(const std::string& AFilePath, const std::string& AVersion);
};
