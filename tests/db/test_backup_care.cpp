// The program's own backups kept by rotation, and the engine's check of
// the database file on a sound and on a damaged file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "KnowledgeBaseFixture.h"
#include "core/db/zAutoBackup.h"
#include "core/db/zDataFile.h"
#include "core/db/zDatabaseCare.h"
#include "core/db/zFbValidation.h"
#include "core/util/xFile.h"

namespace fs = std::filesystem;

namespace {

std::tm Day(int AYear, int AMonth, int ADay, int AHour = 9) {
  std::tm T{};
  T.tm_year = AYear - 1900;
  T.tm_mon = AMonth - 1;
  T.tm_mday = ADay;
  T.tm_hour = AHour;
  return T;
}

// The day AOffset days after ABase (by the calendar).
std::tm Plus(std::tm ABase, int AOffset) {
  ABase.tm_mday += AOffset;
  ABase.tm_isdst = -1;
  std::mktime(&ABase);
  return ABase;
}

std::vector<std::string> Names(const std::string& AFolder) {
  std::vector<std::string> N;
  for (const TBackupEntry& E : TAutoBackup::List(AFolder))
    N.push_back(TxFile::PathToUtf8(TxFile::PathFromUtf8(E.Path).filename()));
  return N;
}

// Zeroes the first data page of a user table: what a torn write leaves.
bool DamageDataPage(const std::string& APath) {
  std::fstream File(TxFile::PathFromUtf8(APath), std::ios::in | std::ios::out | std::ios::binary);
  std::vector<char> Data((std::istreambuf_iterator<char>(File)), std::istreambuf_iterator<char>());
  if (Data.size() < 64) return false;
  const unsigned PageSize = static_cast<unsigned char>(Data[16]) | (static_cast<unsigned char>(Data[17]) << 8);
  for (std::size_t Page = 1; (Page + 1) * PageSize <= Data.size(); ++Page) {
    const std::size_t At = Page * PageSize;
    const unsigned Relation =
        static_cast<unsigned char>(Data[At + 20]) | (static_cast<unsigned char>(Data[At + 21]) << 8);
    if (Data[At] != 5 || Relation < 128) continue;  // a data page of a user table
    std::fill(Data.begin() + static_cast<std::ptrdiff_t>(At), Data.begin() + static_cast<std::ptrdiff_t>(At + PageSize),
              0);
    File.seekp(0);
    File.write(Data.data(), static_cast<std::streamsize>(Data.size()));
    return static_cast<bool>(File.flush());
  }
  return false;
}

class BackupCareTest : public TKnowledgeBaseFixture {
 protected:
  std::string Folder() const { return Backups.FilePath("backup") + "/"; }
  TTempDir Backups;
};

}  // namespace

TEST(BackupNames, WrittenAndReadBack) {
  for (const TBackupKind Kind : {TBackupKind::bkManual, TBackupKind::bkDaily, TBackupKind::bkUpgrade,
                                 TBackupKind::bkImport, TBackupKind::bkRestore}) {
    const std::string Name = TAutoBackup::FileName(Day(2026, 3, 7, 8), Kind);
    TBackupEntry Entry;
    ASSERT_TRUE(TAutoBackup::ParseFileName(Name, Entry)) << Name;
    EXPECT_EQ(Entry.Kind, Kind);
    EXPECT_EQ(TAutoBackup::TimeText(Entry.Time), "2026-03-07 08:00:00");
  }
  EXPECT_EQ(TAutoBackup::FileName(Day(2026, 3, 7, 8), TBackupKind::bkDaily), "备份_20260307-080000_每日.fdb");
  TBackupEntry Entry;
  for (const char* Other : {"备份_2026.fdb", "备份_20260307-080000_别的.fdb", "knowledge.fdb",
                            "备份_20261307-080000.fdb", "备份_20260307-080000.fdb.part"})
    EXPECT_FALSE(TAutoBackup::ParseFileName(Other, Entry)) << Other;
}

TEST(BackupRotation, TodayAllThenOnePerDayForSevenDaysThenOnePerWeekForFour) {
  TTempDir Dir;
  const std::string Folder = Dir.FilePath("");
  const std::tm First = Day(2026, 2, 18);
  for (int I = 0; I < 40; ++I) Dir.WriteFile(TAutoBackup::FileName(Plus(First, I), TBackupKind::bkDaily), "x");
  const std::tm Sunday = Day(2026, 3, 29);  // the last of them
  Dir.WriteFile(TAutoBackup::FileName(Day(2026, 3, 29, 15), TBackupKind::bkImport), "x");
  Dir.WriteFile(TAutoBackup::FileName(Day(2026, 3, 28, 15), TBackupKind::bkImport), "x");
  Dir.WriteFile(TAutoBackup::FileName(Day(2025, 1, 1), TBackupKind::bkManual), "the agent's own");
  std::vector<std::string> Removed;
  for (const std::string& P : TAutoBackup::ToRemove(TAutoBackup::List(Folder), Sunday))
    Removed.push_back(TxFile::PathToUtf8(TxFile::PathFromUtf8(P).filename()));
  std::vector<std::string> Kept;
  for (const std::string& N : Names(Folder))
    if (std::find(Removed.begin(), Removed.end(), N) == Removed.end()) Kept.push_back(N);
  EXPECT_EQ(Kept, (std::vector<std::string>{
                      "备份_20260329-150000_导入前.fdb", "备份_20260329-090000_每日.fdb",  // today: all
                      "备份_20260328-150000_导入前.fdb",                                   // a day: its newest
                      "备份_20260327-090000_每日.fdb", "备份_20260326-090000_每日.fdb", "备份_20260325-090000_每日.fdb",
                      "备份_20260324-090000_每日.fdb", "备份_20260323-090000_每日.fdb",
                      "备份_20260322-090000_每日.fdb",  // then a week: its newest
                      "备份_20260315-090000_每日.fdb", "备份_20260308-090000_每日.fdb", "备份_20260301-090000_每日.fdb",
                      "备份_20250101-090000.fdb"}));  // the agent's own stay
}

