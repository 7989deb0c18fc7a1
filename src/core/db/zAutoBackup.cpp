/*
 * Writes database backups into one folder, records them in a log there and deletes old ones by
 * age. What is known about a backup comes from its file name: FileName builds it from a time and a
 * kind, ParseFileName reads it back, and List, ToRemove and DailyDone work on the resulting
 * entries. Make runs the whole path: the copy through TDataFile::BackupTo, a log line, then a
 * fresh List handed to ToRemove, and the deletions. No state is held between calls, so the folder
 * itself is the record.
 */
#include "core/db/zAutoBackup.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <system_error>

#include "core/db/zDataFile.h"
#include "core/util/xFile.h"
#include "core/util/xStr.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* Prefix = "备份_";

struct TKindName {
  TBackupKind Kind;
  const char* Suffix;
  const char* Text;
};
// Shared by FileName, ParseFileName and KindText. Suffixes must stay distinct, and changing one
// makes existing files with the old suffix unknown to List, so rotation no longer touches them.
constexpr TKindName KindNames[] = {
    {TBackupKind::bkManual, "", "手动备份"},
    {TBackupKind::bkDaily, "_每日", "每日自动备份"},
    {TBackupKind::bkUpgrade, "_升级前", "升级前的自动备份"},
    {TBackupKind::bkImport, "_导入前", "导入前的自动备份"},
    {TBackupKind::bkRestore, "_恢复前", "恢复前的自动备份"},
};

// Fixed width, which ParseFileName relies on: 2025-03-07 09:30:15 becomes the 15 characters
// 20250307-093015.
std::string Stamp(const std::tm& T) {
  char Buf[80];
  std::snprintf(Buf, sizeof Buf, "%04d%02d%02d-%02d%02d%02d", T.tm_year + 1900, T.tm_mon + 1, T.tm_mday, T.tm_hour,
                T.tm_min, T.tm_sec);
  return Buf;
}

std::chrono::sys_days DayOf(const std::tm& T) {
  using namespace std::chrono;
  return sys_days(year(T.tm_year + 1900) / month(static_cast<unsigned>(T.tm_mon + 1)) /
                  day(static_cast<unsigned>(T.tm_mday)));
}

// The Monday that starts the day's week.
std::chrono::sys_days WeekOf(const std::tm& T) {
  using namespace std::chrono;
  const sys_days D = DayOf(T);
  // c_encoding counts Sunday as 0, so Monday gives (1 + 6) % 7 = 0 days back and Sunday (0 + 6) %
  // 7 = 6.
  const unsigned FromMonday = (weekday(D).c_encoding() + 6) % 7;
  return D - days(FromMonday);
}

bool Newer(const TBackupEntry& A, const TBackupEntry& B) {
  std::tm TA = A.Time, TB = B.Time;
  const auto KA = std::make_tuple(TA.tm_year, TA.tm_mon, TA.tm_mday, TA.tm_hour, TA.tm_min, TA.tm_sec);
  const auto KB = std::make_tuple(TB.tm_year, TB.tm_mon, TB.tm_mday, TB.tm_hour, TB.tm_min, TB.tm_sec);
  // Equal times fall back to the path, so the order does not depend on how the folder was read.
  return KA != KB ? KA > KB : A.Path > B.Path;
}

}  // namespace

std::string TAutoBackup::FileName(const std::tm& ATime, TBackupKind AKind) {
  for (const TKindName& K : KindNames)
    if (K.Kind == AKind) return std::string(Prefix) + Stamp(ATime) + K.Suffix + ".fdb";
  return {};
}

bool TAutoBackup::ParseFileName(const std::string& AFileName, TBackupEntry& AEntry) {
  const std::string P = Prefix;
  if (AFileName.compare(0, P.size(), P) != 0 || !TxStr::EndsText(".fdb", AFileName)) return false;
  const std::string Middle = AFileName.substr(P.size(), AFileName.size() - P.size() - 4);
  // The length is tested first so that index 8 exists; the digit test below keeps stoi from
  // throwing.
  if (Middle.size() < 15 || Middle[8] != '-') return false;
  for (std::size_t I = 0; I < 15; ++I)
    if (I != 8 && (Middle[I] < '0' || Middle[I] > '9')) return false;
  const auto Num = [&](std::size_t APos, std::size_t ALen) { return std::stoi(Middle.substr(APos, ALen)); };
  std::tm T{};
  T.tm_year = Num(0, 4) - 1900;
  T.tm_mon = Num(4, 2) - 1;
  T.tm_mday = Num(6, 2);
  T.tm_hour = Num(9, 2);
  T.tm_min = Num(11, 2);
  T.tm_sec = Num(13, 2);
  if (T.tm_mon < 0 || T.tm_mon > 11 || T.tm_mday < 1 || T.tm_mday > 31 || T.tm_hour > 23 || T.tm_min > 59 ||
      T.tm_sec > 60)
    return false;
  // The rest must equal a suffix exactly. AEntry is written only on a match, and its Path is left
  // for List to fill.
  const std::string Suffix = Middle.substr(15);
  for (const TKindName& K : KindNames)
    if (Suffix == K.Suffix) {
      AEntry.Kind = K.Kind;
      AEntry.Time = T;
      return true;
    }
  return false;
}

