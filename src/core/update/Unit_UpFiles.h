#pragma once
#include <functional>
#include <string>
#include <vector>

// One file of the replacer's plan.
struct TUpFile {
  std::string MasterFilePath;  // the installed file replaced or created
  std::string UpdateFilePath;  // the new file in "_TempUpdate"
};

// The replacer's file plan, in the order it is worked.
class TUpFileList {
 public:
  std::vector<TUpFile> Items;

  void Add(const std::string& AMasterFilePath, const std::string& AUpdateFilePath) {
    Items.push_back({AMasterFilePath, AUpdateFilePath});
  }
  // Deletes master + "_bak" and master + ".bak" of every entry; returns the
  // first master + "_bak" still there, or "".
  std::string Delete_BakFiles() const;
  // Deletes every entry's update file but the first (the running replacer);
  // failures are ignored.
  bool Delete_UpFiles() const;
};

// The replacer's work: the plan from the package folder, the check, and the
// replacement with its rollback. Messages go through the platform's user
// dialogs.
class TReplaceMaster {
 public:
  // AUpdateExeFilePath: the running replacer inside "_TempUpdate";
  // AMasterExeName: the installed executable's bare file name.
  TReplaceMaster(const std::string& AUpdateExeFilePath, const std::string& AMasterExeName);

  std::string FMasterDir;  // with its trailing separator
  std::string FMasterExeName;
  std::string FUpdateDir;  // with its trailing separator
  TUpFileList FFileList;

  // The replacer first, then every entry of the package folder named with
  // an underscore before and after (the name between them a plain file
  // name), sorted by name.
  void BuildPlan();
  // Every update file exists; otherwise tells the agent which is missing.
  bool DoUpdate_01_CheckFiles();
  // Backs up, copies, rolls back on any failure, cleans up. True when every
  // file was replaced.
  bool DoUpdate_04_ReplaceFiles();
  std::string MasterExeFilePath() const { return FMasterDir + FMasterExeName; }

  // The whole run after the wait: check, replace, the success message and
  // the start of the new installed program. OnHint shows a step's text.
  std::function<void(const std::string& AHint)> OnHint;
  bool Run();
};
