#pragma once
#include <gtest/gtest.h>

#include "core/settings/Unit_SettingField.h"
#include "support/ScriptedDesktop.h"

// Installs a fresh scripted desktop as the window system and puts the
// process-wide detection and settings state back to its start.
class TDesktopFixture : public ::testing::Test {
 protected:
  TDesktopFixture();
  ~TDesktopFixture() override;

  TScriptedDesktop Desktop;
  // The settings in force during the test, all at their defaults.
  TSettingField Setting;
};

// Window styles of the messengers' windows, as read from real ones.
namespace MessengerStyle {
inline constexpr std::uint32_t QQ = 0x960F0000u;
inline constexpr std::uint32_t QQEx = 0x00080300u;
inline constexpr std::uint32_t QQCRM = 0x960E0000u;
inline constexpr std::uint32_t QQCRMEx = 0x00000300u;
inline constexpr std::uint32_t AliWorkBench = 0x94030000u;
inline constexpr std::uint32_t AliWorkBenchEx = 0x00040000u;
}  // namespace MessengerStyle
