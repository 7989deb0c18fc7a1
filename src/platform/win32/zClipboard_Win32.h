#pragma once
#include <memory>

#include "core/platform/zClipboard.h"

// The Windows clipboard. Text goes as CF_UNICODETEXT, pictures as CF_DIB,
// file lists as CF_HDROP (wide paths) with "Preferred DropEffect". A hidden
// message-only window owns what we put there. Not thread-safe: use it from
// the thread that created it.
class TClipboard_Win32 : public TClipboard {
 public:
  TClipboard_Win32();
  ~TClipboard_Win32() override;
  TClipboard_Win32(const TClipboard_Win32&) = delete;
  TClipboard_Win32& operator=(const TClipboard_Win32&) = delete;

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
