/*
 * Replaces the installed program files with those of an unpacked update, and puts the old ones
 * back when that fails. BuildPlan has to run before Run: it reads the manifest into a list of
 * target and source paths and keeps any problem for the check to report. Run then checks the
 * sources, moves the old files to "_bak" names, copies the new ones and starts the program. The
 * lists FBackedUp, FWritten and FCreatedFolders record what was done, and RollBack undoes exactly
 * that.
 */
#include "core/update/Unit_UpFiles.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "core/platform/zPlatform.h"
#include "core/platform/zSystemServices.h"
#include "core/platform/zUserDialogs.h"
#include "core/update/Unit_UpdateRules.h"
#include "core/update/xFlashUpdateForCommon.h"
#include "core/update/zUpdateManifest.h"
#include "core/util/xFile.h"

namespace fs = std::filesystem;

namespace {

fs::path P(const std::string& A) { return TxFile::PathFromUtf8(A); }

bool Exists(const std::string& APath) {
  std::error_code Error;
  // Looks at a link itself and not its target, so a broken link still counts as existing. A failed
  // query counts as not existing.
  return fs::exists(fs::symlink_status(P(APath), Error));
}

void RemoveAll(const std::string& APath) {
  // Failures are dropped here; a caller that needs the path gone has to look again, as
  // Delete_BakFiles does.
  std::error_code Ignored;
  fs::remove_all(P(APath), Ignored);
}

std::string FileName(const std::string& APath) { return TxFile::PathToUtf8(P(APath).filename()); }

// The ending separator lets callers append a file name as plain text.
std::string WithSeparator(const fs::path& APath) {
  std::string Text = TxFile::PathToUtf8(APath);
  if (Text.empty() || Text.back() != static_cast<char>(fs::path::preferred_separator))
    Text += static_cast<char>(fs::path::preferred_separator);
  return Text;
}

std::string ReadText(const std::string& APath) {
  std::ifstream In(P(APath), std::ios::binary);
  if (!In) return {};
  std::string Text;
  std::vector<char> Buffer(64 * 1024);
  // The last block is usually short: read then fails, yet gcount still tells of bytes to keep.
  while (In.read(Buffer.data(), static_cast<std::streamsize>(Buffer.size())) || In.gcount() > 0) {
    Text.append(Buffer.data(), static_cast<std::size_t>(In.gcount()));
    // Checked after the append, so the text may pass MaxTextBytes by up to one block, but a huge
    // file is not read whole.
    if (Text.size() > TUpdateManifest::MaxTextBytes) break;
  }
  return Text;
}

fs::path Below(const std::string& ADir, const std::string& APortablePath) {
  fs::path Path = P(ADir);
  std::size_t Start = 0;
  for (std::size_t Slash = APortablePath.find('/');; Slash = APortablePath.find('/', Start)) {
    // Adds one part per round, so the platform's separator is used: "a/b.txt" adds "a", then
    // "b.txt". In the last round Slash is npos and substr takes the rest.
    Path /= P(APortablePath.substr(Start, Slash - Start));
    if (Slash == std::string::npos) break;
    Start = Slash + 1;
  }
  return Path;
}

void Tell(const char* AFormat, const std::string& AValue, const std::string& ACaption) {
  TPlatform::Dialogs().MessageBox(0, TUpdateRules::Format(AFormat, AValue), ACaption, MsgBoxFlag::IconStop);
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
  // Only "_bak" is looked for again, as that is the name the replacing step renames to. The first
  // one still there is returned, an empty string when none is.
  for (const TUpFile& File : Items)
    if (Exists(File.MasterFilePath + "_bak")) return File.MasterFilePath + "_bak";
  return {};
}

bool TUpFileList::Delete_UpFiles() const {
  // Starts at 1: entry 0 is the program itself, which BuildPlan adds first, and its source file is
  // left in the update folder.
  for (std::size_t I = 1; I < Items.size(); ++I) RemoveAll(Items[I].UpdateFilePath);
  return true;
}

TReplaceMaster::TReplaceMaster(const std::string& AUpdateExeFilePath, const std::string& AMasterExeName)
    : FMasterExeName(AMasterExeName) {
  // The program's folder is the parent of the update folder: "/app/up/x" gives "/app/up/" and
  // "/app/".
  const fs::path UpdateDir = P(AUpdateExeFilePath).parent_path();
  FUpdateDir = WithSeparator(UpdateDir);
  FMasterDir = WithSeparator(UpdateDir.parent_path());
}

void TReplaceMaster::BuildPlan() {
  // Results of an earlier call are cleared first, so the plan can be built again.
  FFileList.Items.clear();
  FPlanProblem.clear();
  FManifestMissing = false;
  const std::string ManifestPath = FUpdateDir + TUpdateManifest::FileName;
  if (!Exists(ManifestPath)) {
    FManifestMissing = true;
    return;
  }
  TUpdateManifest Manifest;
  std::string Error;
  if (!TUpdateManifest::Parse(ReadText(ManifestPath), Manifest, Error)) {
    FPlanProblem = TUpdateManifest::FileName;
    return;
  }
  // Must stay the first entry, since Delete_UpFiles skips index 0. Program() is used only after
  // Parse has succeeded.
  FFileList.Add(MasterExeFilePath(), FUpdateDir + TxFlashUpdateForCommon::MainExeName(), Manifest.Program()->Size);
  const std::string ProgramKey = TUpdateManifest::NameKey(FMasterExeName);
  for (const TManifestFile& File : Manifest.Files) {
    // Entries without an install path are not installed, and the program's own entry is already in
    // the list.
    if (File.InstallPath.empty() || File.InstallPath == TUpdateManifest::ProgramTarget) continue;
    // The program is installed once, from the replacer.
    if (TUpdateManifest::NameKey(File.InstallPath) == ProgramKey) {
      // The half-built list is dropped, so that no part of a refused manifest can be installed.
      FFileList.Items.clear();
      FPlanProblem = File.PackagePath;
      return;
    }
    FFileList.Add(TxFile::PathToUtf8(Below(FMasterDir, File.InstallPath)),
                  TxFile::PathToUtf8(Below(FUpdateDir, File.PackagePath)), File.Size);
  }
}

// Runs before any installed file is touched, so a failure here needs no rollback.
bool TReplaceMaster::DoUpdate_01_CheckFiles() {
  if (FManifestMissing) {
    Tell(UpdateText::ReplaceMissingFile, TUpdateManifest::FileName, "");
    return false;
  }
  if (!FPlanProblem.empty()) {
    Tell(UpdateText::ReplaceDamaged, FPlanProblem, UpdateText::FailedCaption);
    return false;
  }
  for (const TUpFile& File : FFileList.Items) {
    if (!Exists(File.UpdateFilePath)) {
      Tell(UpdateText::ReplaceMissingFile, FileName(File.UpdateFilePath), "");
      return false;
    }
    std::error_code Error;
    const fs::path Path = P(File.UpdateFilePath);
    // A link is refused even if it leads to a regular file. Error is tested last because file_size
    // may set it.
    if (!fs::is_regular_file(fs::symlink_status(Path, Error)) || fs::file_size(Path, Error) != File.Size || Error) {
      Tell(UpdateText::ReplaceDamaged, FileName(File.UpdateFilePath), UpdateText::FailedCaption);
      return false;
    }
  }
  return true;
}

// Works in two passes: all old files are moved away before the first new one is copied, so a file
// in use is noticed while nothing has been written yet.
bool TReplaceMaster::DoUpdate_04_ReplaceFiles() {
  // Backups of an earlier run would occupy the names needed below.
  const std::string LeftOver = FFileList.Delete_BakFiles();
  if (!LeftOver.empty()) {
    InUse(LeftOver);
    return false;
  }

  FBackedUp.clear();
  FWritten.clear();
  FCreatedFolders.clear();
  bool Done = true;
  for (const TUpFile& File : FFileList.Items) {
    std::error_code Error;
    const fs::file_status Status = fs::symlink_status(P(File.MasterFilePath), Error);
    // A file that is new in this update has nothing to back up.
    if (!fs::exists(Status)) continue;
    // Files are replaced one by one; a folder in the way is not ours to
    // remove.
    if (fs::is_directory(Status)) {
      InUse(File.MasterFilePath);
      Done = false;
      break;
    }
    fs::rename(P(File.MasterFilePath), P(File.MasterFilePath + "_bak"), Error);
    if (Error) {
      InUse(File.MasterFilePath);
      Done = false;
      break;
    }
    // Recorded after the rename succeeded, so RollBack looks only for backups that were made.
    FBackedUp.push_back(File.MasterFilePath);
  }
  if (Done) {
    for (const TUpFile& File : FFileList.Items) {
      std::error_code Error;
      // The folders a new file needs, outermost first, so that a rollback
      // can take them away again.
      std::vector<fs::path> Missing;
      // Climbs from the file's folder to the first one that exists; inserting at the front puts
      // the outermost first.
      for (fs::path Folder = P(File.MasterFilePath).parent_path(); !Folder.empty() && !fs::exists(Folder, Error);
           Folder = Folder.parent_path())
        Missing.insert(Missing.begin(), Folder);
      for (const fs::path& Folder : Missing) {
        // A folder that cannot be created is not reported here; the copy below then fails and is.
        if (!fs::create_directory(Folder, Error) || Error) break;
        FCreatedFolders.push_back(TxFile::PathToUtf8(Folder));
      }
      // Recorded before the copy: a copy that fails half way leaves a part.
      FWritten.push_back(File.MasterFilePath);
      // The source is examined again right before the copy, because copy_file would follow a link.
      const fs::file_status Source = fs::symlink_status(P(File.UpdateFilePath), Error);
      if (Error || !fs::is_regular_file(Source) ||
          !fs::copy_file(P(File.UpdateFilePath), P(File.MasterFilePath), fs::copy_options::overwrite_existing, Error) ||
          Error) {
        InUse(File.MasterFilePath);
        Done = false;
        break;
      }
    }
  }
  // The argument is evaluated first, so RollBack is finished before CleanUp deletes anything;
  // backups are kept when it returns false.
  if (!Done) CleanUp(!RollBack());
  return Done;
}

bool TReplaceMaster::RollBack() {
  // New files go first, which frees the old names for the renames and empties the created folders.
  for (const std::string& Master : FWritten) RemoveAll(Master);
  // Innermost folders first, since remove takes only empty ones; a folder that holds something
  // else stays.
  for (auto It = FCreatedFolders.rbegin(); It != FCreatedFolders.rend(); ++It) {
    std::error_code Ignored;
    fs::remove(P(*It), Ignored);
  }
  bool RolledBack = true;
  for (const std::string& Master : FBackedUp) {
    std::error_code Error;
    fs::rename(P(Master + "_bak"), P(Master), Error);
    // One failure does not end the loop, so as many old files as possible return.
    if (Error) RolledBack = false;
  }
  // With the lists empty, a second call changes nothing.
  FWritten.clear();
  FCreatedFolders.clear();
  FBackedUp.clear();
  return RolledBack;
}

void TReplaceMaster::CleanUp(bool AKeepBackups) {
  // A backup that could not go back is the only copy of the old file left.
  if (!AKeepBackups) FFileList.Delete_BakFiles();
  // The update's files go in either case, after success as well as after a rollback.
  FFileList.Delete_UpFiles();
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
  // The backups are still in place at this point, which is what makes going back possible if the
  // start fails.
  if (!TPlatform::System().StartProgram(MasterExeFilePath(), {})) {
    // The old version comes back rather than a program that does not run.
    CleanUp(!RollBack());
    TPlatform::Dialogs().MessageBox(0, UpdateText::ReplaceStartFailed, UpdateText::FailedCaption, MsgBoxFlag::IconStop);
    return false;
  }
  // Only a started program makes the old files dispensable.
  CleanUp(false);
  return true;
}
