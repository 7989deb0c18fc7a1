#pragma once
#include <cstdint>
#include <string>

#include "platform/zGeometry.h"

// Procedures of the application shared by every form.
class TProcedure {
 public:
  // The system's message box, owned by AHandle. Every "#13#10" in AText
  // becomes a line break first. Returns the button pressed.
  static int MsgBox(TWnd AHandle, const std::string& AText, const std::string& ACaption,
                    std::uint32_t AIconFlag);
  // The same, owned by this program's active window; AText is shown as is.
  static int MsgBox(const std::string& AText, const std::string& ACaption, std::uint32_t AIconFlag);
};
