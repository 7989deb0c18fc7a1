/*
 * Signs and verifies with Ed25519 and computes SHA-256 through OpenSSL's EVP interface. Keys given
 * as hexadecimal or PEM text are first turned into owned EVP_PKEY objects, and a text that yields
 * no Ed25519 key ends the operation there. Certificates are built on the same Sign and Verify,
 * applied to the text KeyStatement makes of a key. TSha256 takes its data in pieces through Add
 * and ends with HexDigest. Failures come back as false or an empty string, not as exceptions of
 * their own.
 */
#include "core/update/zPackageSignature.h"

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <fstream>
#include <vector>

#include "core/util/xFile.h"
#include "core/util/xStr.h"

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

const unsigned char* Bytes(const std::string& A) { return reinterpret_cast<const unsigned char*>(A.data()); }

// Gives null unless the trimmed text is exactly 64 hexadecimal digits, that is 32 bytes after
// decoding.
TKey PublicKeyFromHex(const std::string& AHex) {
  std::string Raw;
  if (!TPackageSignature::FromHex(TxStr::Trim(AHex), Raw) || Raw.size() != KeyBytes) return nullptr;
  return TKey(EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, Bytes(Raw), Raw.size()));
}

TKey PrivateKeyFromPem(const std::string& APem) {
  // The BIO reads straight from APem's memory without a copy, so APem must outlive it.
  const std::unique_ptr<BIO, TBioDeleter> Bio(BIO_new_mem_buf(APem.data(), static_cast<int>(APem.size())));
  if (!Bio) return nullptr;
  TKey Key(PEM_read_bio_PrivateKey(Bio.get(), nullptr, nullptr, nullptr));
  // PEM text can hold other key types, such as RSA; these are refused here, and the owner frees
  // the key.
  if (Key && EVP_PKEY_get_id(Key.get()) != EVP_PKEY_ED25519) return nullptr;
  return Key;
}

}  // namespace

bool TPackageSignature::Verify(const std::string& AData, const std::string& ASignature,
                               const std::string& APublicKeyHex) {
  const TKey Key = PublicKeyFromHex(APublicKeyHex);
  if (!Key || ASignature.size() != SignatureBytes) return false;
  const std::unique_ptr<EVP_MD_CTX, TMdDeleter> Context(EVP_MD_CTX_new());
  // No digest is named because Ed25519 does its own hashing; naming one makes the call fail. For
  // the same reason the data goes in whole below, not in pieces.
  if (!Context || EVP_DigestVerifyInit(Context.get(), nullptr, nullptr, nullptr, Key.get()) != 1) return false;
  // Only 1 means a valid signature. OpenSSL reports a mismatch as 0 and may report other errors as
  // negative numbers, which would count as true in a plain test.
  return EVP_DigestVerify(Context.get(), Bytes(ASignature), ASignature.size(), Bytes(AData), AData.size()) == 1;
}

bool TPackageSignature::VerifyByAny(const std::string& AData, const std::string& ASignature,
                                    const std::vector<std::string>& APublicKeysHex) {
  // A key that cannot be read counts as no match and the next one is tried; an empty list gives
  // false.
  for (const std::string& Key : APublicKeysHex)
    if (Verify(AData, ASignature, Key)) return true;
  return false;
}

std::string TPackageSignature::Sign(const std::string& AData, const std::string& APrivateKeyPem) {
  const TKey Key = PrivateKeyFromPem(APrivateKeyPem);
  if (!Key) return {};
  const std::unique_ptr<EVP_MD_CTX, TMdDeleter> Context(EVP_MD_CTX_new());
  if (!Context || EVP_DigestSignInit(Context.get(), nullptr, nullptr, nullptr, Key.get()) != 1) return {};
  std::string Signature(SignatureBytes, '\0');
  // Size tells OpenSSL the room in the buffer on the way in and holds the signature's length on
  // the way out.
  std::size_t Size = Signature.size();
  if (EVP_DigestSign(Context.get(), reinterpret_cast<unsigned char*>(Signature.data()), &Size, Bytes(AData),
                     AData.size()) != 1 ||
      Size != SignatureBytes)
    return {};
  return Signature;
}

// The exact bytes a certificate signs, so changing the wording makes every certificate already
// issued fail. Trimming and lower-casing let one key written in two ways give the same statement.
// The fixed words also differ from a manifest's first line, so a signature over one does not fit
// the other.
std::string TPackageSignature::KeyStatement(const std::string& APublicKeyHex) {
  return "quillet release key " + TxStr::LowerCaseAscii(TxStr::Trim(APublicKeyHex)) + "\n";
}

std::string TPackageSignature::Certify(const std::string& APublicKeyHex, const std::string& ARootPrivateKeyPem) {
  if (!PublicKeyFromHex(APublicKeyHex)) return {};
  // When signing fails, Sign's empty result becomes an empty certificate.
  return ToHex(Sign(KeyStatement(APublicKeyHex), ARootPrivateKeyPem));
}

bool TPackageSignature::IsCertified(const std::string& APublicKeyHex, const std::string& ACertificateHex,
                                    const std::string& ARootPublicKeyHex) {
  std::string Signature;
  // The certificate's length is not tested here: Verify refuses a signature that is not 64 bytes.
  return PublicKeyFromHex(APublicKeyHex) && FromHex(TxStr::Trim(ACertificateHex), Signature) &&
         Verify(KeyStatement(APublicKeyHex), Signature, ARootPublicKeyHex);
}

