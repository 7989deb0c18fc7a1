/*
 * Writes a release's manifest as text and reads it back under strict checks. Parse splits the text
 * into lines and tab-separated fields, takes header, product and version from the first three
 * lines and tests each file line before adding it. Names are compared through NameKey, so two
 * spellings that Windows takes for one file count as the same. InstallPathFor works on the maker's
 * side of the format, deriving an install path from a package name.
 */
#include "core/update/zUpdateManifest.h"

#include <algorithm>
#include <charconv>
#include <set>

#include "core/update/xFlashUpdateForCommon.h"
#include "core/util/xStr.h"
#include "core/util/xVersion.h"

namespace {

constexpr const char* Header = "quillet-update-manifest\t1";

// Keeps empty fields and returns at least one part: "a", tab, tab, "b" gives three parts and empty
// text gives one empty part. Callers rely on this for front() and back().
std::vector<std::string> Split(const std::string& AText, char ASeparator) {
  std::vector<std::string> Parts(1);
  for (const char C : AText) {
    if (C == ASeparator)
      Parts.emplace_back();
    else
      Parts.back() += C;
  }
  return Parts;
}

// Windows reserves these names with an extension too, so only the text before the first dot
// counts: "COM1.txt" is tested as "com1".
bool IsDeviceName(const std::string& APart) {
  const std::string Base = TxStr::LowerCaseAscii(APart.substr(0, APart.find('.')));
  if (Base == "con" || Base == "prn" || Base == "aux" || Base == "nul" || Base == "conin$" || Base == "conout$")
    return true;
  return Base.size() == 4 && (Base.rfind("com", 0) == 0 || Base.rfind("lpt", 0) == 0) && Base[3] >= '0' &&
         Base[3] <= '9';
}

// The limit of 255 counts bytes, not characters. Bytes of 0x80 and above pass, so UTF-8 names are
// allowed.
bool IsPortablePart(const std::string& APart) {
  if (APart.empty() || APart == "." || APart == ".." || APart.size() > 255) return false;
  for (const char C : APart) {
    const auto Byte = static_cast<unsigned char>(C);
    if (Byte < 0x20 || Byte == 0x7f) return false;
    if (std::string_view("<>:\"\\|?*").find(C) != std::string_view::npos) return false;
  }
  if (APart.back() == '.' || APart.back() == ' ') return false;
  return !IsDeviceName(APart);
}

bool IsHexDigest(const std::string& AText) {
  return AText.size() == 64 && std::all_of(AText.begin(), AText.end(),
                                           [](char C) { return (C >= '0' && C <= '9') || (C >= 'a' && C <= 'f'); });
}

bool ParseSize(const std::string& AText, std::uint64_t& ASize) {
  // Nineteen digits are at most 9999999999999999999, which still fits in 64 bits (about 1.8e19).
  // Signs and blanks are refused.
  if (AText.empty() || AText.size() > 19 ||
      !std::all_of(AText.begin(), AText.end(), [](char C) { return C >= '0' && C <= '9'; }))
    return false;
  return std::from_chars(AText.data(), AText.data() + AText.size(), ASize).ec == std::errc();
}

bool IsVersionText(const std::string& AText) {
  return !AText.empty() && AText.size() <= 32 &&
         std::all_of(AText.begin(), AText.end(), [](char C) { return (C >= '0' && C <= '9') || C == '.'; }) &&
         VersionStrToFloat(AText) > 0;
}

bool Fail(std::string& AError, const std::string& AText) {
  AError = AText;
  return false;
}

}  // namespace

// The field order must match the one Parse reads. Nothing is escaped, so a tab or line break
// inside a name would break the line apart.
std::string TUpdateManifest::Text() const {
  std::string Text = std::string(Header) + "\nproduct\t" + ProductName + "\nversion\t" + Version + "\n";
  for (const TManifestFile& File : Files)
    Text += "file\t" + File.PackagePath + "\t" + File.InstallPath + "\t" + std::to_string(File.Size) + "\t" +
            File.Sha256 + "\t" + (File.Executable ? "x" : "-") + "\n";
  return Text;
}

