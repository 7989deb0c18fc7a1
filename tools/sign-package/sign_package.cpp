// sign-package keygen <private-key.pem>
//   Makes a new Ed25519 key pair: the private key goes into the file (owner
//   read and write only, never overwritten), the public key is printed.
// sign-package pubkey <private-key.pem>
//   Prints the public key of a private key.
// sign-package sign <private-key.pem> <package-folder> <version>
//   Writes "manifest" (every file of the folder with its install path, size,
//   SHA-256 and execute mark) and "manifest.sig" (its signature) into the
//   folder; zip the folder afterwards.
// sign-package certify <root-private-key.pem> <public-key>
//   Prints the certificate that lets the program trust a further release
//   key: the value of the setting "PublicKeyCertificate" beside
//   "PublicKey".
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "core/update/zPackageSignature.h"
#include "core/update/zUpdateManifest.h"

namespace fs = std::filesystem;

namespace {

int Usage() {
  std::cerr << "usage: sign-package keygen <private-key.pem>\n"
               "       sign-package pubkey <private-key.pem>\n"
               "       sign-package sign <private-key.pem> <package-folder> <version>\n"
               "       sign-package certify <root-private-key.pem> <public-key>\n";
  return 2;
}

bool ReadKey(const std::string& APath, std::string& AKey) {
  std::ifstream In(APath, std::ios::binary);
  AKey.assign(std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>());
  if (!In.bad() && !TPackageSignature::PublicKeyHexOf(AKey).empty()) return true;
  std::cerr << "cannot read an Ed25519 private key from " << APath << "\n";
  return false;
}

int KeyGen(const std::string& APath) {
  std::string Private;
  std::string Public;
  if (!TPackageSignature::GenerateKeyPair(Private, Public)) {
    std::cerr << "cannot make a key pair\n";
    return 1;
  }
  // Created only when absent, readable by the owner alone.
  std::FILE* File = std::fopen(APath.c_str(), "wx");
  if (File == nullptr) {
    std::cerr << "cannot create " << APath << " (it must not exist yet)\n";
    return 1;
  }
  chmod(APath.c_str(), S_IRUSR | S_IWUSR);
  const bool Written = std::fwrite(Private.data(), 1, Private.size(), File) == Private.size();
  if (std::fclose(File) != 0 || !Written) {
    std::cerr << "cannot write " << APath << "\n";
    return 1;
  }
  std::cout << Public << "\n";
  return 0;
}

bool WriteBytes(const fs::path& APath, const std::string& AData) {
  std::ofstream Out(APath, std::ios::binary | std::ios::trunc);
  Out.write(AData.data(), static_cast<std::streamsize>(AData.size()));
  Out.close();
  return static_cast<bool>(Out);
}

int Sign(const std::string& AKey, const fs::path& AFolder, const std::string& AVersion) {
  TUpdateManifest Manifest;
  Manifest.ProductName = TUpdateManifest::Product;
  Manifest.Version = AVersion;
  std::error_code Error;
  for (fs::recursive_directory_iterator It(AFolder, Error), End; !Error && It != End; It.increment(Error)) {
    const fs::file_status Status = It->symlink_status(Error);
    if (fs::is_directory(Status)) continue;
    const std::string Name = fs::relative(It->path(), AFolder, Error).generic_string();
    if (Name == TUpdateManifest::FileName || Name == TUpdateManifest::SignatureFileName) continue;
    if (!fs::is_regular_file(Status)) {
      std::cerr << "not a plain file: " << Name << "\n";
      return 1;
    }
    TManifestFile File;
    File.PackagePath = Name;
    File.InstallPath = TUpdateManifest::InstallPathFor(Name);
    File.Size = fs::file_size(It->path(), Error);
    File.Sha256 = TSha256::OfFile(It->path().string());
    const fs::perms Perms = Status.permissions();
    File.Executable =
        File.InstallPath == TUpdateManifest::ProgramTarget ||
        (Perms & (fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec)) != fs::perms::none;
    if (File.Sha256.empty()) {
      std::cerr << "cannot read " << Name << "\n";
      return 1;
    }
    Manifest.Files.push_back(File);
  }
  if (Error) {
    std::cerr << "cannot list " << AFolder.string() << "\n";
    return 1;
  }
  std::sort(Manifest.Files.begin(), Manifest.Files.end(),
            [](const TManifestFile& A, const TManifestFile& B) { return A.PackagePath < B.PackagePath; });
  // The program refuses what the manifest's own rules refuse: say so now.
  const std::string Text = Manifest.Text();
  TUpdateManifest Checked;
  std::string Problem;
  if (!TUpdateManifest::Parse(Text, Checked, Problem)) {
    std::cerr << "the folder is not a valid release: " << Problem << "\n";
    return 1;
  }
  const std::string Signature = TPackageSignature::Sign(Text, AKey);
  if (Signature.empty() || !WriteBytes(AFolder / TUpdateManifest::FileName, Text) ||
      !WriteBytes(AFolder / TUpdateManifest::SignatureFileName, Signature)) {
    std::cerr << "cannot write the manifest\n";
    return 1;
  }
  for (const TManifestFile& File : Manifest.Files)
    std::cout << File.PackagePath << " -> " << (File.InstallPath.empty() ? "(not installed)" : File.InstallPath)
              << (File.Executable ? " (executable)" : "") << "\n";
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return Usage();
  const std::string Command = argv[1];
  if (Command == "keygen" && argc == 3) return KeyGen(argv[2]);
  std::string Key;
  if (Command == "pubkey" && argc == 3) {
    if (!ReadKey(argv[2], Key)) return 1;
    std::cout << TPackageSignature::PublicKeyHexOf(Key) << "\n";
    return 0;
  }
  if (Command == "sign" && argc == 5) {
    if (!ReadKey(argv[2], Key)) return 1;
    if (!fs::is_directory(argv[3])) {
      std::cerr << "not a folder: " << argv[3] << "\n";
      return 1;
    }
    return Sign(Key, argv[3], argv[4]);
  }
  if (Command == "certify" && argc == 4) {
    if (!ReadKey(argv[2], Key)) return 1;
    const std::string Certificate = TPackageSignature::Certify(argv[3], Key);
    if (Certificate.empty()) {
      std::cerr << "not a public key (64 hexadecimal digits): " << argv[3] << "\n";
      return 1;
    }
    std::cout << Certificate << "\n";
    return 0;
  }
  return Usage();
}
