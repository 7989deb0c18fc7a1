/*
 * Checks and reads entries of a ZIP archive and copies files into folders without overwriting what
 * is there. Both copy methods first settle on a name that is either free or held by a file with
 * the same bytes, then reuse that file or make the copy. Paths of copies made are appended to the
 * caller's list, which can be handed to RemoveFiles to undo the work.
 */
#include "core/transfer/Unit_TransferFiles.h"

#include <zip.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <system_error>

#include "core/ui/Unit_PictureChooser.h"
#include "core/util/xFile.h"

namespace fs = std::filesystem;

namespace {

struct TZipFileCloser {
  void operator()(zip_file_t* F) const { zip_fclose(F); }
};

bool Exists(const fs::path& APath) {
  std::error_code Error;
  return fs::exists(APath, Error);
}

// Copies without replacing anything: a file that appeared meanwhile stays.
bool CopyNew(const std::string& ASource, const fs::path& ATarget, std::vector<std::string>& ACreated) {
  std::error_code Error;
  fs::create_directories(ATarget.parent_path(), Error);
  // copy_options::none turns an existing target into an error, so a file is never replaced. A
  // folder that could not be created shows up here as a failed copy.
  if (!fs::copy_file(TxFile::PathFromUtf8(ASource), ATarget, fs::copy_options::none, Error) || Error) return false;
  ACreated.push_back(TxFile::PathToUtf8(ATarget));
  return true;
}

}  // namespace

bool TTransferFiles::IsSafeEntryName(const std::string& AName) {
  if (AName.empty() || AName.front() == '/' || AName.find('\\') != std::string::npos ||
      AName.find(':') != std::string::npos)
    return false;
  std::size_t Start = 0;
  // The bound is <= so that the empty part after a final slash is looked at too: "images/" gives
  // "images" and "", which passes, while "a//b" has its empty part before the end and is refused.
  while (Start <= AName.size()) {
    const std::size_t End = std::min(AName.find('/', Start), AName.size());
    const std::string Part = AName.substr(Start, End - Start);
    if (Part == "." || Part == "..") return false;
    if (Part.empty() && End != AName.size()) return false;
    Start = End + 1;
  }
  return true;
}

bool TTransferFiles::ReadEntry(zip* AZip, std::uint64_t AIndex, std::uint64_t ASize, std::string& AData) {
  std::unique_ptr<zip_file_t, TZipFileCloser> File(zip_fopen_index(AZip, AIndex, 0));
  if (!File) return false;
  AData.assign(static_cast<std::size_t>(ASize), '\0');
  std::uint64_t Got = 0;
  while (Got < ASize) {
    const zip_int64_t N = zip_fread(File.get(), AData.data() + Got, ASize - Got);
    if (N <= 0) return false;
    Got += static_cast<std::uint64_t>(N);
  }
  return true;
}

bool TTransferFiles::SameContent(const std::string& APathA, const std::string& APathB) {
  std::error_code Error;
  const fs::path A = TxFile::PathFromUtf8(APathA), B = TxFile::PathFromUtf8(APathB);
  if (fs::file_size(A, Error) != fs::file_size(B, Error) || Error) return false;
  std::ifstream InA(A, std::ios::binary), InB(B, std::ios::binary);
  char BufA[65536], BufB[65536];
  while (InA && InB) {
    InA.read(BufA, sizeof BufA);
    InB.read(BufB, sizeof BufB);
    if (InA.gcount() != InB.gcount() || !std::equal(BufA, BufA + InA.gcount(), BufB)) return false;
  }
  return InA.eof() && InB.eof();
}

std::string TTransferFiles::CopyIntoFolder(const std::string& ASource, const std::string& AFolder,
                                           std::vector<std::string>& ACreated) {
  const fs::path Folder = TxFile::PathFromUtf8(AFolder);
  const std::string Name = TxFile::PathToUtf8(TxFile::PathFromUtf8(ASource).filename());
  // A name counts as taken only while its file differs from ASource: with a different a.png and an
  // identical a_2.png in the folder, a_2.png is chosen.
  const std::string Chosen = NumberedName(Name, [&](const std::string& ACandidate) {
    const fs::path P = Folder / TxFile::PathFromUtf8(ACandidate);
    return Exists(P) && !SameContent(TxFile::PathToUtf8(P), ASource);
  });
  const fs::path Target = Folder / TxFile::PathFromUtf8(Chosen);
  // A file found here has the same bytes. It stays out of ACreated, so undoing an import does not
  // delete it.
  if (Exists(Target)) return TxFile::PathToUtf8(Target);
  return CopyNew(ASource, Target, ACreated) ? TxFile::PathToUtf8(Target) : std::string();
}

std::string TTransferFiles::BringPicture(const std::string& ASource, const std::string& AImagesFolder,
                                         const std::tm& ANow, std::vector<std::string>& ACreated) {
  if (PictureIsInImagesFolder(ASource, AImagesFolder)) return ASource;
  const std::string Plain = AImagesFolder + TxFile::PathToUtf8(TxFile::PathFromUtf8(ASource).filename());
  // Looked at before PictureTargetPath, which is told only whether a name exists, not whether the
  // bytes match.
  if (TxFile::FileExists(Plain) && SameContent(Plain, ASource)) return Plain;
  const std::string Target = PictureTargetPath(ASource, AImagesFolder, &TxFile::FileExists, ANow);
  const fs::path TargetPath = TxFile::PathFromUtf8(Target);
  const std::string Name = NumberedName(TxFile::PathToUtf8(TargetPath.filename()), [&](const std::string& ACandidate) {
    const std::string P = AImagesFolder + ACandidate;
    return TxFile::FileExists(P) && !SameContent(P, ASource);
  });
  const std::string Final = AImagesFolder + Name;
  if (TxFile::FileExists(Final)) return Final;
  return CopyNew(ASource, TxFile::PathFromUtf8(Final), ACreated) ? Final : std::string();
}

void TTransferFiles::RemoveFiles(const std::vector<std::string>& APaths) {
  std::error_code Ignored;
  // A file that cannot be removed does not keep the rest from being removed.
  for (const std::string& P : APaths) fs::remove(TxFile::PathFromUtf8(P), Ignored);
}
