/*
 * Turns the boards, folders and replies held in memory into rows of text and writes them as a
 * spreadsheet or a zip archive. MakeRows walks the lists in their saved order and asks a naming
 * function what to put for a picture or file path. For the spreadsheet that function returns the
 * path itself; for the archive it picks an entry name and notes the file for packing. The rows
 * must therefore be made before the files are added, as making them is what fills the packing
 * list.
 */
#include "core/transfer/Unit_ReplyExport.h"

#include <zip.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <system_error>

#include "core/data/Unit_Board.h"
#include "core/data/Unit_DataGlobals.h"
#include "core/data/Unit_Folder.h"
#include "core/data/Unit_Knowledge.h"
#include "core/data/Unit_SortText.h"
#include "core/data/Unit_Sys.h"
#include "core/data/Unit_TeamKeys.h"
#include "core/transfer/Unit_TransferFiles.h"
#include "core/transfer/zReplyTable.h"
#include "core/transfer/zXlsxFile.h"
#include "core/util/xFile.h"
#include "core/util/xStr.h"

namespace fs = std::filesystem;

namespace {

// The order is the column order and must agree with HeaderRow and with the five-cell rows written
// out in MakeRows. cCount is the row width, 5.
enum TCell { cBoard, cFolder, cText, cPicture, cFile, cCount };

// What a row names for a picture or file path; "" to leave the cell empty.
using TNamer = std::function<std::string(const std::string& APath, bool APicture)>;

std::vector<std::vector<std::string>> MakeRows(std::int32_t ABoardID, const TNamer& AName, TExportResult& AResult) {
  std::vector<TBoard*> Boards;
  // Team boards are left out, even when one is asked for by its ID.
  for (const auto& B : BoardList->Items())
    if (!TTeamKeys::IsTeam(B->BoardID) && (ABoardID == 0 || B->BoardID == ABoardID)) Boards.push_back(B.get());
  SortByText(Boards, Sys != nullptr ? Sys->BoardSortText : std::string(), TSortTextVariant::stvBoards,
             [](TBoard* B) { return B->BoardID; });
  std::vector<std::vector<std::string>> Rows;
  for (TBoard* Board : Boards) {
    ++AResult.Boards;
    std::vector<TFolder*> Folders = FolderList->PickFolderList_ByBoardID(Board->BoardID);
    SortByText(Folders, Board->FolderSortText, TSortTextVariant::stvFolders, [](TFolder* F) { return F->FolderID; });
    std::map<std::int32_t, std::vector<TKnowledge*>> ItemsOf;
    // The bare operator[] creates an empty entry for the folder. The keys then serve as the filter
    // that picks this board's replies, and a folder without replies is found with an empty list.
    for (TFolder* F : Folders) ItemsOf[F->FolderID];
    std::vector<TKnowledge*> Items;
    for (const auto& K : KnowledgeList->Items())
      if (ItemsOf.contains(K->FolderID)) Items.push_back(K.get());
    // The sort text covers the whole board, so the replies are sorted together and dealt out to
    // their folders afterwards, which keeps their order. Example: sorted 7, 3, 9 with 7 and 9 in
    // one folder gives that folder 7, 9.
    SortByText(Items, Board->KnowledgeSortText, TSortTextVariant::stvKnowledge,
               [](TKnowledge* K) { return K->KnowledgeID; });
    for (TKnowledge* K : Items) ItemsOf[K->FolderID].push_back(K);
    if (Folders.empty()) Rows.push_back({Board->BoardName, "", "", "", ""});
    for (TFolder* Folder : Folders) {
      ++AResult.Folders;
      const auto& FolderItems = ItemsOf[Folder->FolderID];
      if (FolderItems.empty()) Rows.push_back({Board->BoardName, Folder->FolderName, "", "", ""});
      for (TKnowledge* K : FolderItems) {
        ++AResult.Replies;
        std::vector<std::string> Row(cCount);
        Row[cBoard] = Board->BoardName;
        Row[cFolder] = Folder->FolderName;
        Row[cText] = K->Phrase;
        if (!TxStr::Trim(K->ImageFilePath).empty()) Row[cPicture] = AName(TxStr::Trim(K->ImageFilePath), true);
        if (K->ContentTypeT() == TKnowledgeContentType::ctAttachment) {
          std::string Files;
          for (const std::string& Line : TxStr::SplitLines(K->AttachmentFilePath)) {
            if (TxStr::Trim(Line).empty()) continue;
            const std::string Named = AName(TxStr::Trim(Line), false);
            // A file without a name leaves no blank line: of three attachments with the second
            // missing, the cell holds the first and third, one on each line.
            if (Named.empty()) continue;
            Files += (Files.empty() ? "" : "\n") + Named;
          }
          Row[cFile] = Files;
        }
        Rows.push_back(std::move(Row));
      }
    }
  }
  return Rows;
}

// Discarding closes the archive without writing it, so the early returns in WriteZip need no
// cleanup of their own.
struct TZipDiscard {
  void operator()(zip_t* A) const { zip_discard(A); }
};

bool WriteZip(const fs::path& APart, std::int32_t ABoardID, TExportResult& AResult, std::string& AProblem) {
  // Each file once, under a name of its own in its folder of the archive.
  std::map<std::string, std::string> EntryOf;
  std::set<std::string> Taken;
  std::vector<std::pair<std::string, std::string>> Entries;  // source, entry
  // Called by MakeRows for each path it meets. The first call for a path and use decides the entry
  // name and queues the file; later calls return the same name, so a picture shared by ten replies
  // is packed once.
  const TNamer Name = [&](const std::string& APath, bool APicture) -> std::string {
    // A file used as a picture and as an attachment travels in both folders.
    const std::string Key = (APicture ? "p" : "f") + APath;
    const auto Known = EntryOf.find(Key);
    if (Known != EntryOf.end()) return Known->second;
    if (!TxFile::FileExists(APath)) {
      AResult.Missing.push_back(APath);
      // The empty name is remembered too, so a missing file is listed once for each use and not
      // once for each reply.
      EntryOf.emplace(Key, "");
      return {};
    }
    const std::string Folder = APicture ? TTransferFiles::ImagesEntryFolder : TTransferFiles::FilesEntryFolder;
    const std::string FileName = TxFile::PathToUtf8(TxFile::PathFromUtf8(APath).filename());
    // Two files from different directories may share a name, and an archive cannot take the same
    // entry twice. Names are compared in lower case, because "A.png" and "a.png" would overwrite
    // each other when unpacked on Windows.
    const std::string Chosen = TTransferFiles::NumberedName(
        FileName, [&](const std::string& C) { return Taken.contains(TxStr::LowerCaseAscii(Folder + C)); });
    const std::string Entry = Folder + Chosen;
    Taken.insert(TxStr::LowerCaseAscii(Entry));
    EntryOf.emplace(Key, Entry);
    Entries.emplace_back(APath, Entry);
    return Entry;
  };
  std::vector<std::vector<std::string>> All{TReplyExport::HeaderRow()};
  for (auto& Row : MakeRows(ABoardID, Name, AResult)) All.push_back(std::move(Row));
  const std::string Csv = TxCsv::Compose(All);

  int Error = 0;
  std::unique_ptr<zip_t, TZipDiscard> Zip(
      zip_open(TxFile::PathToUtf8(APart).c_str(), ZIP_CREATE | ZIP_TRUNCATE, &Error));
  if (!Zip) {
    AProblem = "不能建立压缩包。";
    return false;
  }
  // libzip does not copy this buffer and reads it in zip_close. Csv must stay unchanged until
  // then; it is declared before Zip, so it also outlives it.
  zip_source_t* List = zip_source_buffer(Zip.get(), Csv.data(), Csv.size(), 0);
  if (List == nullptr || zip_file_add(Zip.get(), TTransferFiles::ListFileName, List, ZIP_FL_ENC_UTF_8) < 0) {
    // zip_file_add takes over the source only when it succeeds. After a failure it still belongs
    // to this function.
    if (List != nullptr) zip_source_free(List);
    AProblem = "不能写入回复列表。";
    return false;
  }
  for (const auto& [Source, Entry] : Entries) {
    // Start 0 and length -1 mean the whole file. The content is read during zip_close, so a file
    // that cannot be read may show up as a failure there.
    zip_source_t* File = zip_source_file(Zip.get(), Source.c_str(), 0, -1);
    if (File == nullptr || zip_file_add(Zip.get(), Entry.c_str(), File, ZIP_FL_ENC_UTF_8) < 0) {
      if (File != nullptr) zip_source_free(File);
      AProblem = "不能把文件放进压缩包：" + Source;
      return false;
    }
    ++AResult.FilesPacked;
  }
  // zip_close writes the archive and frees it; only a failed close leaves it to discard.
  if (zip_close(Zip.get()) != 0) {
    AProblem = std::string("压缩包没有写完：") + zip_strerror(Zip.get());
    return false;
  }
  Zip.release();
  return true;
}

}  // namespace

