#pragma once
#include <memory>

#include "core/platform/zClipboard.h"

namespace x11 {
class TX11Connection;
}

// The CLIPBOARD selection. What we put there we own and serve ourselves
// from a window of our connection, for as long as nobody takes it over.
class TClipboard_X11 : public TClipboard {
 public:
  explicit TClipboard_X11(x11::TX11Connection& AConnection);
  ~TClipboard_X11() override;
  TClipboard_X11(const TClipboard_X11&) = delete;
  TClipboard_X11& operator=(const TClipboard_X11&) = delete;

  std::optional<std::string> ReadText() override;
  bool WriteText(const std::string& AText, bool ATemporary) override;
  bool WritePicture(const std::string& AFilePath, bool ATemporary) override;
  bool WriteFileList(const std::vector<std::string>& AFilePaths, TDropEffect AEffect, bool ATemporary) override;
  std::optional<TClipboardContent> TakeSnapshot() override;
  bool RestoreSnapshot(const TClipboardContent& AContent) override;
  std::uint64_t SequenceNumber() override;

 private:
  struct TImpl;
  std::unique_ptr<TImpl> FImpl;
};