TEST_F(BackupCareTest, DailyBackupsOverThreeWeeksAreRotatedByTheClockTheyAreMadeAt) {
  const std::tm First = Day(2026, 3, 8);
  for (int I = 0; I < 22; ++I) {
    const std::tm Now = Plus(First, I);
    std::string Problem;
    EXPECT_FALSE(TAutoBackup::DailyDone(TAutoBackup::List(Folder()), Now));
    ASSERT_FALSE(TAutoBackup::Make(DB, FdbPath, Folder(), TBackupKind::bkDaily, Now, Problem).empty()) << Problem;
    EXPECT_TRUE(TAutoBackup::DailyDone(TAutoBackup::List(Folder()), Now));
  }
  const auto Left = Names(Folder());
  // Seven days, then the newest of the three weeks before.
  ASSERT_EQ(Left.size(), 10u);
  EXPECT_EQ(Left.front(), "备份_20260329-090000_每日.fdb");
  EXPECT_EQ(Left[7], "备份_20260322-090000_每日.fdb");
  EXPECT_EQ(Left.back(), "备份_20260308-090000_每日.fdb");
  // Every one is a database of its own that the engine opens.
  TDmDB CopyDm;
  TAnyDB_Firedac_Firebird Copy;
  Copy.BindConnection(&CopyDm.FDConnection1, &CopyDm.FDTransaction1);
  Copy.SetConnectionParams_Local_UTF8(TAutoBackup::List(Folder()).back().Path);
  ASSERT_TRUE(Copy.OpenConnection(false)) << Copy.LastConnectionMessage;
  Copy.CloseConnection();
  std::ifstream Log(TxFile::PathFromUtf8(Folder() + TAutoBackup::LogFileName));
  const std::string Text((std::istreambuf_iterator<char>(Log)), std::istreambuf_iterator<char>());
  EXPECT_NE(Text.find("按轮换删除旧的自动备份"), std::string::npos);
}

TEST_F(BackupCareTest, ValidationOfASoundAndOfADamagedFile) {
  // The open file: checked while the program holds it.
  const TValidationReport Sound = TFbValidation::Run(FdbPath);
  EXPECT_TRUE(Sound.Ran) << Sound.Problem;
  EXPECT_FALSE(Sound.Damaged);
  EXPECT_FALSE(Sound.Lines.empty());

  const std::string Damaged = Backups.FilePath("damaged.fdb");
  ASSERT_TRUE(TDataFile::BackupTo(DB, FdbPath, Damaged));
  ASSERT_TRUE(DamageDataPage(Damaged));
  const TValidationReport Report = TFbValidation::Run(Damaged);
  EXPECT_TRUE(Report.Ran) << Report.Problem;
  EXPECT_TRUE(Report.Damaged);
  EXPECT_GE(Report.ErrorCount, 1);
  EXPECT_TRUE(std::any_of(Report.Lines.begin(), Report.Lines.end(),
                          [](const std::string& L) { return L.find("wrong type") != std::string::npos; }));

  // No file the engine reads as a database is damaged too.
  const TValidationReport Empty = TFbValidation::Run(Backups.WriteFile("empty.fdb", ""));
  EXPECT_FALSE(Empty.Ran);
  EXPECT_TRUE(Empty.Damaged) << Empty.Problem;
}

TEST_F(BackupCareTest, TheCheckAfterTheStartBacksUpOnlyASoundFileOnceADay) {
  const std::tm Now = Day(2026, 5, 4, 10);
  TDatabaseCareResult First = TDatabaseCare::Run(FdbPath, Folder(), Now);
  EXPECT_FALSE(First.Validation.Damaged);
  EXPECT_FALSE(First.DailyBackup.empty()) << First.BackupProblem;
  const TDatabaseCareResult Second = TDatabaseCare::Run(FdbPath, Folder(), Day(2026, 5, 4, 16));
  EXPECT_TRUE(Second.DailyBackup.empty());
  EXPECT_EQ(Names(Folder()).size(), 1u);

  const std::string Damaged = Backups.FilePath("damaged.fdb");
  ASSERT_TRUE(TDataFile::BackupTo(DB, FdbPath, Damaged));
  ASSERT_TRUE(DamageDataPage(Damaged));
  const TDatabaseCareResult Bad = TDatabaseCare::Run(Damaged, Folder(), Day(2026, 5, 5, 10));
  EXPECT_TRUE(Bad.Validation.Damaged);
  EXPECT_TRUE(Bad.DailyBackup.empty());
  EXPECT_EQ(Names(Folder()).size(), 1u);
  EXPECT_NE(TDatabaseCare::DamagedText(Damaged, Bad.Validation, "b.fdb").find("要用最新的备份恢复吗？"),
            std::string::npos);
}