// AManifest is cleared first and filled while the checks run, so after false it may hold part of a
// release and must not be used.
bool TUpdateManifest::Parse(const std::string& AText, TUpdateManifest& AManifest, std::string& AError) {
  AManifest = TUpdateManifest();
  if (AText.size() > MaxTextBytes) return Fail(AError, "the manifest is too large");
  if (AText.empty() || AText.back() != '\n') return Fail(AError, "the manifest does not end with a line break");
  // The final line break is cut off first, or Split would add an empty last line, which would fail
  // as a file line.
  std::vector<std::string> Lines = Split(AText.substr(0, AText.size() - 1), '\n');
  if (Lines.size() < 3 || Lines[0] != Header) return Fail(AError, "not a manifest of this format");
  const std::vector<std::string> ProductLine = Split(Lines[1], '\t');
  const std::vector<std::string> VersionLine = Split(Lines[2], '\t');
  if (ProductLine.size() != 2 || ProductLine[0] != "product" || ProductLine[1] != Product)
    return Fail(AError, "the manifest is for another product");
  if (VersionLine.size() != 2 || VersionLine[0] != "version" || !IsVersionText(VersionLine[1]))
    return Fail(AError, "the manifest names no valid version");
  AManifest.ProductName = ProductLine[1];
  AManifest.Version = VersionLine[1];
  // The subtraction cannot wrap, as fewer than three lines were refused above.
  if (Lines.size() - 3 > MaxFiles) return Fail(AError, "the manifest lists too many files");

  std::set<std::string> PackageKeys;
  // Holds names as NameKey gives them. After the loop each folder prefix of a key is looked up
  // here: with "a" and "a/b" installed, the prefix "a" of the second is found and the manifest is
  // refused.
  std::set<std::string> InstallKeys;
  std::uint64_t Total = 0;
  int Programs = 0;
  for (std::size_t I = 3; I < Lines.size(); ++I) {
    const std::vector<std::string> Fields = Split(Lines[I], '\t');
    const std::string Where = "manifest line " + std::to_string(I + 1);
    TManifestFile File;
    if (Fields.size() != 6 || Fields[0] != "file") return Fail(AError, Where + ": not a file line");
    File.PackagePath = Fields[1];
    File.InstallPath = Fields[2];
    File.Sha256 = Fields[4];
    if (!IsPortablePath(File.PackagePath) || File.PackagePath == FileName || File.PackagePath == SignatureFileName)
      return Fail(AError, Where + ": unusable package name");
    if (!ParseSize(Fields[3], File.Size) || !IsHexDigest(File.Sha256) || (Fields[5] != "x" && Fields[5] != "-"))
      return Fail(AError, Where + ": unreadable size, digest or mark");
    File.Executable = Fields[5] == "x";
    if (!PackageKeys.insert(NameKey(File.PackagePath)).second) return Fail(AError, Where + ": listed twice");
    // Tested before the path rules, since "<program>" is itself no portable path. For that reason
    // no ordinary install path can be mistaken for it.
    if (File.InstallPath == ProgramTarget) {
      if (File.PackagePath != TxFlashUpdateForCommon::MainExeName() || !File.Executable)
        return Fail(AError, Where + ": the program is not this system's replacer");
      ++Programs;
    } else if (!File.InstallPath.empty()) {
      if (!IsPortablePath(File.InstallPath)) return Fail(AError, Where + ": unusable install path");
      if (IsAgentData(File.InstallPath)) return Fail(AError, Where + ": installs over the agent's data");
      if (!InstallKeys.insert(NameKey(File.InstallPath)).second) return Fail(AError, Where + ": installed twice");
    }
    Total += File.Size;
    // The sum cannot wrap before this test: Total was at most 2^30 so far and a size has at most
    // 19 digits.
    if (File.Size > MaxTotalBytes || Total > MaxTotalBytes) return Fail(AError, "the release is too large");
    AManifest.Files.push_back(std::move(File));
  }
  // A file installed as "a" and another as "a/b" cannot both exist.
  for (const std::string& Key : InstallKeys)
    for (std::size_t Slash = Key.find('/'); Slash != std::string::npos; Slash = Key.find('/', Slash + 1))
      if (InstallKeys.count(Key.substr(0, Slash)) != 0) return Fail(AError, "a file is installed as a folder");
  // Refuses two program entries as well as none.
  if (Programs != 1) return Fail(AError, "the manifest lists no program");
  return true;
}

