/*
 * Builds ZIP archives and signed release packages for tests. SignedReleaseBytes writes the files
 * into a temporary folder, lets the signing tool work on that folder through RunProgram, then
 * reads back the regular files found there and passes them on as entries. MakeZipBytes has
 * MakeZipFile write the archive to a temporary path, reads it and removes it again.
 */
#include "support/UpdatePackage.h"

#include <spawn.h>
#include <sys/wait.h>
#include <zip.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

#include "support/TempDir.h"

bool MakeZipFile(const std::string& AZipPath, const std::vector<TZipEntry>& AEntries, const std::string& APassword) {
  int Error = 0;
  zip_t* Zip = zip_open(AZipPath.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &Error);
  if (Zip == nullptr) return false;
  for (const TZipEntry& Entry : AEntries) {
    // The last argument 0 leaves the buffer with the caller. libzip reads it as late as zip_close,
    // so AEntries must stay alive and unchanged until then.
    zip_source_t* Source = zip_source_buffer(Zip, Entry.Content.data(), Entry.Content.size(), 0);
    const zip_int64_t Index = zip_file_add(Zip, Entry.Name.c_str(), Source, ZIP_FL_ENC_UTF_8);
    if (Index < 0) {
      // A failed zip_file_add has not taken the source over, so it is freed here; after a success
      // the archive owns it.
      zip_source_free(Source);
      zip_discard(Zip);
      return false;
    }
    const auto At = static_cast<zip_uint64_t>(Index);
    if (!APassword.empty()) zip_file_set_encryption(Zip, At, ZIP_EM_TRAD_PKWARE, APassword.c_str());
    const zip_uint32_t Mode = Entry.Executable ? 0100755u : 0100644u;
    // The Unix mode sits in the upper 16 bits of the attributes: 0100755 is a regular file with
    // rwxr-xr-x.
    zip_file_set_external_attributes(Zip, At, 0, ZIP_OPSYS_UNIX, Mode << 16);
  }
  return zip_close(Zip) == 0;
}

std::string MakeZipBytes(const std::vector<TZipEntry>& AEntries, const std::string& APassword) {
  std::random_device Random;
  const auto Path = std::filesystem::temp_directory_path() / ("quillet-zip-" + std::to_string(Random()) + ".zip");
  std::string Bytes;
  if (MakeZipFile(Path.string(), AEntries, APassword)) Bytes = ReadFileBytes(Path.string());
  std::error_code Ignored;
  std::filesystem::remove(Path, Ignored);
  return Bytes;
}

std::string ReadFileBytes(const std::string& APath) {
  std::ifstream In(APath, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(In)), std::istreambuf_iterator<char>());
}

int RunProgram(const std::vector<std::string>& AArguments) {
  std::vector<char*> Argv;
  for (const std::string& Argument : AArguments) Argv.push_back(const_cast<char*>(Argument.c_str()));
  // posix_spawn finds the end of the arguments by this null pointer. The others point into
  // AArguments, which outlives the call.
  Argv.push_back(nullptr);
  pid_t Child = 0;
  if (posix_spawn(&Child, Argv[0], nullptr, nullptr, Argv.data(), environ) != 0) return -1;
  int Status = 0;
  if (waitpid(Child, &Status, 0) != Child) return -1;
  // A child ended by a signal has no exit code and gives -1, like a failed start.
  return WIFEXITED(Status) ? WEXITSTATUS(Status) : -1;
}

std::string SignedReleaseBytes(const std::string& ASignTool, const std::vector<TZipEntry>& AFiles,
                               const std::string& AKeyFile, const std::string& AVersion, const std::string& APassword) {
  namespace fs = std::filesystem;
  TTempDir Stage;
  for (const TZipEntry& File : AFiles) {
    const fs::path Path = Stage.Path() / File.Name;
    fs::create_directories(Path.parent_path());
    std::ofstream(Path, std::ios::binary | std::ios::trunc) << File.Content;
    fs::permissions(Path, File.Executable ? fs::perms(0755) : fs::perms(0644), fs::perm_options::replace);
  }
  if (RunProgram({ASignTool, "sign", AKeyFile, Stage.Path().string(), AVersion}) != 0) return {};
  std::vector<TZipEntry> Entries;
  // Walking the folder again also picks up what the tool added or changed, in whatever order the
  // file system lists it.
  for (const auto& Entry : fs::recursive_directory_iterator(Stage.Path())) {
    if (!Entry.is_regular_file()) continue;
    const bool Executable = (Entry.status().permissions() & fs::perms::owner_exec) != fs::perms::none;
    Entries.push_back(
        {fs::relative(Entry.path(), Stage.Path()).generic_string(), ReadFileBytes(Entry.path().string()), Executable});
  }
  return MakeZipBytes(Entries, APassword);
}
