/*
 * Turns a password into a storable token and back by one of two routes. Protect asks the system's
 * store first and seals with the key file when that yields no token; Reveal picks the route by the
 * token's prefix alone. Both sealing paths share Key, but only Protect lets it create the file.
 * Failures come back as an empty string or nullopt, so callers must test the result.
 */
#include "core/team/Unit_TeamPassword.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

#include "core/platform/zSystemServices.h"
#include "core/update/zPackageSignature.h"
#include "core/util/xFile.h"

#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

constexpr std::size_t KeyBytes = 32;
constexpr std::size_t NonceBytes = 12;
constexpr std::size_t TagBytes = 16;
constexpr const char* Prefix = "sealed1:";

struct TCipherDeleter {
  void operator()(EVP_CIPHER_CTX* A) const { EVP_CIPHER_CTX_free(A); }
};
using TCipher = std::unique_ptr<EVP_CIPHER_CTX, TCipherDeleter>;

// OpenSSL writes through this pointer without growing the string, so the string must have its full
// size beforehand.
unsigned char* Bytes(std::string& A) { return reinterpret_cast<unsigned char*>(A.data()); }
const unsigned char* Bytes(const std::string& A) { return reinterpret_cast<const unsigned char*>(A.data()); }

// Fails when the file already exists, so a key that earlier tokens depend on is not overwritten. A
// directory error is not checked here; it shows when the file cannot be opened.
bool WriteNewKeyFile(const std::string& APath, const std::string& AKey) {
  const std::filesystem::path Path = TxFile::PathFromUtf8(APath);
  std::error_code Error;
  if (Path.has_parent_path()) std::filesystem::create_directories(Path.parent_path(), Error);
#ifndef _WIN32
  // Created only when absent, readable by the owner alone.
  const int File = open(Path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (File < 0) return false;
  const bool Written = write(File, AKey.data(), AKey.size()) == static_cast<ssize_t>(AKey.size());
  // close comes first in the test so that the descriptor is released even after a short write.
  return close(File) == 0 && Written;
#else
  if (std::filesystem::exists(Path, Error)) return false;
  std::ofstream Out(Path, std::ios::binary);
  Out.write(AKey.data(), static_cast<std::streamsize>(AKey.size()));
  // Closing flushes the buffer, so the stream state returned next also covers a late write error.
  Out.close();
  return static_cast<bool>(Out);
#endif
}

}  // namespace

TTeamPassword::TTeamPassword(std::string AKeyFilePath, TSystemServices* ASystem)
    : FKeyFilePath(std::move(AKeyFilePath)), FSystem(ASystem) {}

std::optional<std::string> TTeamPassword::Key(bool ACreate) const {
  std::ifstream In(TxFile::PathFromUtf8(FKeyFilePath), std::ios::binary);
  std::string Key((std::istreambuf_iterator<char>(In)), std::istreambuf_iterator<char>());
  if (Key.size() == KeyBytes) return Key;
  // A missing file reads as empty and may be created. One with content of another length is
  // refused, not replaced.
  if (!ACreate || !Key.empty()) return std::nullopt;
  Key.assign(KeyBytes, '\0');
  if (RAND_bytes(Bytes(Key), static_cast<int>(KeyBytes)) != 1 || !WriteNewKeyFile(FKeyFilePath, Key))
    return std::nullopt;
  return Key;
}

std::string TTeamPassword::Protect(const std::string& APassword) const {
  if (FSystem != nullptr)
    if (std::optional<std::string> Token = FSystem->ProtectSecret(SecretName, APassword)) return *Token;
  const std::optional<std::string> TheKey = Key(true);
  if (!TheKey) return {};
  // A fresh nonce for each sealing: GCM loses its protection when a nonce repeats under one key.
  // Twelve bytes is OpenSSL's default GCM length, so none is set.
  std::string Nonce(NonceBytes, '\0');
  if (RAND_bytes(Bytes(Nonce), static_cast<int>(NonceBytes)) != 1) return {};
  const TCipher Context(EVP_CIPHER_CTX_new());
  std::string Sealed(APassword.size(), '\0');
  int Length = 0;
  int Final = 0;
  std::string Tag(TagBytes, '\0');
  // The tag exists only after EncryptFinal, so the order of these calls matters.
  if (!Context || EVP_EncryptInit_ex(Context.get(), EVP_aes_256_gcm(), nullptr, Bytes(*TheKey), Bytes(Nonce)) != 1 ||
      EVP_EncryptUpdate(Context.get(), Bytes(Sealed), &Length, Bytes(APassword), static_cast<int>(APassword.size())) !=
          1 ||
      EVP_EncryptFinal_ex(Context.get(), Bytes(Sealed) + Length, &Final) != 1 ||
      EVP_CIPHER_CTX_ctrl(Context.get(), EVP_CTRL_GCM_GET_TAG, static_cast<int>(TagBytes), Tag.data()) != 1)
    return {};
  // The layout is nonce, ciphertext, tag. An 8-byte password gives 12 + 8 + 16 = 36 bytes, so 72
  // hex digits after the 8-character prefix.
  return Prefix + TPackageSignature::ToHex(Nonce + Sealed + Tag);
}

std::optional<std::string> TTeamPassword::Reveal(const std::string& AToken) const {
  if (AToken.rfind(Prefix, 0) != 0) return FSystem != nullptr ? FSystem->RevealSecret(AToken) : std::nullopt;
  std::string Raw;
  // 28 bytes is the least a token can hold, with an empty ciphertext; the length check also keeps
  // the subtractions below from wrapping around.
  if (!TPackageSignature::FromHex(AToken.substr(std::string(Prefix).size()), Raw) || Raw.size() < NonceBytes + TagBytes)
    return std::nullopt;
  // No key is created here: a new one could not open an existing token.
  const std::optional<std::string> TheKey = Key(false);
  if (!TheKey) return std::nullopt;
  const std::string Nonce = Raw.substr(0, NonceBytes);
  std::string Tag = Raw.substr(Raw.size() - TagBytes);
  const std::string Sealed = Raw.substr(NonceBytes, Raw.size() - NonceBytes - TagBytes);
  const TCipher Context(EVP_CIPHER_CTX_new());
  std::string Plain(Sealed.size(), '\0');
  int Length = 0;
  int Final = 0;
  // DecryptFinal checks the tag, which must be set before it. Plain is unverified until then and
  // is dropped on a mismatch.
  if (!Context || EVP_DecryptInit_ex(Context.get(), EVP_aes_256_gcm(), nullptr, Bytes(*TheKey), Bytes(Nonce)) != 1 ||
      EVP_DecryptUpdate(Context.get(), Bytes(Plain), &Length, Bytes(Sealed), static_cast<int>(Sealed.size())) != 1 ||
      EVP_CIPHER_CTX_ctrl(Context.get(), EVP_CTRL_GCM_SET_TAG, static_cast<int>(TagBytes), Tag.data()) != 1 ||
      EVP_DecryptFinal_ex(Context.get(), Bytes(Plain) + Length, &Final) != 1)
    return std::nullopt;
  return Plain;
}
