#pragma once
#include <cstdint>
#include <string>

#include "core/platform/zGeometry.h"

// Procedures of the application shared by every form.
class TProcedure {
 public:
  // The system's message box, owned by AHandle. Every "#13#10" in AText
  // becomes a line break first. Returns the button pressed.
  static int MsgBox(TWnd AHandle, const std::string& AText, const std::string& ACaption, std::uint32_t AIconFlag);
  // The same, owned by this program's active window; AText is shown as is.
  static int MsgBox(const std::string& AText, const std::string& ACaption, std::uint32_t AIconFlag);

  // The default browser on an address; true.
  static bool OpenWebBrowser_ByUrl(const std::string& AUrl);
  static bool OpenWebBrowser_CompanyWebsite();
  static bool OpenWebBrowser_BaiduSearch();
  // The search address for a keyword: every UTF-8 byte as "%" and two
  // lower-case hexadecimal digits.
  static std::string MakeBaiduSearchUrl(const std::string& AKeyword);

  // A shortcut to the program on the desktop, named by the product; errors
  // are swallowed.
  // False when the desktop did not take the shortcut.
  static bool CreateDesktopShortcut(const std::string& AExeFilePath);
  // The desktop link's file name: ".lnk" appended unless present (Windows),
  // ".desktop" elsewhere.
  static std::string DesktopLinkFileName(const std::string& ADestLinkFileName, bool AWindowsLink);

  static constexpr const char* BaiduSearchBase = "https://www.baidu.com";
  static constexpr const char* DesktopLinkName = "Vantorm客服聊天助手";
};
