/*
 * Pins the INI text that the settings and states objects read and write, down to line ends and key
 * order. The tests change fields or feed text with SetBlobText, then look at the fields or compare
 * what BlobText composes. Empty text puts a TSettingField back to its defaults but leaves the
 * folder of a TStatesField as it was. TMemIniDoc is also tried directly, for its parsing and
 * ordering rules.
 */
#include <gtest/gtest.h>

#include "core/settings/Unit_SettingField.h"
#include "core/settings/Unit_StatesField.h"
#include "core/settings/zMemIniDoc.h"

namespace {

// Compared as a whole string, so block order, CRLF ends and the blank line after each block all
// count. No [General] block is expected while the search shortcut has its default.
const char* const DefaultSettingText =
    "[QQ]\r\nIsUsed=1\r\nMessageKey=0\r\n\r\n"
    "[QQCRM]\r\nIsUsed=1\r\nMessageKey=0\r\n\r\n"
    "[WeChat]\r\nIsUsed=1\r\nMessageKey=0\r\n\r\n"
    "[AliIM]\r\nIsUsed=1\r\nMessageKey=0\r\n\r\n"
    "[AliWorkBench]\r\nIsUsed=1\r\nMessageKey=0\r\n\r\n";

TEST(SettingField, DefaultsComposeFiveBlocksInCreationOrder) {
  TSettingField Setting;
  EXPECT_EQ(Setting.BlobText(), DefaultSettingText);
}

TEST(SettingField, EmptyTextGivesDefaults) {
  TSettingField Setting;
  // Two fields leave their defaults first, otherwise a SetBlobText that did nothing would pass as
  // well.
  Setting.QQ->IsUsed = false;
  Setting.WeChat->MessageKey = 2;
  Setting.SetBlobText("");
  EXPECT_EQ(Setting.BlobText(), DefaultSettingText);
}

TEST(SettingField, ComposedTextReadsBack) {
  TSettingField Written;
  Written.QQCRM->IsUsed = false;
  Written.AliIM->SetMessageKeyT(TMessageKey::mkCtrlEnter);
  TSettingField Read;
  Read.SetBlobText(Written.BlobText());
  EXPECT_FALSE(Read.QQCRM->IsUsed);
  EXPECT_TRUE(Read.QQ->IsUsed);
  EXPECT_EQ(Read.AliIM->MessageKeyT(), TMessageKey::mkCtrlEnter);
  EXPECT_EQ(Read.BlobText(), Written.BlobText());
}

TEST(SettingField, SearchShortcutIsStoredOnlyWhenChosen) {
  TSettingField Written;
  EXPECT_EQ(Written.General->SearchShortcut, "Ctrl+Alt+F");
  EXPECT_EQ(Written.BlobText().find("SearchShortcut"), std::string::npos);
  Written.General->SearchShortcut = "Ctrl+Shift+K";
  TSettingField Read;
  Read.SetBlobText(Written.BlobText());
  EXPECT_EQ(Read.General->SearchShortcut, "Ctrl+Shift+K");
  Read.SetBlobText("");
  EXPECT_EQ(Read.General->SearchShortcut, "Ctrl+Alt+F");
}

struct TValueCase {
  const char* Stored;
  bool IsUsed;
  std::int32_t MessageKey;
};

class StoredValueTest : public ::testing::TestWithParam<TValueCase> {};

// The same stored word is tried as IsUsed and as MessageKey.
TEST_P(StoredValueTest, ReadsIntegersOrFallsBackToTheDefault) {
  const TValueCase& C = GetParam();
  TSettingField Setting;
  // A rejected word leaves IsUsed at true and MessageKey at 0. Putting the word under both keys
  // tells it from a real zero: "0" gives false and 0, "abc" gives true and 0.
  Setting.SetBlobText(std::string("[QQ]\r\nIsUsed=") + C.Stored + "\r\nMessageKey=" + C.Stored + "\r\n");
  EXPECT_EQ(Setting.QQ->IsUsed, C.IsUsed) << C.Stored;
  EXPECT_EQ(Setting.QQ->MessageKey, C.MessageKey) << C.Stored;
}

// Hex is accepted behind 0x, 0X or $, so "$A" reads as 10. 2147483648 is one above the 32-bit
// maximum and falls back, while the minimum still reads; it is spelt as a subtraction because
// 2147483648 alone does not fit a 32-bit int.
INSTANTIATE_TEST_SUITE_P(Cases, StoredValueTest,
                         ::testing::Values(TValueCase{"0", false, 0}, TValueCase{"00", false, 0},
                                           TValueCase{"1", true, 1}, TValueCase{"2", true, 2},
                                           TValueCase{"-1", true, -1}, TValueCase{"0x3", true, 3},
                                           TValueCase{"0X1f", true, 31}, TValueCase{"$A", true, 10},
                                           TValueCase{"0x", true, 0},  // too short for a hex prefix: no number
                                           TValueCase{"false", true, 0}, TValueCase{"abc", true, 0},
                                           TValueCase{"", true, 0}, TValueCase{"1.5", true, 0},
                                           TValueCase{"2147483648", true, 0},  // out of range
                                           TValueCase{"-2147483648", true, -2147483647 - 1}));

TEST(SettingField, MessageKeyReadsAsTheEnumeration) {
  // "abc" falls back to 0, which is mkDefault, but the valid integer 4 becomes mkNone. These texts
  // end their lines with a bare LF.
  const std::pair<const char*, TMessageKey> Cases[] = {
      {"2", TMessageKey::mkCtrlEnter},
      {"0x3", TMessageKey::mkAltS},
      {"abc", TMessageKey::mkDefault},
      {"4", TMessageKey::mkNone},
  };
  for (const auto& [Stored, Key] : Cases) {
    TSettingField Setting;
    Setting.SetBlobText(std::string("[WeChat]\nMessageKey=") + Stored + "\n");
    EXPECT_EQ(Setting.WeChat->MessageKeyT(), Key) << Stored;
  }
}

TEST(SettingField, NamesIgnoreCaseAndAreRewrittenOnSave) {
  TSettingField Setting;
  Setting.SetBlobText("[qq]\r\nisused=0\r\n");
  EXPECT_FALSE(Setting.QQ->IsUsed);
  const std::string Saved = Setting.BlobText();
  // 30 is the length of the expected text: 6 for the section line, 10 for IsUsed and 14 for
  // MessageKey, each with its CRLF.
  EXPECT_EQ(Saved.substr(0, 30), "[QQ]\r\nIsUsed=0\r\nMessageKey=0\r\n");
  EXPECT_EQ(Saved.find("qq"), std::string::npos);
}

TEST(SettingField, ForeignKeysSectionsAndCommentsAreDroppedOnSave) {
  TSettingField Setting;
  Setting.SetBlobText(
      "; a comment\r\nStray=1\r\n[Extra]\r\nA=1\r\n"
      "[QQ]\r\nColour=red\r\nMessageKey=1\r\n[General]\r\nIsAutoStartup=1\r\n");
  EXPECT_EQ(Setting.QQ->MessageKey, 1);
  // The autostart choice lives in the operating system, not in the text.
  EXPECT_FALSE(Setting.General->IsAutoStartup);
  // MessageKey is the one accepted value that differs from the default; once it is 0 again, any
  // leftover of the foreign text would show as a difference.
  Setting.QQ->MessageKey = 0;
  EXPECT_EQ(Setting.BlobText(), DefaultSettingText);
}

TEST(MemIniDoc, ParsesTheLayout) {
  // Lone CR and LF separate lines; names and values are trimmed; a line
  // without "=" is no key; the first of two equal keys wins.
  TMemIniDoc Ini("ignored=1\r  [ Sec ] \n key = va = lue \r\nnoequals\n;k=2\nkey=second\n[]\nx=1\n");
  // The split is at the first "=", so the second one stays inside the value.
  EXPECT_EQ(Ini.ReadString("sec", "KEY", "-"), "va = lue");
  EXPECT_EQ(Ini.ReadString("Sec", "noequals", "-"), "-");
  EXPECT_EQ(Ini.ReadString("Sec", ";k", "-"), "-");
  EXPECT_EQ(Ini.ReadString("", "x", "-"), "1");  // an empty section name is still a section
  EXPECT_EQ(Ini.ReadString("Sec", "ignored", "-"), "-");
}

TEST(MemIniDoc, ComposesInFirstWrittenOrder) {
  TMemIniDoc Ini;
  Ini.WriteString("B", "k1", "1");
  Ini.WriteString("A", "k2", "2");
  Ini.WriteString("b", "K1", "3");  // same key: updated in place
  Ini.WriteString("B", "k0", "");
  // [B] keeps its first spelling and place, k0 joins it although [A] was opened in between, and an
  // empty value is still written.
  EXPECT_EQ(Ini.Text(), "[B]\r\nk1=3\r\nk0=\r\n\r\n[A]\r\nk2=2\r\n\r\n");
}

TEST(StatesField, LastImageFolderRoundTrips) {
  TStatesField States;
  EXPECT_EQ(States.BlobText(), "[General]\r\nLastImageFolder=\r\n\r\n");
  States.General->LastImageFolder = "D:\\Pics\\";
  EXPECT_EQ(States.BlobText(), "[General]\r\nLastImageFolder=D:\\Pics\\\r\n\r\n");

  TStatesField Read;
  Read.SetBlobText(States.BlobText());
  EXPECT_EQ(Read.General->LastImageFolder, "D:\\Pics\\");
}

TEST(StatesField, MissingKeyKeepsTheCurrentText) {
  TStatesField States;
  States.SetBlobText("[General]\r\nOther=1\r\n");
  EXPECT_EQ(States.General->LastImageFolder, "");
  States.General->LastImageFolder = "C:\\x\\";
  // The folder is set between the two reads so that the second has something to lose.
  States.SetBlobText("");
  EXPECT_EQ(States.General->LastImageFolder, "C:\\x\\");
}

}  // namespace