std::vector<std::string> TReplyExport::HeaderRow() { return {"版块", "文件夹", "回复", "图片", "文件"}; }

std::vector<std::vector<std::string>> TReplyExport::Rows(std::int32_t ABoardID) {
  // Paths go out as stored, without a look at the disk, so the counts gathered on the way are of
  // no use here.
  TExportResult Ignored;
  return MakeRows(
      ABoardID, [](const std::string& APath, bool) { return APath; }, Ignored);
}

bool TReplyExport::Write(const std::string& AFilePath, TExportFormat AFormat, std::int32_t ABoardID,
                         TExportResult& AResult, std::string& AProblem) {
  AResult = TExportResult();
  if (BoardList == nullptr || FolderList == nullptr || KnowledgeList == nullptr) {
    AProblem = "回复还没有读入。";
    return false;
  }
  if (AFormat == TExportFormat::efXlsx) {
    std::vector<std::vector<std::string>> All{HeaderRow()};
    // The naming function does not check the disk, so Missing stays empty and FilesPacked 0 for
    // this format.
    for (auto& Row : MakeRows(
             ABoardID, [](const std::string&APath, bool) { return APath; }, AResult))
      All.push_back(std::move(Row));
    return TxXlsx::WriteSheet(AFilePath, "回复", All, AProblem);
  }
  const fs::path Target = TxFile::PathFromUtf8(AFilePath);
  fs::path Part = Target;
  Part += ".part";
  std::error_code Error;
  // A failure here is not told at once; it shows when the archive cannot be created in that
  // directory.
  if (!Target.parent_path().empty()) fs::create_directories(Target.parent_path(), Error);
  fs::remove(Part, Error);
  bool Ok = WriteZip(Part, ABoardID, AResult, AProblem);
  if (Ok) {
    Error.clear();
    // By now WriteZip has closed the archive. The part file lies in the target's directory, so the
    // rename stays on one volume and replaces an older export in one step.
    fs::rename(Part, Target, Error);
    if (Error) {
      AProblem = "不能写入文件：" + Error.message();
      Ok = false;
    }
  }
  // After a failure the half-made file goes, and an earlier export under the target name is still
  // as it was.
  if (!Ok) fs::remove(Part, Error);
  return Ok;
}
