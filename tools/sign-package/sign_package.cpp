// sign-package keygen <private-key.pem>
//   Makes a new Ed25519 key pair: the private key goes into the file (owner
//   read and write only, never overwritten), the public key (the value of the
//   update's "PublicKey" setting) is printed.
// sign-package pubkey <private-key.pem>
//   Prints the public key of a private key.
// sign-package sign <private-key.pem> <package-folder>
//   Writes "<file>.sig" beside every executable file of the folder (the
//   replacer, programs, libraries, files marked executable) and lists them.
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "core/update/zPackageSignature.h"

namespace {

int Usage() {
  std::cerr << "usage: sign-package keygen <private-key.pem>\n"
               "       sign-package pubkey <private-key.pem>\n"
               "       sign-package sign <private-key.pem> <package-folder>\n";
  return 2;
}

bool ReadKey(const std::string& APath, std::string& AKey) {
  std::ifstream In(APath, std::ios::binary);
  AKey.assign(std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>());
  if (!In.bad() && !AKey.empty()) return true;
  std::cerr << "cannot read " << APath << "\n";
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

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return Usage();
  const std::string Command = argv[1];
  if (Command == "keygen" && argc == 3) return KeyGen(argv[2]);
  std::string Key;
  if (Command == "pubkey" && argc == 3) {
    if (!ReadKey(argv[2], Key)) return 1;
    const std::string Public = TPackageSignature::PublicKeyHexOf(Key);
    if (Public.empty()) {
      std::cerr << "not an Ed25519 private key\n";
      return 1;
    }
    std::cout << Public << "\n";
    return 0;
  }
  if (Command == "sign" && argc == 4) {
    if (!ReadKey(argv[2], Key)) return 1;
    if (TPackageSignature::PublicKeyHexOf(Key).empty()) {
      std::cerr << "not an Ed25519 private key\n";
      return 1;
    }
    if (!std::filesystem::is_directory(argv[3])) {
      std::cerr << "not a folder: " << argv[3] << "\n";
      return 1;
    }
    for (const std::string& File : TPackageSignature::ExecutableFiles(argv[3])) {
      if (!TPackageSignature::SignFile(File, Key)) {
        std::cerr << "cannot sign " << File << "\n";
        return 1;
      }
      std::cout << File << "\n";
    }
    return 0;
  }
  return Usage();
}
