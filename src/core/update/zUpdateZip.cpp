#include "core/update/zUpdateZip.h"

#include <zip.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <system_error>
#include <vector>

#include "core/update/xFlashUpdateForCommon.h"
#include "core/util/xFile.h"
#include "core/util/xStr.h"

namespace fs = std::filesystem;

namespace {

struct TZipCloser {
  void operator()(zip_t* A) const { zip_discard(A); }
};
struct TZipFileCloser {
  void operator()(zip_file_t* A) const { zip_fclose(A); }
};

std::vector<std::string> Components(const std::string& AName) {
  std::vector<std::string> Parts(1);
  for (const char C : AName) {
    if (C == '/' || C == '\\')
      Parts.emplace_back();
    else
      Parts.back() += C;
  }
  return Parts;
}

bool IsExecutableEntry(zip_t* AZip, zip_uint64_t AIndex) {
  zip_uint8_t System = 0;
  zip_uint32_t Attributes = 0;
  if (zip_file_get_external_attributes(AZip, AIndex, 0, &System, &Attributes) != 0) return false;
  return System == ZIP_OPSYS_UNIX && ((Attributes >> 16) & 0111u) != 0;
}

}  // namespace

bool TUpdateZip::IsSafeEntryName(const std::string& AName) {
  if (AName.empty() || AName.front() == '/' || AName.front() == '\\') return false;
  if (AName.find('\0') != std::string::npos || AName.find(':') != std::string::npos) return false;
  std::vector<std::string> Parts = Components(AName);
  // A folder entry ends with its separator.
  if (Parts.size() > 1 && Parts.back().empty()) Parts.pop_back();
  for (const std::string& Part : Parts)
    if (Part.empty() || Part == "." || Part == "..") return false;
  return true;
}

bool TUpdateZip::UnzipAll(const std::string& AZipFilePath, const std::string& APassword, const std::string& ADestDir,
                          std::string& AError, std::uint64_t AMaxTotalBytes) {
  AError.clear();
  int OpenError = 0;
  const std::unique_ptr<zip_t, TZipCloser> Zip(zip_open(AZipFilePath.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &OpenError));
  if (!Zip) {
    AError = "cannot open the archive (" + std::to_string(OpenError) + ")";
    return false;
  }
  const zip_int64_t Count = zip_get_num_entries(Zip.get(), 0);
  if (Count <= 0) {
    AError = "the archive is empty";
    return false;
  }

  // Every name is checked before anything is written.
  std::vector<std::string> Names;
  std::uint64_t Total = 0;
  for (zip_int64_t I = 0; I < Count; ++I) {
    zip_stat_t Stat;
    zip_stat_init(&Stat);
    if (zip_stat_index(Zip.get(), static_cast<zip_uint64_t>(I), 0, &Stat) != 0 || (Stat.valid & ZIP_STAT_NAME) == 0) {
      AError = "unreadable entry";
      return false;
    }
    const std::string Name = Stat.name;
    if (!IsSafeEntryName(Name)) {
      AError = "entry outside the folder: " + Name;
      return false;
    }
    if ((Stat.valid & ZIP_STAT_SIZE) != 0) Total += Stat.size;
    if (Total > AMaxTotalBytes) {
      AError = "the archive is too large";
      return false;
    }
    Names.push_back(Name);
  }

  const fs::path Dest = TxFile::PathFromUtf8(ADestDir);
  std::error_code Error;
  fs::create_directories(Dest, Error);
  int Files = 0;
  std::vector<char> Buffer(64 * 1024);
  for (zip_int64_t I = 0; I < Count; ++I) {
    const std::string& Name = Names[static_cast<std::size_t>(I)];
    fs::path Target = Dest;
    for (const std::string& Part : Components(Name))
      if (!Part.empty()) Target /= TxFile::PathFromUtf8(Part);
    if (Name.back() == '/' || Name.back() == '\\') {
      fs::create_directories(Target, Error);
      if (Error) {
        AError = "cannot create " + TxFile::PathToUtf8(Target);
        return false;
      }
      continue;
    }
    fs::create_directories(Target.parent_path(), Error);
    const std::unique_ptr<zip_file_t, TZipFileCloser> Entry(
        zip_fopen_index_encrypted(Zip.get(), static_cast<zip_uint64_t>(I), 0, APassword.c_str()));
    if (!Entry) {
      AError = std::string("cannot open entry ") + Name + ": " + zip_strerror(Zip.get());
      return false;
    }
    std::ofstream Out(Target, std::ios::binary | std::ios::trunc);
    if (!Out) {
      AError = "cannot write " + TxFile::PathToUtf8(Target);
      return false;
    }
    for (;;) {
      // Reading to the end also checks the entry's checksum: a wrong
      // password that passed the one-byte header check fails here.
      const zip_int64_t Read = zip_fread(Entry.get(), Buffer.data(), Buffer.size());
      if (Read < 0) {
        AError = std::string("cannot read entry ") + Name + ": " + zip_file_strerror(Entry.get());
        return false;
      }
      if (Read == 0) break;
      Out.write(Buffer.data(), static_cast<std::streamsize>(Read));
    }
    Out.close();
    if (!Out) {
      AError = "cannot write " + TxFile::PathToUtf8(Target);
      return false;
    }
#ifndef _WIN32
    if (IsExecutableEntry(Zip.get(), static_cast<zip_uint64_t>(I)) ||
        TxStr::SameText(Name, TxFlashUpdateForCommon::MainExeName()))
      fs::permissions(Target, fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec,
                      fs::perm_options::add, Error);
#endif
    ++Files;
  }
  if (Files == 0) AError = "no file in the archive";
  return Files > 0;
}
