#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Ed25519 signatures and SHA-256 digests of the update. Public keys are
// given as 64 hexadecimal digits (the 32 key bytes), signatures as 64 raw
// bytes or, where they travel as text, 128 hexadecimal digits.
class TPackageSignature {
 public:
  // True when ASignature (64 bytes) is a valid signature over AData by one
  // of the keys.
  static bool Verify(const std::string& AData, const std::string& ASignature, const std::string& APublicKeyHex);
  static bool VerifyByAny(const std::string& AData, const std::string& ASignature,
                          const std::vector<std::string>& APublicKeysHex);
  // The 64 signature bytes, or "" when the key is not an Ed25519 private key.
  static std::string Sign(const std::string& AData, const std::string& APrivateKeyPem);

  // A further release key is trusted only with a certificate: the signature
  // of a trusted key over this statement of the key, as hexadecimal text.
  static std::string KeyStatement(const std::string& APublicKeyHex);
  static std::string Certify(const std::string& APublicKeyHex, const std::string& ARootPrivateKeyPem);
  static bool IsCertified(const std::string& APublicKeyHex, const std::string& ACertificateHex,
                          const std::string& ARootPublicKeyHex);

  // For the signing tool and the tests: a new key pair (the private key as
  // PEM text).
  static bool GenerateKeyPair(std::string& APrivateKeyPem, std::string& APublicKeyHex);
  static std::string PublicKeyHexOf(const std::string& APrivateKeyPem);

  static std::string ToHex(const std::string& ABytes);
  // False for anything but an even count of hexadecimal digits.
  static bool FromHex(const std::string& AHex, std::string& ABytes);
};

// SHA-256 over data given in pieces.
class TSha256 {
 public:
  TSha256();
  ~TSha256();
  TSha256(const TSha256&) = delete;
  TSha256& operator=(const TSha256&) = delete;
  void Add(const void* AData, std::size_t ASize);
  // The digest as 64 lower-case hexadecimal digits; once.
  std::string HexDigest();
  static std::string OfFile(const std::string& AFilePath);

 private:
  struct TState;
  std::unique_ptr<TState> FState;
};
