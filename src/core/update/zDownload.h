#pragma once
#include <cstdint>
#include <functional>
#include <string>

// One file fetched over HTTP(S) into a local file. The transfer writes to a
// ".part" file beside the target and renames it into place when complete, so
// a failed or stopped transfer leaves nothing behind. Blocks the calling
// thread; progress is reported on it.
class TDownload {
 public:
  struct TTimeouts {
    long ConnectMs = 10000;
    // The whole transfer; 0 for no limit.
    long TotalMs = 0;
    // A transfer that moves no byte for this long is given up.
    long StallSeconds = 30;
    // A larger answer is refused; 0 for no limit.
    long long MaxBytes = 0;
  };

  // Bytes so far and the total (0 while unknown). Returning false stops the
  // transfer, which then fails.
  using TOnDownloading = std::function<bool(std::uint64_t AProgress, std::uint64_t AProgressMax)>;

  TTimeouts Timeouts;
  TOnDownloading OnDownloading;
  // Why the last Download failed.
  std::string FErrorText;
  // The failure code of the last Download: the HTTP status when the server
  // refused, the transfer library's code otherwise; 0 after success.
  long FErrorCode = 0;

  bool Download(const std::string& ARemoteUrl, const std::string& ALocalFilePath);
};
