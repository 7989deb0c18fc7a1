/*
 * Writes workbooks from raw XML, so a test controls the exact markup. XlsxParts builds the list of
 * part names and texts, which a test can change before WriteHandMadeXlsx zips it in the given
 * order.
 */
#include "support/HandMadeXlsx.h"

#include <zip.h>

#include <list>

bool WriteHandMadeXlsx(const std::string& AFilePath, const std::vector<std::pair<std::string, std::string>>& AParts) {
  int Error = 0;
  zip_t* Zip = zip_open(AFilePath.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &Error);
  if (Zip == nullptr) return false;
  std::list<std::string> Keep;  // the buffers live until the archive is closed
  for (const auto& [Name, Text] : AParts) {
    Keep.push_back(Text);
    // The last argument 0 tells libzip not to free the data, so Keep owns it. A list never moves
    // its elements as it grows; a vector would, leaving earlier sources with dangling pointers.
    zip_source_t* Source = zip_source_buffer(Zip, Keep.back().data(), Keep.back().size(), 0);
    if (Source == nullptr || zip_file_add(Zip, Name.c_str(), Source, ZIP_FL_ENC_UTF_8) < 0) {
      zip_discard(Zip);
      return false;
    }
  }
  // libzip reads the buffers and writes the file here, so only this result tells whether the
  // workbook was saved.
  return zip_close(Zip) == 0;
}

// The sheet is found through the id rIdSheet: the workbook names it, and the relationships part
// maps it to worksheets/data.xml, relative to xl. ASheetDataXml needs the x: prefix on its
// elements, as in x:row, while ASharedStringsXml goes without, as in si.
std::vector<std::pair<std::string, std::string>> XlsxParts(const std::string& ASheetDataXml,
                                                           const std::string& ASharedStringsXml) {
  const std::string Ns = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
  const std::string RelNs = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
  std::vector<std::pair<std::string, std::string>> Parts = {
      {"[Content_Types].xml",
       "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Types "
       "xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"/>"},
      {"xl/workbook.xml",
       "<?xml version=\"1.0\" encoding=\"UTF-8\"?><x:workbook xmlns:x=\"" + Ns + "\" xmlns:r=\"" + RelNs +
           "\"><x:sheets><x:sheet name=\"回复\" sheetId=\"7\" r:id=\"rIdSheet\"/></x:sheets></x:workbook>"},
      {"xl/_rels/workbook.xml.rels",
       "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships "
       "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship Id=\"rIdSheet\" "
       "Type=\"" +
           RelNs + "/worksheet\" Target=\"worksheets/data.xml\"/></Relationships>"},
      {"xl/worksheets/data.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><x:worksheet xmlns:x=\"" + Ns +
                                     "\"><x:sheetData>" + ASheetDataXml + "</x:sheetData></x:worksheet>"},
  };
  if (!ASharedStringsXml.empty())
    Parts.push_back({"xl/sharedStrings.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><sst xmlns=\"" + Ns + "\">" +
                                                 ASharedStringsXml + "</sst>"});
  return Parts;
}