// Compares the exact spelling, unlike the duplicate check in Parse. The pointer leads into Files
// and is invalid once that list changes.
const TManifestFile* TUpdateManifest::Find(const std::string& APackagePath) const {
  for (const TManifestFile& File : Files)
    if (File.PackagePath == APackagePath) return &File;
  return nullptr;
}

// Not null after a successful Parse, which demands exactly one such entry.
const TManifestFile* TUpdateManifest::Program() const {
  for (const TManifestFile& File : Files)
    if (File.InstallPath == ProgramTarget) return &File;
  return nullptr;
}

std::string TUpdateManifest::InstallPathFor(const std::string& APackagePath) {
  if (APackagePath == TxFlashUpdateForCommon::MainExeName()) return ProgramTarget;
  const std::size_t Slash = APackagePath.find('/');
  const std::string Top = APackagePath.substr(0, Slash);
  // "_docs_/a.txt" installs as "docs/a.txt" and "_LICENSE_" as "LICENSE". "readme.txt" and "__"
  // give an empty path, so they are not installed.
  if (Top.size() <= 2 || Top.front() != '_' || Top.back() != '_') return {};
  const std::string Rest = Slash == std::string::npos ? std::string() : APackagePath.substr(Slash);
  return Top.substr(1, Top.size() - 2) + Rest;
}

// Absolute paths fail without a test of their own: a leading "/" makes an empty first part, and a
// drive letter brings a colon.
bool TUpdateManifest::IsPortablePath(const std::string& APath) {
  if (APath.empty() || APath.size() > 1024) return false;
  for (const std::string& Part : Split(APath, '/'))
    if (!IsPortablePart(Part)) return false;
  return true;
}

// "Docs\Read.TXT. " becomes "docs/read.txt". The result is for comparing, not for opening files.
// The parts "." and ".." are kept, as stripping their dots would leave them empty.
std::string TUpdateManifest::NameKey(const std::string& APath) {
  std::string Path = APath;
  std::replace(Path.begin(), Path.end(), '\\', '/');
  std::string Key;
  bool First = true;
  for (std::string Part : Split(Path, '/')) {
    while (!Part.empty() && (Part.back() == '.' || Part.back() == ' ') && Part != "." && Part != "..") Part.pop_back();
    // A flag rather than a test for an empty Key, so that an empty first part still gets its "/".
    if (!First) Key += '/';
    First = false;
    Key += TxStr::LowerCaseAscii(Part);
  }
  return Key;
}

// Folders count only at the top: "Images/a.png" is agent data, "docs/images/a.png" is not. The
// file names below count in every folder.
bool TUpdateManifest::IsAgentData(const std::string& AInstallPath) {
  const std::vector<std::string> Parts = Split(NameKey(AInstallPath), '/');
  const std::string Top = Parts.front();
  for (const char* Folder : {"images", "temp", "backup", "_tempupdate"})
    if (Top == Folder) return true;
  // ".fdb" is searched anywhere in the name, so a copy such as "data.fdb.old" is covered too.
  const std::string Last = Parts.back();
  return Last == TxStr::LowerCaseAscii(TxFlashUpdateForCommon::AcceptedVersionFileName) || Last == "team.key" ||
         Last.find(".fdb") != std::string::npos || TxStr::EndsText(".delta", Last);
}
