#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// One file of the replacer's plan.
struct TUpFile {
  std::string MasterFilePath;  // the installed file replaced or created
  std::string UpdateFilePath;  // the new file in "_TempUpdate"
  std::uint64_t Size = 0;      // as the manifest lists it
};

// The replacer's file plan, in the order it is worked.
class TUpFileList {
 public:
  std::vector<TUpFile> Items;

  void Add(const std::string& AMasterFilePath, const std::string& AUpdateFilePath, std::uint64_t ASize = 0) {
    Items.push_back({AMasterFilePath, AUpdateFilePath, ASize});
  }
  // Deletes master + "_bak" and master + ".bak" of every entry; returns the
  // first master + "_bak" still there, or "".
  std::string Delete_BakFiles() const;
  // Deletes every entry's update file but the first (the running replacer);
  // failures are ignored.
  bool Delete_UpFiles() const;
};

// The replacer's work: the plan from the package's manifest, the check, and
// the replacement with its rollback. Messages go through the platform's
// user dialogs.
class TReplaceMaster {
 public:
  // AUpdateExeFilePath: the running replacer inside "_TempUpdate";
  // AMasterExeName: the installed executable's bare file name.
  TReplaceMaster(const std::string& AUpdateExeFilePath, const std::string& AMasterExeName);

  std::string FMasterDir;  // with its trailing separator
  std::string FMasterExeName;
  std::string FUpdateDir;  // with its trailing separator
  TUpFileList FFileList;

  // The plan from "_TempUpdate/manifest" (checked by the program that
  // unpacked it): the replacer over the installed program first, then every
  // file the manifest installs, file by file, in its order. Nothing else in
  // the folder is installed, and nothing lands on the agent's data or on
  // the program under another name: such a manifest gives no plan.
  void BuildPlan();
  // The plan exists and every update file is there with its listed size;
  // otherwise tells the agent what is missing or damaged.
  bool DoUpdate_01_CheckFiles();
  // Backs up, copies, rolls back on any failure. True when every file was
  // replaced; the backups then stay until the new program has started.
  bool DoUpdate_04_ReplaceFiles();
  std::string MasterExeFilePath() const { return FMasterDir + FMasterExeName; }

  // The whole run after the wait: check, replace, the success message and
  // the start of the new installed program; a program that cannot start is
  // rolled back and told. OnHint shows a step's text.
  std::function<void(const std::string& AHint)> OnHint;
  bool Run();

 private:
  // Takes back what was written and puts the backups back; false when a
  // backup could not go back.
  bool RollBack();
  void CleanUp(bool AKeepBackups);

  // Why no plan was made ("" when there is one), for the message.
  std::string FPlanProblem;
  bool FManifestMissing = false;
  std::vector<std::string> FBackedUp;
  std::vector<std::string> FWritten;
  std::vector<std::string> FCreatedFolders;
};
