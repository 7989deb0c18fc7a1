#pragma once
#include <string>
#include <utility>
#include <vector>

// A workbook put together part by part, as other spreadsheet programs write
// them (inline strings, formulas with their cached values, rich text):
// the parts' names and texts, zipped into AFilePath. False when it could
// not be written.
bool WriteHandMadeXlsx(const std::string& AFilePath, const std::vector<std::pair<std::string, std::string>>& AParts);
// The minimal parts around one sheet's XML (sheetData content and what
// follows it) and an optional shared-strings table.
std::vector<std::pair<std::string, std::string>> XlsxParts(const std::string& ASheetDataXml,
                                                           const std::string& ASharedStringsXml = "");
