/*
 * Checks the text and path helpers around the data file: the proposed backup name, the restore
 * instructions and the target to show in a file manager. Only the last touches the disk, inside a
 * temporary folder.
 */
#include <gtest/gtest.h>

#include "core/db/zDataFile.h"
#include "support/TempDir.h"

namespace {

// Takes calendar values and converts them to what std::tm stores: years since 1900 and months from
// 0, so 2026 and 3 become 126 and 2.
std::tm Time(int AYear, int AMonth, int ADay, int AHour, int AMinute, int ASecond) {
  std::tm T{};
  T.tm_year = AYear - 1900;
  T.tm_mon = AMonth - 1;
  T.tm_mday = ADay;
  T.tm_hour = AHour;
  T.tm_min = AMinute;
  T.tm_sec = ASecond;
  return T;
}

// With true the proposal goes to drive D and the given folder is ignored; with false it is
// appended to that folder.
TEST(DataFile, BackupNameCarriesDateAndTimeWithLeadingZeros) {
  EXPECT_EQ(TDataFile::ProposeBackupFilePath(Time(2026, 3, 5, 9, 7, 1), true, "/home/a/Documents/"),
            "D:\\备份_20260305-090701.fdb");
  EXPECT_EQ(TDataFile::ProposeBackupFilePath(Time(2026, 12, 31, 23, 59, 58), false, "/home/a/Documents/"),
            "/home/a/Documents/备份_20261231-235958.fdb");
}

TEST(DataFile, RestoreInstructionsAreTheEightLines) {
  EXPECT_EQ(
      TDataFile::RestoreInstructionsText(),
      "数据文件恢复步骤如下：\r\n\r\n1、关闭Vantorm客服聊天助手\r\n\r\n2、删除软件目录下的knowledge.fdb文件\r\n\r\n"
      "3、将备份文件改名为knowledge.fdb，复制回软件目录\r\n");
}

TEST(DataFile, LocateShowsTheFileOrItsFolder) {
  TTempDir Temp;
  const std::string Missing = Temp.FilePath("knowledge.fdb");
  // The file does not exist yet, so the answer falls back to the folder that would hold it.
  const auto Folder = TDataFile::LocateTarget(Missing);
  EXPECT_FALSE(Folder.IsFile);
  EXPECT_EQ(Folder.Path, Temp.Path().string());
  const std::string Present = Temp.WriteFile("knowledge.fdb", "x");
  const auto File = TDataFile::LocateTarget(Present);
  EXPECT_TRUE(File.IsFile);
  EXPECT_EQ(File.Path, Present);
}

}  // namespace
