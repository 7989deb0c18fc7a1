#pragma once
#include <string>

#include "core/settings/zIniField.h"

// Section "Update": where the update comes from and how it is opened and
// checked. Changed only by the maker's deployment, never by the agent.
class TSettingPart_Update : public TIniPart {
 public:
  // Scheme and host of the update server, without a trailing "/"; empty:
  // the maker's web site (the product identity's address).
  static constexpr const char* DefaultServerUrl = "";
  // The classic ZIP password of the packages.
  static constexpr const char* DefaultZipPassword = "PondWeaver417205";
  // A further release key (Ed25519, 64 hexadecimal digits) beside the one
  // built into the program, trusted only with its certificate: the built-in
  // key's signature over it (sign-package certify), so that a settings
  // text cannot name a key of its own.
  static constexpr const char* DefaultPublicKey = "";
  static constexpr const char* DefaultPublicKeyCertificate = "";

  std::string ServerUrl = DefaultServerUrl;
  std::string ZipPassword = DefaultZipPassword;
  std::string PublicKey = DefaultPublicKey;
  std::string PublicKeyCertificate = DefaultPublicKeyCertificate;

  static constexpr const char* SectionName = "Update";
  // Written only when changed, so the settings text of an ordinary
  // installation stays as it always was.
  void ExchangeWithIni(TMemIniDoc& AIni, TIniOperation AOp) override {
    Exchange(AIni, AOp, "ServerUrl", ServerUrl, DefaultServerUrl);
    Exchange(AIni, AOp, "ZipPassword", ZipPassword, DefaultZipPassword);
    Exchange(AIni, AOp, "PublicKey", PublicKey, DefaultPublicKey);
    Exchange(AIni, AOp, "PublicKeyCertificate", PublicKeyCertificate, DefaultPublicKeyCertificate);
  }

 private:
  static void Exchange(TMemIniDoc& AIni, TIniOperation AOp, const char* AKey, std::string& AMember,
                       const char* ADefault) {
    if (AOp == TIniOperation::ioRead)
      AMember = AIni.ReadString(SectionName, AKey, ADefault);
    else if (AMember != ADefault)
      AIni.WriteString(SectionName, AKey, AMember);
  }
};
