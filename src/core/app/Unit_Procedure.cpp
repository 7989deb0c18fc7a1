/*
 * Small helpers for message boxes, browser addresses and the desktop shortcut, all static and
 * without state. The browser methods all end in OpenWebBrowser_ByUrl, and the platform objects do
 * the actual work.
 */
#include "core/app/Unit_Procedure.h"

#include <cstdio>
#include <filesystem>

#include "core/app/Unit_Copyright.h"
#include "core/app/zVarMan.h"
#include "core/platform/zSystemServices.h"
#include "core/util/xFile.h"
#include "core/util/xStr.h"
#include "core/util/xWin.h"

#include "core/platform/zPlatform.h"
#include "core/platform/zUserDialogs.h"

int TProcedure::MsgBox(TWnd AHandle, const std::string& AText, const std::string& ACaption, std::uint32_t AIconFlag) {
  return TxWin::MsgBox(AHandle, AText, ACaption, AIconFlag);
}

int TProcedure::MsgBox(const std::string& AText, const std::string& ACaption, std::uint32_t AIconFlag) {
  return TPlatform::Dialogs().MessageBox(0, AText, ACaption, AIconFlag);
}

// True says only that the address was handed to the system, not that a browser opened.
bool TProcedure::OpenWebBrowser_ByUrl(const std::string& AUrl) {
  TPlatform::System().OpenAddress(AUrl);
  return true;
}

bool TProcedure::OpenWebBrowser_CompanyWebsite() {
  const TCopyright Identity;
  return OpenWebBrowser_ByUrl(Copyright != nullptr ? Copyright->CompanyWebsiteNoSlash()
                                                   : Identity.CompanyWebsiteNoSlash());
}

std::string TProcedure::MakeBaiduSearchUrl(const std::string& AKeyword) {
  std::string Url = std::string(BaiduSearchBase) + "/s?wd=";
  // The unsigned type matters: a negative char would be widened and print as ffffffe4 instead of
  // e4. Every byte is escaped, letters too, so "a b" becomes %61%20%62. Hex holds exactly the
  // percent sign, two digits and the final zero.
  for (unsigned char C : AKeyword) {
    char Hex[4];
    std::snprintf(Hex, sizeof Hex, "%%%02x", C);
    Url += Hex;
  }
  return Url;
}

bool TProcedure::OpenWebBrowser_BaiduSearch() {
  return OpenWebBrowser_ByUrl(MakeBaiduSearchUrl("Vantorm客服聊天助手"));
}

std::string TProcedure::DesktopLinkFileName(const std::string& ADestLinkFileName, bool AWindowsLink) {
  const std::string Ending = AWindowsLink ? ".lnk" : ".desktop";
  // A name that already has the ending comes back unchanged; "Tool" with AWindowsLink false
  // becomes "Tool.desktop".
  if (TxStr::EndsText(Ending, ADestLinkFileName)) return ADestLinkFileName;
  return ADestLinkFileName + Ending;
}

bool TProcedure::CreateDesktopShortcut(const std::string& AExeFilePath) {
#ifdef _WIN32
  constexpr bool WindowsLink = true;
#else
  constexpr bool WindowsLink = false;
#endif
  TSystemServices& System = TPlatform::System();
  const std::string Folder = TxFile::PathToUtf8(TxFile::PathFromUtf8(AExeFilePath).parent_path());
  // The file name is joined on without a separator, so DesktopFolder has to return a path that
  // ends with one.
  return System.CreateShortcut(System.DesktopFolder() + DesktopLinkFileName(DesktopLinkName, WindowsLink), AExeFilePath,
                        Folder);
}