// The public key is derived from the PEM text just written, not from the generated key, so success
// also shows that the text can be read back. The steps before the assignment leave both outputs
// untouched when they fail.
bool TPackageSignature::GenerateKeyPair(std::string& APrivateKeyPem, std::string& APublicKeyHex) {
  const std::unique_ptr<EVP_PKEY_CTX, TPkeyCtxDeleter> Context(EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr));
  EVP_PKEY* Raw = nullptr;
  if (!Context || EVP_PKEY_keygen_init(Context.get()) != 1 || EVP_PKEY_keygen(Context.get(), &Raw) != 1) return false;
  const TKey Key(Raw);
  const std::unique_ptr<BIO, TBioDeleter> Bio(BIO_new(BIO_s_mem()));
  if (!Bio || PEM_write_bio_PrivateKey(Bio.get(), Key.get(), nullptr, nullptr, 0, nullptr, nullptr) != 1) return false;
  char* Text = nullptr;
  // Text points into the BIO's own memory and is valid only while the BIO lives, hence the copy by
  // length.
  const long Length = BIO_get_mem_data(Bio.get(), &Text);
  APrivateKeyPem.assign(Text, static_cast<std::size_t>(Length));
  APublicKeyHex = PublicKeyHexOf(APrivateKeyPem);
  return !APublicKeyHex.empty();
}

std::string TPackageSignature::PublicKeyHexOf(const std::string& APrivateKeyPem) {
  const TKey Key = PrivateKeyFromPem(APrivateKeyPem);
  if (!Key) return {};
  std::string Raw(KeyBytes, '\0');
  std::size_t Size = Raw.size();
  if (EVP_PKEY_get_raw_public_key(Key.get(), reinterpret_cast<unsigned char*>(Raw.data()), &Size) != 1 ||
      Size != KeyBytes)
    return {};
  return ToHex(Raw);
}

std::string TPackageSignature::ToHex(const std::string& ABytes) {
  static constexpr char Digits[] = "0123456789abcdef";
  std::string Hex;
  for (const char C : ABytes) {
    // Where char is signed, a byte such as 0xAF would be negative and index outside Digits. As
    // unsigned it is 175, which gives 10 and 15, so "af".
    const auto Byte = static_cast<unsigned char>(C);
    Hex += Digits[Byte >> 4];
    Hex += Digits[Byte & 15];
  }
  return Hex;
}

// Takes digits of either case: "aF" becomes 10 * 16 + 15 = 175. When a later pair is bad, ABytes
// keeps the bytes decoded before it, so use it only after true. Empty text is accepted and gives
// no bytes.
bool TPackageSignature::FromHex(const std::string& AHex, std::string& ABytes) {
  ABytes.clear();
  if (AHex.size() % 2 != 0) return false;
  const auto Digit = [](char C) {
    if (C >= '0' && C <= '9') return C - '0';
    if (C >= 'a' && C <= 'f') return C - 'a' + 10;
    if (C >= 'A' && C <= 'F') return C - 'A' + 10;
    return -1;
  };
  for (std::size_t I = 0; I < AHex.size(); I += 2) {
    const int High = Digit(AHex[I]);
    const int Low = Digit(AHex[I + 1]);
    if (High < 0 || Low < 0) return false;
    ABytes += static_cast<char>(High * 16 + Low);
  }
  return true;
}

// Defined here so that the header needs no OpenSSL types.
struct TSha256::TState {
  std::unique_ptr<EVP_MD_CTX, TMdDeleter> Context{EVP_MD_CTX_new()};
};

// If no context could be made, Add does nothing and HexDigest returns "".
TSha256::TSha256() : FState(std::make_unique<TState>()) {
  if (FState->Context) EVP_DigestInit_ex(FState->Context.get(), EVP_sha256(), nullptr);
}

// Must stand after TState's definition, because unique_ptr needs the complete type to delete it.
TSha256::~TSha256() = default;

void TSha256::Add(const void* AData, std::size_t ASize) {
  if (FState->Context) EVP_DigestUpdate(FState->Context.get(), AData, ASize);
}

std::string TSha256::HexDigest() {
  unsigned char Digest[EVP_MAX_MD_SIZE];
  unsigned int Size = 0;
  if (!FState->Context || EVP_DigestFinal_ex(FState->Context.get(), Digest, &Size) != 1) return {};
  return TPackageSignature::ToHex(std::string(reinterpret_cast<const char*>(Digest), Size));
}

std::string TSha256::OfFile(const std::string& AFilePath) {
  std::ifstream In(TxFile::PathFromUtf8(AFilePath), std::ios::binary);
  if (!In) return {};
  TSha256 Sha;
  std::vector<char> Buffer(64 * 1024);
  // The last read usually comes up short and fails, yet its bytes count, hence the gcount test. A
  // file of 100000 bytes gives pieces of 65536 and 34464, then a read of 0 that ends the loop.
  while (In.read(Buffer.data(), static_cast<std::streamsize>(Buffer.size())) || In.gcount() > 0)
    Sha.Add(Buffer.data(), static_cast<std::size_t>(In.gcount()));
  // Tells a read error from the normal end of the file, so a file read in part gets no digest.
  if (In.bad()) return {};
  return Sha.HexDigest();
}
