#pragma once
#include <string>
#include <vector>

// An item's attachment list: full file paths, one per line (CR LF, CR or LF).
std::vector<std::string> AttachmentLines(const std::string& AAttachmentFilePath);
// A final line break adds no line; an empty text has none.
int AttachmentCount(const std::string& AAttachmentFilePath);
// "[n个文件]", an empty line, then each file's name followed by an empty
// line; every line ends with CR LF.
std::string MakeAttachmentHintText(const std::string& AAttachmentFilePath);
