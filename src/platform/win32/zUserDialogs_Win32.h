#pragma once
#include <cstdint>
#include <string>

#include "core/platform/zUserDialogs.h"

// Message boxes of the system, and its regional settings.
class TUserDialogs_Win32 : public TUserDialogs {
 public:
  int MessageBox(TWnd AOwner, const std::string& AText, const std::string& ACaption, std::uint32_t AFlags) override;
  void OpenRegionalSettings() override;
};
