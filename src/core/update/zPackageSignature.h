#pragma once
#include <string>
#include <vector>

// Detached Ed25519 signatures of a package's executable files: beside each
// executable "<file>" lies "<file>.sig" holding the 64 signature bytes over
// the file's content, made with the maker's private key. Public keys are
// given as 64 hexadecimal digits (the 32 key bytes).
class TPackageSignature {
 public:
  // A file that runs as code once installed: the replacer ("_Main.exe",
  // "_Main"), programs and libraries (".exe", ".dll", ".so", ".so.N"). A
  // package name with an underscore before and after is judged by the name
  // it installs.
  static bool IsExecutableName(const std::string& AFileName);
  // The executable files below AFolder (recursively), sorted; on POSIX also
  // every file with an execute permission bit.
  static std::vector<std::string> ExecutableFiles(const std::string& AFolder);

  static bool VerifyFile(const std::string& AFilePath, const std::string& APublicKeyHex);
  // True when every executable file of AFolder carries a valid signature;
  // otherwise ABadFile names the first that does not.
  static bool VerifyFolder(const std::string& AFolder, const std::string& APublicKeyHex, std::string& ABadFile);

  // For the signing tool and the tests: a new key pair (the private key as
  // PEM text) and signatures made with it.
  static bool GenerateKeyPair(std::string& APrivateKeyPem, std::string& APublicKeyHex);
  static std::string PublicKeyHexOf(const std::string& APrivateKeyPem);
  static bool SignFile(const std::string& AFilePath, const std::string& APrivateKeyPem);
};
