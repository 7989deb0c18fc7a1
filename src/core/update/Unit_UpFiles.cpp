#include "core/update/Unit_UpFiles.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "core/platform/zPlatform.h"
#include "core/platform/zSystemServices.h"
#include "core/platform/zUserDialogs.h"
#include "core/update/Unit_UpdateRules.h"
#include "core/update/xFlashUpdateForCommon.h"
#include "core/update/xFlashUpdateForMain.h"
#include "core/util/xFile.h"

namespace fs = std::filesystem;

namespace {

fs::path P(const std::string& A) { return TxFile::PathFromUtf8(A); }

bool Exists(const std::string& APath) {
  std::error_code Error;
  return fs::exists(fs::symlink_status(P(APath), Error));
}

void RemoveAll(const std::string& APath) {
  std::error_code Ignored;
  fs::remove_all(P(APath), Ignored);
}

std::string FileName(const std::string& APath) { return TxFile::PathToUtf8(P(APath).filename()); }

std::string WithSeparator(const fs::path& APath) {
  std::string Text = TxFile::PathToUtf8(APath);
  if (Text.empty() || Text.back() != static_cast<char>(fs::path::preferred_separator))
    Text += static_cast<char>(fs::path::preferred_separator);
  return Text;
}

// A package folder is copied with everything in it; anything but a plain
// file or folder (a pipe, a device) is refused.
bool CopyEntry(const std::string& AFrom, const std::string& ATo) {
  std::error_code Error;
  const fs::path To = P(ATo);
  if (To.has_parent_path()) fs::create_directories(To.parent_path(), Error);
  const fs::file_status Status = fs::symlink_status(P(AFrom), Error);
  if (Error) return false;
  if (fs::is_directory(Status)) {
    fs::copy(P(AFrom), To, fs::copy_options::recursive | fs::copy_options::overwrite_existing, Error);
    return !Error;
  }
  if (!fs::is_regular_file(Status)) return false;
  return fs::copy_file(P(AFrom), To, fs::copy_options::overwrite_existing, Error) && !Error;
}

void InUse(const std::string& APath) {
  TPlatform::Dialogs().MessageBox(0, TUpdateRules::Format(UpdateText::ReplaceFileInUse, FileName(APath)),
                                  UpdateText::FailedCaption, MsgBoxFlag::IconStop);
}

}  // namespace

std::string TUpFileList::Delete_BakFiles() const {
  for (const TUpFile& File : Items) {
    RemoveAll(File.MasterFilePath + "_bak");
    RemoveAll(File.MasterFilePath + ".bak");
  }
  for (const TUpFile& File : Items)
    if (Exists(File.MasterFilePath + "_bak")) return File.MasterFilePath + "_bak";
  return {};
}

bool TUpFileList::Delete_UpFiles() const {
  for (std::size_t I = 1; I < Items.size(); ++I) RemoveAll(Items[I].UpdateFilePath);
  return true;
}

TReplaceMaster::TReplaceMaster(const std::string& AUpdateExeFilePath, const std::string& AMasterExeName)
    : FMasterExeName(AMasterExeName) {
  const fs::path UpdateDir = P(AUpdateExeFilePath).parent_path();
  FUpdateDir = WithSeparator(UpdateDir);
  FMasterDir = WithSeparator(UpdateDir.parent_path());
}

void TReplaceMaster::BuildPlan() {
  FFileList.Items.clear();
  FFileList.Add(MasterExeFilePath(), FUpdateDir + TxFlashUpdateForCommon::MainExeName());
  std::vector<std::string> Names;
  std::error_code Error;
  for (fs::directory_iterator It(P(FUpdateDir), Error), End; !Error && It != End; It.increment(Error)) {
    const std::string Name = TxFile::PathToUtf8(It->path().filename());
    // "_.._" would name the folder above: only plain names are installed.
    if (Name.size() > 2 && Name.front() == '_' && Name.back() == '_' &&
        TxFlashUpdateForMain::IsBareFileName(Name.substr(1, Name.size() - 2)))
      Names.push_back(Name);
  }
  // The listing's order differs between file systems; the plan does not.
  std::sort(Names.begin(), Names.end());
  for (const std::string& Name : Names) FFileList.Add(FMasterDir + Name.substr(1, Name.size() - 2), FUpdateDir + Name);
}

bool TReplaceMaster::DoUpdate_01_CheckFiles() {
  for (const TUpFile& File : FFileList.Items) {
    if (!Exists(File.UpdateFilePath)) {
      TPlatform::Dialogs().MessageBox(
          0, TUpdateRules::Format(UpdateText::ReplaceMissingFile, FileName(File.UpdateFilePath)), "",
          MsgBoxFlag::IconStop);
      return false;
    }
  }
  return true;
}

bool TReplaceMaster::DoUpdate_04_ReplaceFiles() {
  const std::string LeftOver = FFileList.Delete_BakFiles();
  if (!LeftOver.empty()) {
    InUse(LeftOver);
    return false;
  }

  std::vector<std::string> BackedUp;
  std::vector<std::string> Written;
  bool Done = true;
  for (const TUpFile& File : FFileList.Items) {
    if (!Exists(File.MasterFilePath)) continue;
    std::error_code Error;
    fs::rename(P(File.MasterFilePath), P(File.MasterFilePath + "_bak"), Error);
    if (Error) {
      InUse(File.MasterFilePath);
      Done = false;
      break;
    }
    BackedUp.push_back(File.MasterFilePath);
  }
  if (Done) {
    for (const TUpFile& File : FFileList.Items) {
      // Recorded before the copy: a copy that fails half way leaves a part.
      Written.push_back(File.MasterFilePath);
      if (!CopyEntry(File.UpdateFilePath, File.MasterFilePath)) {
        InUse(File.MasterFilePath);
        Done = false;
        break;
      }
    }
  }
  bool RolledBack = true;
  if (!Done) {
    for (const std::string& Master : Written) RemoveAll(Master);
    for (const std::string& Master : BackedUp) {
      std::error_code Error;
      fs::rename(P(Master + "_bak"), P(Master), Error);
      if (Error) RolledBack = false;
    }
  }
  // A backup that could not go back is the only copy of the old file left.
  if (RolledBack) FFileList.Delete_BakFiles();
  FFileList.Delete_UpFiles();
  return Done;
}

bool TReplaceMaster::Run() {
  const auto Hint = [this](const char* AText) {
    if (OnHint) OnHint(AText);
  };
  Hint(UpdateText::ReplaceChecking);
  if (!DoUpdate_01_CheckFiles()) return false;
  Hint(UpdateText::ReplaceReplacing);
  if (!DoUpdate_04_ReplaceFiles()) return false;
  Hint(UpdateText::ReplaceDoneHint);
  TPlatform::Dialogs().MessageBox(0, UpdateText::ReplaceDoneBox, "", MsgBoxFlag::IconInformation);
  TPlatform::System().StartProgram(MasterExeFilePath(), {});
  return true;
}
