/*
 * Opens a password-protected ZIP and lets the signed manifest decide what comes out of it.
 * UnpackPackage first indexes the entries by name, then reads the manifest and signature into
 * memory, verifies the one against the other and only then parses it. Entries the manifest does
 * not account for end the run before the first write. After that each listed file is streamed
 * through ReadEntry to disk while its size and SHA-256 are gathered in the same pass. Failures go
 * through AError and a false result, and the order of these stages must be kept.
 */
#include "core/update/zUpdateZip.h"

#include <zip.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <system_error>

#include "core/update/zPackageSignature.h"
#include "core/util/xFile.h"

namespace fs = std::filesystem;

namespace {

// zip_discard closes the archive without writing changes back, which suits an archive that is
// opened for reading alone.
struct TZipCloser {
  void operator()(zip_t* A) const { zip_discard(A); }
};
struct TZipFileCloser {
  void operator()(zip_file_t* A) const { zip_fclose(A); }
};

bool Fail(std::string& AError, const std::string& AText) {
  AError = AText;
  return false;
}

// Reads one entry in pieces, never more than ACap + 1 bytes: a size the
// archive declares is not trusted. AOnData gets every piece; false when the
// entry cannot be read (wrong password, damaged data, a failed checksum) or
// is longer than ACap.
template <class TOnData>
bool ReadEntry(zip_t* AZip, zip_uint64_t AIndex, const std::string& APassword, std::uint64_t ACap, TOnData&& AOnData,
               std::string& AError, const std::string& AName) {
  // The handle is closed on every return below. It must not outlive AZip, which stays the
  // caller's.
  const std::unique_ptr<zip_file_t, TZipFileCloser> Entry(
      zip_fopen_index_encrypted(AZip, AIndex, 0, APassword.c_str()));
  if (!Entry) return Fail(AError, "cannot open entry " + AName + ": " + zip_strerror(AZip));
  std::vector<char> Buffer(64 * 1024);
  std::uint64_t Total = 0;
  for (;;) {
    // Reading to the end also checks the entry's checksum: a wrong password
    // that passed the one-byte header check fails here.
    const zip_int64_t Read = zip_fread(Entry.get(), Buffer.data(), Buffer.size());
    if (Read < 0) return Fail(AError, "cannot read entry " + AName + ": " + zip_file_strerror(Entry.get()));
    if (Read == 0) return true;
    Total += static_cast<std::uint64_t>(Read);
    // The count is checked before the piece is handed on. With ACap 100, a 100-byte entry passes,
    // while a 101st byte fails the call and its piece never reaches AOnData, though earlier pieces
    // may have.
    if (Total > ACap) return Fail(AError, "entry " + AName + " is larger than listed");
    if (!AOnData(Buffer.data(), static_cast<std::size_t>(Read))) return Fail(AError, "cannot write " + AName);
  }
}

bool ReadSmallEntry(zip_t* AZip, zip_uint64_t AIndex, const std::string& APassword, std::uint64_t ACap,
                    std::string& AData, std::string& AError, const std::string& AName) {
  // Cleared first because the pieces are appended. After a failure AData may hold the beginning of
  // the entry.
  AData.clear();
  return ReadEntry(
      AZip, AIndex, APassword, ACap,
      [&AData](const char* ABytes, std::size_t ASize) {
        AData.append(ABytes, ASize);
        return true;
      },
      AError, AName);
}

// Appends the path piece by piece so that the platform's own separators are used: "bin/x/a.dll"
// becomes ADir, then "bin", "x" and "a.dll".
fs::path Below(const fs::path& ADir, const std::string& APortablePath) {
  fs::path Target = ADir;
  std::size_t Start = 0;
  for (std::size_t Slash = APortablePath.find('/');; Slash = APortablePath.find('/', Start)) {
    // For the last piece Slash is npos, so the length is far too large and substr cuts it at the
    // end of the text.
    Target /= TxFile::PathFromUtf8(APortablePath.substr(Start, Slash - Start));
    if (Slash == std::string::npos) break;
    Start = Slash + 1;
  }
  return Target;
}

bool WriteFile(const fs::path& APath, const std::string& AData) {
  std::ofstream Out(APath, std::ios::binary | std::ios::trunc);
  Out.write(AData.data(), static_cast<std::streamsize>(AData.size()));
  // Closing flushes the buffer, so the stream state is read afterwards; a full disk may show only
  // here. A failed open also ends as false.
  Out.close();
  return static_cast<bool>(Out);
}

}  // namespace

