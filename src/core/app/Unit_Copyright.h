#pragma once
#include <string>

// The product's identity: name, version and the maker's contact details.
// The values are plain configuration of this build.
class TCopyright {
 public:
  TCopyright();

  std::string CompanyName;
  std::string CompanyAddr;
  std::string CompanyTel;
  std::string Email;
  std::string QQ;
  std::string CompanyWebsite;  // without a trailing "/"
  std::string CopyrightString;

  const std::string& SoftwareName() const { return FSoftwareName0; }
  static std::string VersionString() { return "1.2.0"; }
  static double VersionFloat();
  std::string SoftwareNameAndVersion() const;
  std::string MakeSoftNameAndVersion() const;
  std::string MakeMainFormTitle() const;
  std::string CompanyWebsiteNoSlash() const;
  std::string CompanyWebsiteWithSlash() const;

  // The maker's web address is a setting of the build; this is its value
  // when nothing else was set.
  static const std::string& DefaultWebsite();
  static void SetDefaultWebsite(const std::string& AWebsite);

 private:
  void DecodeAll();
  std::string FSoftwareName0;
};