std::string TAutoBackup::KindText(TBackupKind AKind) {
  for (const TKindName& K : KindNames)
    if (K.Kind == AKind) return K.Text;
  return {};
}

std::string TAutoBackup::TimeText(const std::tm& T) {
  char Buf[80];
  std::snprintf(Buf, sizeof Buf, "%04d-%02d-%02d %02d:%02d:%02d", T.tm_year + 1900, T.tm_mon + 1, T.tm_mday, T.tm_hour,
                T.tm_min, T.tm_sec);
  return Buf;
}

std::vector<TBackupEntry> TAutoBackup::List(const std::string& AFolder) {
  std::vector<TBackupEntry> Entries;
  std::error_code Error;
  // A folder that cannot be opened gives an empty list; an error on the way ends the loop with the
  // entries found so far.
  for (fs::directory_iterator It(TxFile::PathFromUtf8(AFolder), Error), End; !Error && It != End; It.increment(Error)) {
    TBackupEntry Entry;
    if (!ParseFileName(TxFile::PathToUtf8(It->path().filename()), Entry)) continue;
    std::error_code Ec;
    if (!It->is_regular_file(Ec)) continue;
    Entry.Path = TxFile::PathToUtf8(It->path());
    Entries.push_back(std::move(Entry));
  }
  std::sort(Entries.begin(), Entries.end(), Newer);
  return Entries;
}

std::vector<std::string> TAutoBackup::ToRemove(const std::vector<TBackupEntry>& AEntries, const std::tm& ANow) {
  std::vector<TBackupEntry> Ours;
  for (const TBackupEntry& E : AEntries)
    if (E.Kind != TBackupKind::bkManual) Ours.push_back(E);
  std::sort(Ours.begin(), Ours.end(), Newer);
  const auto Today = DayOf(ANow);
  std::set<std::string> Kept;
  std::set<std::chrono::sys_days> KeptDays, KeptWeeks;
  for (const TBackupEntry& E : Ours) {
    const auto Day = DayOf(E.Time);
    // Days from today on keep all their backups, and each such day uses one of the KeepDays
    // places. With a backup today and on nine earlier days, the six latest earlier days are kept
    // here and three go on to the week pass.
    if (Day >= Today) {
      Kept.insert(E.Path);
      KeptDays.insert(Day);
    } else if (!KeptDays.contains(Day) && static_cast<int>(KeptDays.size()) < KeepDays) {
      Kept.insert(E.Path);
      KeptDays.insert(Day);
    }
  }
  for (const TBackupEntry& E : Ours) {
    // Older backups of a day already kept must not take a week's place; they stay out of Kept and
    // are removed.
    if (Kept.contains(E.Path) || KeptDays.contains(DayOf(E.Time))) continue;
    const auto Week = WeekOf(E.Time);
    if (!KeptWeeks.contains(Week) && static_cast<int>(KeptWeeks.size()) < KeepWeeks) {
      Kept.insert(E.Path);
      KeptWeeks.insert(Week);
    }
  }
  std::vector<std::string> Remove;
  for (const TBackupEntry& E : Ours)
    if (!Kept.contains(E.Path)) Remove.push_back(E.Path);
  return Remove;
}

bool TAutoBackup::DailyDone(const std::vector<TBackupEntry>& AEntries, const std::tm& ANow) {
  return std::any_of(AEntries.begin(), AEntries.end(), [&](const TBackupEntry& E) {
    return E.Kind == TBackupKind::bkDaily && DayOf(E.Time) == DayOf(ANow);
  });
}

std::string TAutoBackup::Make(TAnyDB_Firedac& ADB, const std::string& AFdbFilePath, const std::string& AFolder,
                              TBackupKind AKind, const std::tm& ANow, std::string& AProblem) {
  const std::string Target =
      TxFile::PathToUtf8(TxFile::PathFromUtf8(AFolder) / TxFile::PathFromUtf8(FileName(ANow, AKind)));
  if (!TDataFile::BackupTo(ADB, AFdbFilePath, Target)) {
    AProblem = "自动备份失败：不能把数据库备份到 " + Target;
    Log(AFolder, ANow, AProblem);
    return {};
  }
  Log(AFolder, ANow, KindText(AKind) + "：" + Target);
  std::error_code Error;
  // Reached only after a successful backup, so a failed one never costs an old file.
  for (const std::string& Old : ToRemove(List(AFolder), ANow)) {
    if (Old == Target) continue;
    // A file already gone returns false without an error and is not logged.
    if (fs::remove(TxFile::PathFromUtf8(Old), Error))
      Log(AFolder, ANow, "按轮换删除旧的自动备份：" + Old);
    else if (Error)
      Log(AFolder, ANow, "旧的自动备份删除失败：" + Old + "（" + Error.message() + "）");
  }
  return Target;
}

void TAutoBackup::Log(const std::string& AFolder, const std::tm& ANow, const std::string& ALine) {
  std::error_code Error;
  fs::create_directories(TxFile::PathFromUtf8(AFolder), Error);
  // Binary mode keeps the CR LF written below from becoming CR CR LF on Windows.
  std::ofstream Out(TxFile::PathFromUtf8(AFolder) / TxFile::PathFromUtf8(LogFileName),
                    std::ios::app | std::ios::binary);
  Out << TimeText(ANow) << "  " << ALine << "\r\n";
}
