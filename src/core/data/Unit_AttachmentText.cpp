/*
 * Splits an attachment text into paths and builds the count and the hint from that one split, so
 * the two agree.
 */
#include "core/data/Unit_AttachmentText.h"

#include "core/util/xStr.h"

std::vector<std::string> AttachmentLines(const std::string& AAttachmentFilePath) {
  return TxStr::SplitLines(AAttachmentFilePath);
}

int AttachmentCount(const std::string& AAttachmentFilePath) {
  return static_cast<int>(AttachmentLines(AAttachmentFilePath).size());
}

std::string MakeAttachmentHintText(const std::string& AAttachmentFilePath) {
  const auto Lines = AttachmentLines(AAttachmentFilePath);
  std::string Hint = "[" + std::to_string(Lines.size()) + "个文件]\r\n\r\n";
  for (const std::string& Path : Lines) {
    // The colon counts as a separator too, so C:b.txt gives b.txt. A path without any separator is
    // shown whole.
    const std::size_t Separator = Path.find_last_of("\\/:");
    Hint += (Separator == std::string::npos ? Path : Path.substr(Separator + 1)) + "\r\n\r\n";
  }
  return Hint;
}
