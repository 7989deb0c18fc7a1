#include "db/zDataFile.h"

#include <cstdio>

#include "util/xFile.h"

std::string TDataFile::ProposeBackupFilePath(const std::tm& ALocalTime, bool AHasDriveD,
                                             const std::string& ADocumentsFolder) {
  char Stamp[32];
  std::snprintf(Stamp, sizeof Stamp, "%04d%02d%02d-%02d%02d%02d", ALocalTime.tm_year + 1900, ALocalTime.tm_mon + 1,
                ALocalTime.tm_mday, ALocalTime.tm_hour, ALocalTime.tm_min, ALocalTime.tm_sec);
  const std::string Name = std::string("备份_") + Stamp + ".fdb";
  return (AHasDriveD ? std::string("D:\\") : ADocumentsFolder) + Name;
}

std::string TDataFile::RestoreInstructionsText() {
  return "数据文件恢复步骤如下：\r\n\r\n"
         "1、关闭Vantorm客服聊天助手\r\n\r\n"
         "2、删除软件目录下的knowledge.fdb文件\r\n\r\n"
         "3、将备份文件改名为knowledge.fdb，复制回软件目录\r\n";
}

TDataFile::TLocateTarget TDataFile::LocateTarget(const std::string& ADatabaseFilePath) {
  if (TxFile::FileExists(ADatabaseFilePath)) return {ADatabaseFilePath, true};
  return {TxFile::PathToUtf8(TxFile::PathFromUtf8(ADatabaseFilePath).parent_path()), false};
}
