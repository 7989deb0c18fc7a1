#pragma once
#include <string>

// The program's place on this machine: its folders, the computer's name and
// its entry in the per-user autostart list. Paths are fixed at creation.
class TApp {
 public:
  // AExeFilePath: full UTF-8 path of the running executable. ADataFolder:
  // where the database and pictures live; empty for the executable's folder.
  explicit TApp(const std::string& AExeFilePath, const std::string& ADataFolder = "");

  std::string PCName;
  std::string ExeFilePath;
  std::string ExePath;   // with its trailing separator
  std::string DataPath;  // with its trailing separator
  std::string fdbFilePath;
  std::string imagesFolderPath;  // with its trailing separator

  static constexpr const char* AutoRunValueName = "VantormQuillet";
  static constexpr const char* DeveloperPCName = "QUILLET-DEV";

  // The autostart entry names this executable (quotes and letter case aside).
  bool IsAutoRun() const;
  // Changes the entry only when the wanted state differs; errors are swallowed.
  void SetAutoRun(bool AValue) const;
  bool IsDeveloperPC() const;
};
