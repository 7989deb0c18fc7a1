#pragma once
#include "core/platform/zUserDialogs.h"

// Message boxes of the program as Qt dialogs, owned by the program's window
// with the given handle (or its active window).
class TUserDialogs_Qt : public TUserDialogs {
 public:
  int MessageBox(TWnd AOwner, const std::string& AText, const std::string& ACaption, std::uint32_t AFlags) override;
  void OpenRegionalSettings() override {}
};
