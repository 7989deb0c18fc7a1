// The program's own backups kept by rotation, and the engine's check of
// the database file on a sound and on a damaged file.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "KnowledgeBaseFixture.h"
#include "core/db/zAutoBackup.h"
#include "core/db/zDataFile.h"
#include "core/db/zDatabaseCare.h"
#include "core/db/zFbValidation.h"
#include "core/util/xFile.h"
#include "platform/x11/zSystemServices_X11.h"
#include "support/DamagedFile.h"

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

// The time limit of the real checks: what the program gives a file this size.
const int CheckTimeout = TFbValidation::TimeoutMilliseconds(0);

class BackupCareTest : public TKnowledgeBaseFixture {
 protected:
  std::string Folder() const { return Backups.FilePath("backup") + "/"; }
  // A closed copy of the open database, as the check after the start makes.
  std::string CopyOfTheDatabase(const std::string& AName) {
    const std::string Path = Backups.FilePath(AName);
    EXPECT_TRUE(TDataFile::BackupTo(DB, FdbPath, Path));
    return Path;
  }
  TTempDir Backups;
  // The real backend's process start; it needs no display.
  TSystemServices_X11 System{nullptr};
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

TEST_F(BackupCareTest, TheEngineInThisProcessChecksTheOpenFile) {
  const TValidationReport Sound = TFbValidation::RunHere(FdbPath);
  EXPECT_TRUE(Sound.Ran) << Sound.Problem;
  EXPECT_FALSE(Sound.Damaged);
  EXPECT_FALSE(Sound.Lines.empty());
}

TEST_F(BackupCareTest, TheCheckingProgramTellsSoundDamagedAndUnreadableFiles) {
  struct TCase {
    const char* Name;
    std::function<bool(const std::string&)> Damage;
    int Timeout;
    bool Damaged;
    bool Crashed;
    const char* Problem;        // "": the check ran
    const char* LineWithError;  // a line the engine must write
  };
  const auto Keep = [](const std::string&) { return true; };
  const auto Scramble = [](char AType) { return [AType](const std::string& P) { return ScramblePages(P, AType); }; };
  const std::vector<TCase> Cases = {
      {"sound", Keep, CheckTimeout, false, false, "", nullptr},
      {"zeroed data page", DamageDataPage, CheckTimeout, true, false, "", "wrong type"},
      // The engine falls over these, every time: this process goes on.
      {"random index pages", Scramble(IndexPageType), CheckTimeout, true, true, "检查程序读取文件时崩溃了。", nullptr},
      // Refused: the pages they point to are past the file's end.
      {"random pointer pages", Scramble(PointerPageType), CheckTimeout, true, false, "File size is less than expected",
       nullptr},
      // Refused as a whole: a page that claims a cipher in our plain files.
      {"random every third page", Scramble(0), CheckTimeout, true, false, "page appears encrypted", nullptr},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    const std::string Path = CopyOfTheDatabase(std::string(Case.Name) + ".fdb");
    ASSERT_TRUE(Case.Damage(Path));
    const TValidationReport Report = TFbValidation::RunApart(QUILLET_CHECK_DB, Path, System, Case.Timeout);
    EXPECT_EQ(Report.Damaged, Case.Damaged) << Report.Problem;
    EXPECT_EQ(Report.Crashed, Case.Crashed) << Report.Problem;
    EXPECT_EQ(Report.Ran, std::string(Case.Problem).empty()) << Report.Problem;
    EXPECT_NE(Report.Problem.find(Case.Problem), std::string::npos) << Report.Problem;
    if (Report.Ran) {
      EXPECT_EQ(Report.ErrorCount > 0, Case.Damaged);
    }
    if (Case.LineWithError != nullptr) {
      EXPECT_TRUE(std::any_of(Report.Lines.begin(), Report.Lines.end(),
                              [&](const std::string& L) { return L.find(Case.LineWithError) != std::string::npos; }));
    }
  }
  // No file the engine reads as a database is damaged too.
  const TValidationReport Empty =
      TFbValidation::RunApart(QUILLET_CHECK_DB, Backups.WriteFile("empty.fdb", ""), System, CheckTimeout);
  EXPECT_FALSE(Empty.Ran);
  EXPECT_TRUE(Empty.Damaged) << Empty.Problem;
}

TEST_F(BackupCareTest, HowTheCheckingProgramEndedDecidesWhatTheCheckSays) {
  struct TCase {
    const char* Script;  // the checking program's stand-in: a shell script
    int Timeout;
    bool Damaged;
    bool Crashed;
    const char* Problem;
  };
  const std::vector<TCase> Cases = {
      {"echo 'Validation finished'", CheckTimeout, false, false, ""},
      {"echo 'Relation 128 (X) : 2 ERRORS found'", CheckTimeout, true, false, ""},
      // The engine fell over the file (twice): a strong sign of damage.
      {"kill -SEGV $$", CheckTimeout, true, true, "检查程序读取文件时崩溃了。"},
      {"kill -ABRT $$", CheckTimeout, true, true, "检查程序读取文件时崩溃了。"},
      // Once only: the second run's word counts.
      {"m=\"$(dirname \"$0\")/crashed\"; [ -e \"$m\" ] && echo 'Validation finished' && exit 0; : >\"$m\"; kill -SEGV $$",
       CheckTimeout, false, false, ""},
      // Killed by someone else: says nothing about the file.
      {"kill -KILL $$", CheckTimeout, false, false, "检查程序被外部结束了。"},
      // A check that hangs is killed at the limit, with what it started.
      {"sleep 60 & wait", 300, false, false, "检查超过了时间限制还没有结束，已经停止。"},
      {"echo 'I/O error during open'; exit 1", CheckTimeout, false, false, "I/O error during open"},
      {"echo 'file x is not a valid database'; exit 1", CheckTimeout, true, false, "file x is not a valid database"},
      {"exit 7", CheckTimeout, false, false, "检查程序没有正常结束（代码 7）。"},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Script);
    const std::string Program = Backups.WriteFile("check.sh", std::string("#!/bin/sh\n") + Case.Script + "\n");
    fs::permissions(TxFile::PathFromUtf8(Program), fs::perms::owner_all);
    const TValidationReport Report = TFbValidation::RunApart(Program, FdbPath, System, Case.Timeout);
    EXPECT_EQ(Report.Ran, std::string(Case.Problem).empty());
    EXPECT_EQ(Report.Damaged, Case.Damaged);
    EXPECT_EQ(Report.Crashed, Case.Crashed);
    EXPECT_EQ(Report.Problem, Case.Problem);
  }
  const TValidationReport Missing = TFbValidation::RunApart(Backups.FilePath("missing"), FdbPath, System, 1000);
  EXPECT_FALSE(Missing.Ran);
  EXPECT_FALSE(Missing.Damaged);
  EXPECT_EQ(Missing.Problem, "检查程序没有启动。");

