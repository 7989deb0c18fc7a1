/*
 * Fetches one URL with curl into a ".part" file beside the target and moves it into place once the
 * transfer has succeeded and the file is closed. Download prepares the folder, opens the part file
 * and sets the options. While EasyPerform runs, curl calls back into WriteBody and ReportProgress,
 * which share the TTransfer on Download's stack. Once the folder is ready, failures go through the
 * Fail lambda, which closes and deletes the part file and sets the error code and text.
 */
#include "core/update/zDownload.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <system_error>

#include "core/update/Unit_UpdateRules.h"
#include "core/update/zCurlLibrary.h"
#include "core/util/xFile.h"

namespace fs = std::filesystem;

namespace {

struct TCurlDeleter {
  const TCurlLibrary* Library;
  void operator()(CURL* A) const { Library->EasyCleanup(A); }
};
struct TSlistDeleter {
  const TCurlLibrary* Library;
  void operator()(curl_slist* A) const { Library->SlistFreeAll(A); }
};
struct TFileCloser {
  void operator()(std::FILE* A) const { std::fclose(A); }
};

// State both curl callbacks reach through their user pointer. File is borrowed from the owner in
// Download, and OnDownloading points at the object's own member.
struct TTransfer {
  std::FILE* File = nullptr;
  const TDownload::TOnDownloading* OnDownloading = nullptr;
  bool WriteFailed = false;
  // Also for answers that announce no length.
  std::uint64_t MaxBytes = 0;
  std::uint64_t Written = 0;
};

// Curl treats a return value other than the number of bytes offered as a failed write and ends the
// transfer. Both refusals therefore return 0, and WriteFailed marks the one that came from the
// disk.
std::size_t WriteBody(char* AData, std::size_t ASize, std::size_t ACount, void* AUser) {
  auto* Transfer = static_cast<TTransfer*>(AUser);
  const std::size_t Bytes = ASize * ACount;
  // Counted before writing, so the piece that crosses the limit is not stored: with MaxBytes 1000
  // and 900 bytes written, a piece of 200 makes 1100 and is refused.
  Transfer->Written += Bytes;
  if (Transfer->MaxBytes > 0 && Transfer->Written > Transfer->MaxBytes) return 0;
  if (std::fwrite(AData, 1, Bytes, Transfer->File) != Bytes) {
    Transfer->WriteFailed = true;
    return 0;
  }
  return Bytes;
}

int ReportProgress(void* AUser, curl_off_t ATotal, curl_off_t ANow, curl_off_t, curl_off_t) {
  auto* Transfer = static_cast<TTransfer*>(AUser);
  // The function itself is tested too, since calling an empty std::function throws, here in the
  // middle of curl's C code.
  if (Transfer->OnDownloading == nullptr || !*Transfer->OnDownloading) return 0;
  const bool GoOn = (*Transfer->OnDownloading)(static_cast<std::uint64_t>(ANow), static_cast<std::uint64_t>(ATotal));
  // Curl reads 0 as "go on" and any other value as "stop", the reverse of the callback's own
  // result.
  return GoOn ? 0 : 1;
}

void RemoveQuietly(const fs::path& APath) {
  std::error_code Ignored;
  fs::remove(APath, Ignored);
}

}  // namespace

