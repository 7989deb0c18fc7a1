#include "core/update/zPackageSignature.h"

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <system_error>

#include "core/util/xFile.h"
#include "core/util/xStr.h"

namespace fs = std::filesystem;

namespace {

constexpr std::size_t KeyBytes = 32;
constexpr std::size_t SignatureBytes = 64;

struct TKeyDeleter {
  void operator()(EVP_PKEY* A) const { EVP_PKEY_free(A); }
};
struct TMdDeleter {
  void operator()(EVP_MD_CTX* A) const { EVP_MD_CTX_free(A); }
};
struct TPkeyCtxDeleter {
  void operator()(EVP_PKEY_CTX* A) const { EVP_PKEY_CTX_free(A); }
};
struct TBioDeleter {
  void operator()(BIO* A) const { BIO_free(A); }
};
using TKey = std::unique_ptr<EVP_PKEY, TKeyDeleter>;

std::optional<std::string> ReadWholeFile(const fs::path& APath) {
  std::ifstream In(APath, std::ios::binary);
  if (!In) return std::nullopt;
  std::string Data((std::istreambuf_iterator<char>(In)), std::istreambuf_iterator<char>());
  if (In.bad()) return std::nullopt;
  return Data;
}

std::optional<std::string> FromHex(const std::string& AHex) {
  const std::string Hex = TxStr::Trim(AHex);
  if (Hex.size() % 2 != 0) return std::nullopt;
  std::string Bytes;
  for (std::size_t I = 0; I < Hex.size(); I += 2) {
    int Value = 0;
    for (std::size_t J = I; J < I + 2; ++J) {
      const char C = Hex[J];
      int Digit = 0;
      if (C >= '0' && C <= '9')
        Digit = C - '0';
      else if (C >= 'a' && C <= 'f')
        Digit = C - 'a' + 10;
      else if (C >= 'A' && C <= 'F')
        Digit = C - 'A' + 10;
      else
        return std::nullopt;
      Value = Value * 16 + Digit;
    }
    Bytes += static_cast<char>(Value);
  }
  return Bytes;
}

std::string ToHex(const unsigned char* AData, std::size_t ASize) {
  static constexpr char Digits[] = "0123456789abcdef";
  std::string Hex;
  for (std::size_t I = 0; I < ASize; ++I) {
    Hex += Digits[AData[I] >> 4];
    Hex += Digits[AData[I] & 15];
  }
  return Hex;
}

TKey PublicKeyFromHex(const std::string& AHex) {
  const std::optional<std::string> Raw = FromHex(AHex);
  if (!Raw || Raw->size() != KeyBytes) return nullptr;
  return TKey(EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr,
                                          reinterpret_cast<const unsigned char*>(Raw->data()), Raw->size()));
}

TKey PrivateKeyFromPem(const std::string& APem) {
  const std::unique_ptr<BIO, TBioDeleter> Bio(BIO_new_mem_buf(APem.data(), static_cast<int>(APem.size())));
  if (!Bio) return nullptr;
  TKey Key(PEM_read_bio_PrivateKey(Bio.get(), nullptr, nullptr, nullptr));
  if (Key && EVP_PKEY_get_id(Key.get()) != EVP_PKEY_ED25519) return nullptr;
  return Key;
}

// The name a package file installs: "_x_" installs "x".
std::string InstalledName(const std::string& AName) {
  if (AName.size() > 2 && AName.front() == '_' && AName.back() == '_') return AName.substr(1, AName.size() - 2);
  return AName;
}

}  // namespace

bool TPackageSignature::IsExecutableName(const std::string& AFileName) {
  if (TxStr::SameText(AFileName, "_Main.exe") || TxStr::SameText(AFileName, "_Main")) return true;
  const std::string Name = TxStr::LowerCaseAscii(InstalledName(AFileName));
  if (TxStr::EndsText(".sig", Name)) return false;
  for (const char* Extension : {".exe", ".dll", ".so"})
    if (TxStr::EndsText(Extension, Name)) return true;
  return Name.find(".so.") != std::string::npos;
}

std::vector<std::string> TPackageSignature::ExecutableFiles(const std::string& AFolder) {
  std::vector<std::string> Files;
  std::error_code Error;
  for (fs::recursive_directory_iterator It(TxFile::PathFromUtf8(AFolder), Error), End; !Error && It != End;
       It.increment(Error)) {
    if (!It->is_regular_file(Error)) continue;
    const std::string Name = TxFile::PathToUtf8(It->path().filename());
    if (TxStr::EndsText(".sig", Name)) continue;
    bool Executable = IsExecutableName(Name);
#ifndef _WIN32
    const fs::perms Perms = It->status(Error).permissions();
    if ((Perms & (fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec)) != fs::perms::none)
      Executable = true;
#endif
    if (Executable) Files.push_back(TxFile::PathToUtf8(It->path()));
  }
  std::sort(Files.begin(), Files.end());
  return Files;
}