bool TUpdateZip::UnpackPackage(const std::string& AZipFilePath, const std::string& APassword,
                               const std::vector<std::string>& ATrustedKeys, const std::string& ADestDir,
                               TUpdateManifest& AManifest, std::string& AError) {
  AError.clear();
  int OpenError = 0;
  // ZIP_CHECKCONS asks libzip for stricter consistency checks while opening, so a malformed
  // archive can already fail here.
  const std::unique_ptr<zip_t, TZipCloser> Zip(zip_open(AZipFilePath.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &OpenError));
  if (!Zip) return Fail(AError, "cannot open the archive (" + std::to_string(OpenError) + ")");
  const zip_int64_t Count = zip_get_num_entries(Zip.get(), 0);
  if (Count <= 0) return Fail(AError, "the archive is empty");
  if (static_cast<std::uint64_t>(Count) > MaxEntries) return Fail(AError, "the archive has too many entries");

  // Maps each name to its index, so that the manifest's paths can be looked up whatever order the
  // archive has.
  std::map<std::string, zip_uint64_t> Entries;
  for (zip_int64_t I = 0; I < Count; ++I) {
    const char* Name = zip_get_name(Zip.get(), static_cast<zip_uint64_t>(I), 0);
    if (Name == nullptr) return Fail(AError, "unreadable entry");
    // emplace keeps the first entry and reports a repeated name, which is refused because the name
    // would no longer tell which content is meant.
    if (!Entries.emplace(Name, static_cast<zip_uint64_t>(I)).second)
      return Fail(AError, std::string("entry twice: ") + Name);
  }

  const auto ManifestEntry = Entries.find(TUpdateManifest::FileName);
  const auto SignatureEntry = Entries.find(TUpdateManifest::SignatureFileName);
  if (ManifestEntry == Entries.end() || SignatureEntry == Entries.end())
    return Fail(AError, "the package has no signed manifest");
  std::string ManifestText;
  std::string Signature;
  // Both texts stay in memory until they are verified. A signature above 64 bytes fails here; a
  // shorter one goes on to VerifyByAny.
  if (!ReadSmallEntry(Zip.get(), ManifestEntry->second, APassword, TUpdateManifest::MaxTextBytes, ManifestText, AError,
                      TUpdateManifest::FileName) ||
      !ReadSmallEntry(Zip.get(), SignatureEntry->second, APassword, 64, Signature, AError,
                      TUpdateManifest::SignatureFileName))
    return false;
  // Verification covers the exact bytes read and comes before Parse, so no unsigned text is ever
  // interpreted as a manifest.
  if (!TPackageSignature::VerifyByAny(ManifestText, Signature, ATrustedKeys))
    return Fail(AError, "the manifest carries no valid signature of a trusted key");
  if (!TUpdateManifest::Parse(ManifestText, AManifest, AError)) return false;

  // Folder entries are allowed where a listed file lies.
  std::set<std::string> Folders;
  // Collects each parent folder with its closing slash, the way ZIP names folder entries:
  // "a/b/c.dll" adds "a/" and "a/b/".
  for (const TManifestFile& File : AManifest.Files)
    for (std::size_t Slash = File.PackagePath.find('/'); Slash != std::string::npos;
         Slash = File.PackagePath.find('/', Slash + 1))
      Folders.insert(File.PackagePath.substr(0, Slash + 1));
  // This pass finds surplus entries and runs before the destination is touched; missing files are
  // found in the unpacking loop below.
  for (const auto& [Name, Index] : Entries) {
    if (Name == TUpdateManifest::FileName || Name == TUpdateManifest::SignatureFileName) continue;
    if (AManifest.Find(Name) == nullptr && Folders.count(Name) == 0) return Fail(AError, "entry not listed: " + Name);
  }

  const fs::path Dest = TxFile::PathFromUtf8(ADestDir);
  std::error_code Error;
  // The result is not tested here: if the folder could not be made, the writes that follow fail
  // and report it.
  fs::create_directories(Dest, Error);
  if (!WriteFile(Dest / TUpdateManifest::FileName, ManifestText) ||
      !WriteFile(Dest / TUpdateManifest::SignatureFileName, Signature))
    return Fail(AError, "cannot write the manifest");
  for (const TManifestFile& File : AManifest.Files) {
    const auto Entry = Entries.find(File.PackagePath);
    if (Entry == Entries.end()) return Fail(AError, "listed file missing: " + File.PackagePath);
    const fs::path Target = Below(Dest, File.PackagePath);
    fs::create_directories(Target.parent_path(), Error);
    std::ofstream Out(Target, std::ios::binary | std::ios::trunc);
    if (!Out) return Fail(AError, "cannot write " + File.PackagePath);
    // Digest and byte count are built from the same pieces that are written, so a large file is
    // neither held in memory nor read again.
    TSha256 Sha;
    std::uint64_t Written = 0;
    // The listed size is the cap, which catches longer entries; the comparison after the loop
    // catches shorter ones. For a listed size of 1000, 1001 bytes fail in here and 999 fail below.
    if (!ReadEntry(
            Zip.get(), Entry->second, APassword, File.Size,
            [&](const char* ABytes, std::size_t ASize) {
              Sha.Add(ABytes, ASize);
              Written += ASize;
              return static_cast<bool>(Out.write(ABytes, static_cast<std::streamsize>(ASize)));
            },
            AError, File.PackagePath))
      return false;
    // Closed before the checks so that a late write error is seen, and before the permissions are
    // set.
    Out.close();
    if (!Out) return Fail(AError, "cannot write " + File.PackagePath);
    if (Written != File.Size) return Fail(AError, "entry " + File.PackagePath + " is shorter than listed");
    if (Sha.HexDigest() != File.Sha256) return Fail(AError, "entry " + File.PackagePath + " differs from its digest");
#ifndef _WIN32
    const fs::perms Mode = File.Executable ? fs::perms(0755) : fs::perms(0644);
    // With replace the mode becomes exactly 0755 or 0644, whatever the umask gave the new file.
    // The call resets Error on success, so nothing left from create_directories is mistaken for a
    // failure.
    fs::permissions(Target, Mode, fs::perm_options::replace, Error);
    if (Error) return Fail(AError, "cannot set the permissions of " + File.PackagePath);
#endif
  }
  return true;
}
