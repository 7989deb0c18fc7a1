/*
 * Fills the product's identity with fixed values and joins them into titles and version texts. The
 * web address comes from one setting shared by the whole process, which each TCopyright copies
 * when it is constructed, so SetDefaultWebsite affects only objects made afterwards.
 */
#include "core/app/Unit_Copyright.h"

#include "core/util/xVersion.h"

namespace {
// A function's static is created at first use, so it is ready even for objects constructed before
// main.
std::string& WebsiteSetting() {
  static std::string Value = "https://vantorm.example.com";
  return Value;
}

std::string WithoutTrailingSlashes(std::string AText) {
  while (!AText.empty() && AText.back() == '/') AText.pop_back();
  return AText;
}
}  // namespace

TCopyright::TCopyright() { DecodeAll(); }

void TCopyright::DecodeAll() {
  FSoftwareName0 = "Vantorm客服聊天助手";
  CompanyName = "Vantorm软件工作室";
  CompanyAddr = "中国 杭州";
  CompanyTel = "0571-00000000";
  Email = "support@vantorm.example.com";
  QQ = "10000";
  CompanyWebsite = WithoutTrailingSlashes(WebsiteSetting());
  CopyrightString = "Copyright (C) Vantorm. All rights reserved.";
}

double TCopyright::VersionFloat() { return VersionStrToFloat(VersionString()); }

// No blank before the V here, unlike MakeSoftNameAndVersion.
std::string TCopyright::SoftwareNameAndVersion() const { return FSoftwareName0 + "V" + VersionString(); }

std::string TCopyright::MakeSoftNameAndVersion() const { return FSoftwareName0 + " V" + VersionString(); }

std::string TCopyright::MakeMainFormTitle() const { return FSoftwareName0 + " " + CompanyWebsite; }

std::string TCopyright::CompanyWebsiteNoSlash() const { return WithoutTrailingSlashes(CompanyWebsite); }

// Slashes are stripped first, so the result ends in exactly one.
std::string TCopyright::CompanyWebsiteWithSlash() const { return CompanyWebsiteNoSlash() + "/"; }

const std::string& TCopyright::DefaultWebsite() { return WebsiteSetting(); }

void TCopyright::SetDefaultWebsite(const std::string& AWebsite) { WebsiteSetting() = AWebsite; }