  // The program ending cuts a check off at once, whatever its time limit.
  const std::string Hangs = Backups.WriteFile("hangs.sh", "#!/bin/sh\nsleep 600 & wait\n");
  fs::permissions(TxFile::PathFromUtf8(Hangs), fs::perms::owner_all);
  const std::atomic<bool> Ending{true};
  const TValidationReport Stopped = TFbValidation::RunApart(Hangs, FdbPath, System, 600000, &Ending);
  EXPECT_FALSE(Stopped.Ran);
  EXPECT_FALSE(Stopped.Damaged);
}

TEST(CheckTimeout, TwoMinutesAndMoreForALargeFile) {
  EXPECT_EQ(TFbValidation::TimeoutMilliseconds(0), 120000);
  EXPECT_EQ(TFbValidation::TimeoutMilliseconds(80u << 20), 130000);
  EXPECT_EQ(TFbValidation::TimeoutMilliseconds(std::uintmax_t(1) << 50), 3600000);
}

TEST_F(BackupCareTest, TheCheckAfterTheStartBacksUpOnlyASoundFileOnceADay) {
  const std::tm Now = Day(2026, 5, 4, 10);
  // The open file: checked through a copy, as the program holds it.
  TDatabaseCareResult First = TDatabaseCare::Run(FdbPath, Folder(), Now, QUILLET_CHECK_DB, System);
  EXPECT_FALSE(First.Validation.Damaged) << First.Validation.Problem;
  EXPECT_FALSE(First.DailyBackup.empty()) << First.BackupProblem;
  const TDatabaseCareResult Second =
      TDatabaseCare::Run(FdbPath, Folder(), Day(2026, 5, 4, 16), QUILLET_CHECK_DB, System);
  EXPECT_TRUE(Second.DailyBackup.empty());
  EXPECT_EQ(Names(Folder()).size(), 1u);

  const std::string Damaged = Backups.FilePath("damaged.fdb");
  ASSERT_TRUE(TDataFile::BackupTo(DB, FdbPath, Damaged));
  ASSERT_TRUE(DamageDataPage(Damaged));
  const TDatabaseCareResult Bad = TDatabaseCare::Run(Damaged, Folder(), Day(2026, 5, 5, 10), QUILLET_CHECK_DB, System);
  EXPECT_TRUE(Bad.Validation.Damaged);
  EXPECT_TRUE(Bad.DailyBackup.empty());
  EXPECT_EQ(Names(Folder()).size(), 1u);
  EXPECT_NE(TDatabaseCare::DamagedText(Damaged, Bad.Validation, "b.fdb").find("要用最新的备份恢复吗？"),
            std::string::npos);
}
