/*
 * Covers the team connection in the settings and the sealing of its password. Settings travel as
 * one text: a section is written when something is set, and a second object reads it back. The
 * password object works on a key file, and a token can be revealed just with the key that sealed
 * it. The two halves meet in PasswordToken, which the settings carry as plain text without opening
 * it.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "core/settings/Unit_SettingField.h"
#include "core/team/Unit_TeamPassword.h"
#include "support/TempDir.h"
#include "support/UpdatePackage.h"

namespace fs = std::filesystem;

namespace {

TEST(TeamSettingsTest, TheTeamSectionIsWrittenOnlyWhenSetAndReadsBack) {
  TSettingField Setting;
  EXPECT_FALSE(Setting.Team->Configured());
  EXPECT_EQ(Setting.BlobText().find("[Team]"), std::string::npos);
  Setting.Team->Host = "10.0.0.5";
  Setting.Team->Port = 3051;
  Setting.Team->Database = "team";
  Setting.Team->User = "anna";
  // This token was not made by Protect. The round trip has to keep it character for character,
  // without checking it.
  Setting.Team->PasswordToken = "sealed1:00";
  TSettingField Read;
  Read.SetBlobText(Setting.BlobText());
  EXPECT_TRUE(Read.Team->Configured());
  EXPECT_EQ(Read.Team->Host, "10.0.0.5");
  EXPECT_EQ(Read.Team->Port, 3051);
  EXPECT_EQ(Read.Team->Database, "team");
  EXPECT_EQ(Read.Team->User, "anna");
  // Role was not set above, so this value is the default surviving the round trip.
  EXPECT_EQ(Read.Team->Role, "TEAM_EDITOR");
  EXPECT_EQ(Read.Team->PasswordToken, "sealed1:00");
}

TEST(TeamSettingsTest, ThePasswordIsSealedWithAKeyOnlyThisUserReads) {
  TTempDir Dir;
  const TTeamPassword Password(Dir.FilePath("data/team.key"));
  const std::string Token = Password.Protect("秘密 secret1");
  ASSERT_FALSE(Token.empty());
  EXPECT_EQ(Token.find("secret1"), std::string::npos);
  EXPECT_EQ(Password.Reveal(Token), std::optional<std::string>("秘密 secret1"));
  // Each sealing differs; each reveals.
  const std::string Again = Password.Protect("秘密 secret1");
  EXPECT_NE(Again, Token);
  EXPECT_EQ(Password.Reveal(Again), std::optional<std::string>("秘密 secret1"));
  // The mask 0077 covers the rights of group and others. A file with mode 0600 gives 0 here, one
  // with 0644 gives 0044 and fails.
  EXPECT_EQ(fs::status(Dir.Path() / "data" / "team.key").permissions() & fs::perms(0077), fs::perms::none);

  std::string Damaged = Token;
  // The last character is sure to change: a 0 becomes 1, anything else becomes 0.
  Damaged.back() = Damaged.back() == '0' ? '1' : '0';
  const TTeamPassword Elsewhere(Dir.FilePath("other.key"));
  // Sealing something first gives this object a working key. The refusal below then comes from the
  // wrong key, not from a missing one.
  ASSERT_FALSE(Elsewhere.Protect("x").empty());
  for (const std::string& Bad : {Damaged, std::string("secret1"), std::string(), std::string("sealed1:zz")})
    EXPECT_FALSE(Password.Reveal(Bad).has_value()) << Bad;
  EXPECT_FALSE(Elsewhere.Reveal(Token).has_value());
  // A key file that is not a key is not replaced: nothing is sealed.
  const TTeamPassword Broken(Dir.WriteFile("broken.key", "short"));
  EXPECT_EQ(Broken.Protect("x"), "");
  EXPECT_EQ(ReadFileBytes(Dir.FilePath("broken.key")), "short");
}

}  // namespace