bool TDownload::Download(const std::string& ARemoteUrl, const std::string& ALocalFilePath) {
  FErrorText.clear();
  FErrorCode = 0;
  const fs::path Local = TxFile::PathFromUtf8(ALocalFilePath);
  fs::path Part = Local;
  Part += ".part";

  std::error_code Error;
  if (Local.has_parent_path()) fs::create_directories(Local.parent_path(), Error);
  if (Error || (Local.has_parent_path() && !fs::is_directory(Local.parent_path(), Error))) {
    FErrorText = UpdateText::CannotCreateFolder;
    return false;
  }

  std::unique_ptr<std::FILE, TFileCloser> File;
  // The file is closed before it is deleted because Windows does not delete a file that is held
  // open. It may still be unopened here; the removal then clears a part file left by an earlier
  // run.
  const auto Fail = [&](long ACode) {
    File.reset();
    RemoveQuietly(Part);
    FErrorCode = ACode;
    std::string Text = TUpdateRules::Format(UpdateText::DownloadFailedCode, ALocalFilePath);
    const std::size_t At = Text.find("%d");
    if (At != std::string::npos) Text.replace(At, 2, std::to_string(ACode));
    FErrorText = Text;
    return false;
  };

  const TCurlLibrary* Lib = TCurlLibrary::Load();
  if (Lib == nullptr) return Fail(CURLE_FAILED_INIT);
  const std::unique_ptr<CURL, TCurlDeleter> Curl(Lib->EasyInit(), TCurlDeleter{Lib});
  if (!Curl) return Fail(CURLE_FAILED_INIT);
  TTransfer Transfer;
  File.reset(std::fopen(TxFile::PathToUtf8(Part).c_str(), "wb"));
  if (!File) return Fail(CURLE_WRITE_ERROR);
  Transfer.File = File.get();
  Transfer.OnDownloading = &OnDownloading;

  // No cache between us and the server may answer in its stead.
  curl_slist* Headers = Lib->SlistAppend(nullptr, "Cache-Control: no-cache");
  // Each append returns the head of the list, which becomes the argument of the next one; the
  // owner below takes the finished list. It must live until EasyPerform returns, as curl does not
  // copy it.
  Headers = Lib->SlistAppend(Headers, "Pragma: no-cache");
  const std::unique_ptr<curl_slist, TSlistDeleter> HeaderList(Headers, TSlistDeleter{Lib});

  CURL* C = Curl.get();
  Lib->EasySetopt(C, CURLOPT_URL, ARemoteUrl.c_str());
  // Only the web's own schemes, also after a redirect; certificates are
  // checked (the library's default, kept on purpose).
  Lib->EasySetopt(C, CURLOPT_PROTOCOLS_STR, "http,https");
  Lib->EasySetopt(C, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  Lib->EasySetopt(C, CURLOPT_FOLLOWLOCATION, 1L);
  Lib->EasySetopt(C, CURLOPT_MAXREDIRS, 5L);
  // Makes a status of 400 or above a failure, so that a server's error page is not saved as the
  // file.
  Lib->EasySetopt(C, CURLOPT_FAILONERROR, 1L);
  // Keeps curl from using signals for its timeouts, which does not suit a program with several
  // threads.
  Lib->EasySetopt(C, CURLOPT_NOSIGNAL, 1L);
  Lib->EasySetopt(C, CURLOPT_HTTPHEADER, HeaderList.get());
  Lib->EasySetopt(C, CURLOPT_USERAGENT, "Quillet");
  // A ConnectMs of 0 is not "no limit": curl then uses its own default.
  Lib->EasySetopt(C, CURLOPT_CONNECTTIMEOUT_MS, Timeouts.ConnectMs);
  if (Timeouts.TotalMs > 0) Lib->EasySetopt(C, CURLOPT_TIMEOUT_MS, Timeouts.TotalMs);
  if (Timeouts.StallSeconds > 0) {
    // Curl gives up when the speed stays below this limit of 1 byte per second for StallSeconds,
    // 30 by default. A slow transfer that keeps moving goes on.
    Lib->EasySetopt(C, CURLOPT_LOW_SPEED_LIMIT, 1L);
    Lib->EasySetopt(C, CURLOPT_LOW_SPEED_TIME, Timeouts.StallSeconds);
  }
  if (Timeouts.MaxBytes > 0) {
    Lib->EasySetopt(C, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(Timeouts.MaxBytes));
    Transfer.MaxBytes = static_cast<std::uint64_t>(Timeouts.MaxBytes);
  }
  Lib->EasySetopt(C, CURLOPT_WRITEFUNCTION, &WriteBody);
  Lib->EasySetopt(C, CURLOPT_WRITEDATA, &Transfer);
  Lib->EasySetopt(C, CURLOPT_XFERINFOFUNCTION, &ReportProgress);
  Lib->EasySetopt(C, CURLOPT_XFERINFODATA, &Transfer);
  // Curl leaves progress reports off by default; without this line ReportProgress is not called
  // and the caller cannot stop the transfer.
  Lib->EasySetopt(C, CURLOPT_NOPROGRESS, 0L);

  const CURLcode Result = Lib->EasyPerform(C);
  long Status = 0;
  Lib->EasyGetinfo(C, CURLINFO_RESPONSE_CODE, &Status);
  // A 404 answer gives FErrorCode 404, while a timeout gives curl's own code 28.
  if (Result != CURLE_OK) return Fail(Result == CURLE_HTTP_RETURNED_ERROR ? Status : static_cast<long>(Result));
  // Written data must reach the disk before the file counts as complete.
  if (Transfer.WriteFailed || std::fclose(File.release()) != 0) return Fail(CURLE_WRITE_ERROR);

  // By now the part file is closed, which Windows needs before it can be renamed.
  RemoveQuietly(Local);
  fs::rename(Part, Local, Error);
  if (Error) return Fail(CURLE_WRITE_ERROR);
  return true;
}
