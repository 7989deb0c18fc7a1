#pragma once
#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

struct zip;

// Files that travel with replies: names inside an export archive and the
// copies an import makes.
class TTransferFiles {
 public:
  // The reply list inside an export archive, and its folders.
  static constexpr const char* ListFileName = "replies.csv";
  static constexpr const char* ImagesEntryFolder = "images/";
  static constexpr const char* FilesEntryFolder = "files/";

  // A relative name of plain parts: no "..", no root, no drive, no "\".
  static bool IsSafeEntryName(const std::string& AName);
  // Reads one archive entry of ASize bytes.
  static bool ReadEntry(zip* AZip, std::uint64_t AIndex, std::uint64_t ASize, std::string& AData);

  // Whether two files hold the same bytes.
  static bool SameContent(const std::string& APathA, const std::string& APathB);
  // "name.ext", then "name_2.ext", "name_3.ext", … : the first that ATaken
  // does not hold.
  template <class TTaken>
  static std::string NumberedName(const std::string& AFileName, TTaken ATaken);

  // Brings ASource into AFolder (with its trailing separator) under its own
  // name; a file of that name holding the same bytes is used as it is, any
  // other one makes the name numbered. The path kept, "" when the copy
  // failed; ACreated gets a file the copy made.
  static std::string CopyIntoFolder(const std::string& ASource, const std::string& AFolder,
                                    std::vector<std::string>& ACreated);
  // A picture by the picture chooser's rule: one inside the images folder
  // stays; any other is copied in under its name or, when that is taken by
  // another picture, with the time stamp before the extension (numbered
  // when even that is taken). A picture of that name with the same bytes
  // is used as it is.
  static std::string BringPicture(const std::string& ASource, const std::string& AImagesFolder, const std::tm& ANow,
                                  std::vector<std::string>& ACreated);
  // Removes the files an unfinished import made.
  static void RemoveFiles(const std::vector<std::string>& APaths);
};

template <class TTaken>
std::string TTransferFiles::NumberedName(const std::string& AFileName, TTaken ATaken) {
  if (!ATaken(AFileName)) return AFileName;
  const std::size_t Dot = AFileName.rfind('.');
  const std::string Stem = Dot == std::string::npos || Dot == 0 ? AFileName : AFileName.substr(0, Dot);
  const std::string Ext = Dot == std::string::npos || Dot == 0 ? std::string() : AFileName.substr(Dot);
  for (int N = 2;; ++N) {
    const std::string Name = Stem + "_" + std::to_string(N) + Ext;
    if (!ATaken(Name)) return Name;
  }
}