bool TPackageSignature::VerifyFile(const std::string& AFilePath, const std::string& APublicKeyHex) {
  const TKey Key = PublicKeyFromHex(APublicKeyHex);
  if (!Key) return false;
  const std::optional<std::string> Data = ReadWholeFile(TxFile::PathFromUtf8(AFilePath));
  const std::optional<std::string> Signature = ReadWholeFile(TxFile::PathFromUtf8(AFilePath + ".sig"));
  if (!Data || !Signature || Signature->size() != SignatureBytes) return false;
  const std::unique_ptr<EVP_MD_CTX, TMdDeleter> Context(EVP_MD_CTX_new());
  if (!Context || EVP_DigestVerifyInit(Context.get(), nullptr, nullptr, nullptr, Key.get()) != 1) return false;
  return EVP_DigestVerify(Context.get(), reinterpret_cast<const unsigned char*>(Signature->data()), Signature->size(),
                          reinterpret_cast<const unsigned char*>(Data->data()), Data->size()) == 1;
}

bool TPackageSignature::VerifyFolder(const std::string& AFolder, const std::string& APublicKeyHex,
                                     std::string& ABadFile) {
  ABadFile.clear();
  for (const std::string& File : ExecutableFiles(AFolder)) {
    if (!VerifyFile(File, APublicKeyHex)) {
      ABadFile = File;
      return false;
    }
  }
  return true;
}

bool TPackageSignature::GenerateKeyPair(std::string& APrivateKeyPem, std::string& APublicKeyHex) {
  const std::unique_ptr<EVP_PKEY_CTX, TPkeyCtxDeleter> Context(EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr));
  EVP_PKEY* Raw = nullptr;
  if (!Context || EVP_PKEY_keygen_init(Context.get()) != 1 || EVP_PKEY_keygen(Context.get(), &Raw) != 1) return false;
  const TKey Key(Raw);
  const std::unique_ptr<BIO, TBioDeleter> Bio(BIO_new(BIO_s_mem()));
  if (!Bio || PEM_write_bio_PrivateKey(Bio.get(), Key.get(), nullptr, nullptr, 0, nullptr, nullptr) != 1) return false;
  char* Text = nullptr;
  const long Length = BIO_get_mem_data(Bio.get(), &Text);
  APrivateKeyPem.assign(Text, static_cast<std::size_t>(Length));
  APublicKeyHex = PublicKeyHexOf(APrivateKeyPem);
  return !APublicKeyHex.empty();
}

std::string TPackageSignature::PublicKeyHexOf(const std::string& APrivateKeyPem) {
  const TKey Key = PrivateKeyFromPem(APrivateKeyPem);
  if (!Key) return {};
  unsigned char Raw[KeyBytes];
  std::size_t Size = sizeof Raw;
  if (EVP_PKEY_get_raw_public_key(Key.get(), Raw, &Size) != 1 || Size != KeyBytes) return {};
  return ToHex(Raw, Size);
}

bool TPackageSignature::SignFile(const std::string& AFilePath, const std::string& APrivateKeyPem) {
  const TKey Key = PrivateKeyFromPem(APrivateKeyPem);
  const std::optional<std::string> Data = ReadWholeFile(TxFile::PathFromUtf8(AFilePath));
  if (!Key || !Data) return false;
  const std::unique_ptr<EVP_MD_CTX, TMdDeleter> Context(EVP_MD_CTX_new());
  if (!Context || EVP_DigestSignInit(Context.get(), nullptr, nullptr, nullptr, Key.get()) != 1) return false;
  unsigned char Signature[SignatureBytes];
  std::size_t Size = sizeof Signature;
  if (EVP_DigestSign(Context.get(), Signature, &Size, reinterpret_cast<const unsigned char*>(Data->data()),
                     Data->size()) != 1 ||
      Size != SignatureBytes)
    return false;
  std::ofstream Out(TxFile::PathFromUtf8(AFilePath + ".sig"), std::ios::binary | std::ios::trunc);
  Out.write(reinterpret_cast<const char*>(Signature), static_cast<std::streamsize>(Size));
  Out.close();
  return static_cast<bool>(Out);
}
