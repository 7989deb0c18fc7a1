#pragma once
#include <cstdint>
#include <string>
#include <vector>

enum class TExportFormat {
  // One sheet; pictures and files named by their full paths on this machine.
  efXlsx,
  // The list as UTF-8 CSV ("replies.csv") with the pictures ("images/") and
  // files ("files/") it names, for import on another machine.
  efZip,
};

struct TExportResult {
  int Boards = 0;
  int Folders = 0;
  int Replies = 0;
  int FilesPacked = 0;
  // Pictures and files the replies name that are not on the disk.
  std::vector<std::string> Missing;
};

// Replies out to a spreadsheet or an archive, in the agent's order: boards
// as the buttons stand, folders and replies as the trees show them. A board
// without folders and a folder without replies get a row of their own, so
// that an import restores them too.
class TReplyExport {
 public:
  // "版块", "文件夹", "回复", "图片", "文件".
  static std::vector<std::string> HeaderRow();
  // The rows below the header. ABoardID 0: every board of the agent.
  // Pictures and files are named by their full paths.
  static std::vector<std::vector<std::string>> Rows(std::int32_t ABoardID);
  // Writes the file (beside the target first, moved over it when whole).
  static bool Write(const std::string& AFilePath, TExportFormat AFormat, std::int32_t ABoardID, TExportResult& AResult,
                    std::string& AProblem);
};
