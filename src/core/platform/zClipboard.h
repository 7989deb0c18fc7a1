#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// One format of the clipboard's content, as the backend holds it: standard
// formats by their Win32 name ("CF_UNICODETEXT", "CF_DIB", "CF_HDROP"),
// registered ones by their registered name.
struct TClipboardItem {
  std::string Format;
  std::vector<std::uint8_t> Data;
  bool operator==(const TClipboardItem&) const = default;
};
using TClipboardContent = std::vector<TClipboardItem>;

enum class TDropEffect : std::uint32_t { deCopy = 1, deMove = 2 };

// The system clipboard. Every write replaces the whole content and returns
// false when the clipboard could not be opened or the data not be made. A
// temporary write is marked so that clipboard-history tools skip it.
class TClipboard {
 public:
  virtual ~TClipboard() = default;

  // nullopt when the clipboard holds no text or cannot be opened.
  virtual std::optional<std::string> ReadText() = 0;
  virtual bool WriteText(const std::string& AText, bool ATemporary) = 0;
  // Decodes the picture file (BMP, GIF, JPEG, PNG) and puts it on the clipboard.
  virtual bool WritePicture(const std::string& AFilePath, bool ATemporary) = 0;
  // A shell file list (Unicode paths) with its preferred drop effect.
  virtual bool WriteFileList(const std::vector<std::string>& AFilePaths, TDropEffect AEffect, bool ATemporary) = 0;

  // Everything the clipboard holds that the backend can carry; nullopt when
  // the clipboard cannot be opened.
  virtual std::optional<TClipboardContent> TakeSnapshot() = 0;
  virtual bool RestoreSnapshot(const TClipboardContent& AContent) = 0;
  // Changes whenever the clipboard's content changes, whoever changed it.
  virtual std::uint64_t SequenceNumber() = 0;
};
