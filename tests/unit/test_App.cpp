/*
 * Checks how TApp derives its paths from the program's own path and how it reads and keeps its
 * autostart entry. The fixture's scripted desktop holds the entries in a map and records actions,
 * so a test can plant an entry, call TApp and see whether anything was written or deleted.
 */
#include <gtest/gtest.h>

#include "core/app/Unit_App.h"
#include "support/DesktopFixture.h"

namespace {

class AppTest : public TDesktopFixture {
 protected:
  // The blanks around the name must be trimmed, or PCName and IsDeveloperPC would not match below.
  AppTest() { Desktop.ComputerNameText = " quillet-dev\t"; }
};

TEST_F(AppTest, PathsFollowTheExecutable) {
  const TApp App("/opt/客服/Quillet");
  EXPECT_EQ(App.ExePath, "/opt/客服/");
  EXPECT_EQ(App.fdbFilePath, "/opt/客服/knowledge.fdb");
  EXPECT_EQ(App.imagesFolderPath, "/opt/客服/images/");
  EXPECT_EQ(App.PCName, "quillet-dev");
  EXPECT_TRUE(App.IsDeveloperPC());
}

TEST_F(AppTest, AutoRunReadsTheEntryWithoutQuotesAndCase) {
  const TApp App("C:\\Program Files\\Quillet\\Quillet.exe");
  const std::pair<std::optional<std::string>, bool> Cases[] = {
      {std::nullopt, false},
      {"C:\\Program Files\\Quillet\\Quillet.exe", true},
      {"\"C:\\Program Files\\Quillet\\Quillet.exe\"", true},
      {"\"c:\\program files\\quillet\\QUILLET.EXE\"", true},
      {"C:\\Program Files\\Quillet\\Quillet.exe /min", false},
      {"D:\\Quillet.exe", false},
      {"", false},
  };
  for (const auto& [Entry, Expected] : Cases) {
    // Clearing first lets the nullopt case run with no entry at all, which differs from the empty
    // entry in the last case.
    Desktop.AutostartEntries.clear();
    if (Entry) Desktop.AutostartEntries[TApp::AutoRunValueName] = *Entry;
    EXPECT_EQ(App.IsAutoRun(), Expected) << Entry.value_or("(none)");
  }
}

TEST_F(AppTest, AutoRunIsWrittenOnlyWhenTheStateChanges) {
  const TApp App("C:\\Program Files\\Quillet\\Quillet.exe");
  App.SetAutoRun(true);
  EXPECT_EQ(Desktop.AutostartEntries[TApp::AutoRunValueName], "\"C:\\Program Files\\Quillet\\Quillet.exe\"");
  EXPECT_TRUE(App.IsAutoRun());

  Desktop.ClearActions();
  App.SetAutoRun(true);  // already on
  // Written straight into the map, so the desktop records no action for it.
  Desktop.AutostartEntries[TApp::AutoRunValueName] = "C:\\Program Files\\Quillet\\Quillet.exe";
  App.SetAutoRun(true);  // on, written by an older version without quotes
  EXPECT_TRUE(Desktop.Actions().empty());

  App.SetAutoRun(false);
  EXPECT_EQ(Desktop.Actions(), std::vector<std::string>{"autostart delete VantormQuillet"});
  EXPECT_FALSE(App.IsAutoRun());
  Desktop.ClearActions();
  App.SetAutoRun(false);
  EXPECT_TRUE(Desktop.Actions().empty());
}

}  // namespace
