#include "data/Unit_AttachmentText.h"

std::vector<std::string> AttachmentLines(const std::string& AAttachmentFilePath) {
  std::vector<std::string> Lines;
  const std::string& S = AAttachmentFilePath;
  std::size_t Start = 0;
  for (std::size_t i = 0; i < S.size(); ++i) {
    if (S[i] != '\r' && S[i] != '\n') continue;
    Lines.push_back(S.substr(Start, i - Start));
    if (S[i] == '\r' && i + 1 < S.size() && S[i + 1] == '\n') ++i;
    Start = i + 1;
  }
  if (Start < S.size()) Lines.push_back(S.substr(Start));
  return Lines;
}

int AttachmentCount(const std::string& AAttachmentFilePath) {
  return static_cast<int>(AttachmentLines(AAttachmentFilePath).size());
}

std::string MakeAttachmentHintText(const std::string& AAttachmentFilePath) {
  const auto Lines = AttachmentLines(AAttachmentFilePath);
  std::string Hint = "[" + std::to_string(Lines.size()) + "个文件]\r\n\r\n";
  for (const std::string& Path : Lines) {
    const std::size_t Separator = Path.find_last_of("\\/:");
    Hint += (Separator == std::string::npos ? Path : Path.substr(Separator + 1)) + "\r\n\r\n";
  }
  return Hint;
}
