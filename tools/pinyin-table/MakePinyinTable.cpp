// Writes the pinyin table compiled into the search: every Han character with
// a Mandarin reading in Unihan and its toneless syllables. kMandarin and
// kHanyuPinyin alone miss common readings of simplified characters (长 has
// only zhǎng, 乐 only lè, 为 only wèi): the two modern dictionaries
// (kXHC1983, kTGHZ2013) and the frequency readings (kHanyuPinlu) are read
// as well.
//
//   make-pinyin-table /usr/share/unicode/Unihan_Readings.txt.bz2 <out.cpp>
//   make-pinyin-table --check <Unihan_Readings.txt[.bz2]> <committed .cpp>
//
// The input may be plain or bzip2-compressed (Debian ships it compressed).
// Tone marks are dropped; "ü" is written "v" and, because agents type both,
// a syllable with "ü" is also listed with "u" ("lü" gives "lv" and "lu").
//
// Layout of the output (all uint16):
//   syllables: their letters back to back, and where each starts;
//   reading sets: each set a sorted run of syllable numbers (set 0 is empty), the
//     most frequent sets first so that the page numbers stay short;
//   pages of 256 code points: a block number per page (0: no readings) and
//     the set number of every code point of each block.
#include <bzlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr unsigned PageBits = 8;
constexpr unsigned PageSize = 1u << PageBits;

std::string ReadAll(const std::string& APath) {
  std::string Data;
  if (APath.size() > 4 && APath.compare(APath.size() - 4, 4, ".bz2") == 0) {
    FILE* File = std::fopen(APath.c_str(), "rb");
    if (!File) return {};
    int Error = BZ_OK;
    BZFILE* Bz = BZ2_bzReadOpen(&Error, File, 0, 0, nullptr, 0);
    char Buffer[1 << 16];
    while (Error == BZ_OK) {
      const int N = BZ2_bzRead(&Error, Bz, Buffer, sizeof Buffer);
      if (N > 0) Data.append(Buffer, static_cast<std::size_t>(N));
    }
    const bool Ok = Error == BZ_STREAM_END;
    BZ2_bzReadClose(&Error, Bz);
    std::fclose(File);
    if (!Ok) return {};
  } else {
    std::ifstream In(APath, std::ios::binary);
    std::ostringstream S;
    S << In.rdbuf();
    Data = S.str();
  }
  return Data;
}

char32_t NextCodePoint(const std::string& S, std::size_t& APos) {
  const auto B = static_cast<unsigned char>(S[APos]);
  int Extra = B < 0x80 ? 0 : B < 0xE0 ? 1 : B < 0xF0 ? 2 : 3;
  char32_t C = Extra == 0 ? B : Extra == 1 ? (B & 0x1F) : Extra == 2 ? (B & 0x0F) : (B & 0x07);
  ++APos;
  while (Extra-- > 0 && APos < S.size()) C = (C << 6) | (static_cast<unsigned char>(S[APos++]) & 0x3F);
  return C;
}

// The toneless letters of one reading; empty with AError set for a letter
// this tool does not know (a new Unihan version would need a look).
std::string Toneless(const std::string& AReading, std::string& AError) {
  static const std::map<char32_t, char> Marked = {
      {U'à', 'a'}, {U'á', 'a'}, {U'ā', 'a'}, {U'ǎ', 'a'}, {U'è', 'e'}, {U'é', 'e'}, {U'ē', 'e'}, {U'ě', 'e'},
      {U'ê', 'e'}, {U'ế', 'e'}, {U'ề', 'e'}, {U'ì', 'i'}, {U'í', 'i'}, {U'ī', 'i'}, {U'ǐ', 'i'}, {U'ò', 'o'},
      {U'ó', 'o'}, {U'ō', 'o'}, {U'ǒ', 'o'}, {U'ù', 'u'}, {U'ú', 'u'}, {U'ū', 'u'}, {U'ǔ', 'u'}, {U'ü', 'v'},
      {U'ǖ', 'v'}, {U'ǘ', 'v'}, {U'ǚ', 'v'}, {U'ǜ', 'v'}, {U'ń', 'n'}, {U'ň', 'n'}, {U'ǹ', 'n'}, {U'ḿ', 'm'}};
  std::string Out;
  for (std::size_t Pos = 0; Pos < AReading.size();) {
    const char32_t C = NextCodePoint(AReading, Pos);
    if (C >= 'a' && C <= 'z') {
      Out += static_cast<char>(C);
    } else if (C >= 'A' && C <= 'Z') {
      Out += static_cast<char>(C - 'A' + 'a');
    } else if (C >= 0x0300 && C <= 0x036F) {
      // A combining tone mark ("m̀", "ê̄").
    } else if (auto It = Marked.find(C); It != Marked.end()) {
      Out += It->second;
    } else {
      AError = "unknown letter U+" + std::to_string(static_cast<unsigned>(C)) + " in \"" + AReading + "\"";
      return {};
    }
  }
  return Out;
}

std::vector<std::string> Split(const std::string& S, char ASeparator) {
  std::vector<std::string> Parts;
  std::size_t Start = 0;
  for (;;) {
    const auto End = S.find(ASeparator, Start);
    Parts.push_back(S.substr(Start, End == std::string::npos ? std::string::npos : End - Start));
    if (End == std::string::npos) break;
    Start = End + 1;
  }
  return Parts;
}

struct TTable {
  std::string UnicodeVersion;
  std::map<char32_t, std::vector<std::string>> Readings;
};

bool Parse(const std::string& AData, TTable& ATable, std::string& AError) {
  std::istringstream In(AData);
  std::string Line;
  const std::string VersionMark = "# Unicode version: ";
  while (std::getline(In, Line)) {
    if (!Line.empty() && Line.back() == '\r') Line.pop_back();
    if (Line.rfind(VersionMark, 0) == 0) ATable.UnicodeVersion = Line.substr(VersionMark.size());
    if (Line.empty() || Line[0] == '#') continue;
    const auto Fields = Split(Line, '\t');
    if (Fields.size() != 3 || Fields[0].rfind("U+", 0) != 0) {
      AError = "not a Unihan line: " + Line;
      return false;
    }
    std::vector<std::string> Raw;
    if (Fields[1] == "kMandarin") {
      Raw = Split(Fields[2], ' ');
    } else if (Fields[1] == "kHanyuPinlu") {
      // "zhǎng(1879) cháng(1179)": readings with their counts.
      for (const auto& Entry : Split(Fields[2], ' ')) Raw.push_back(Entry.substr(0, Entry.find('(')));
    } else if (Fields[1] == "kHanyuPinyin" || Fields[1] == "kXHC1983" || Fields[1] == "kTGHZ2013") {
      // "10001.010:yī 10001.020:yí,yì": places in the dictionary, then readings.
      for (const auto& Entry : Split(Fields[2], ' ')) {
        const auto Colon = Entry.rfind(':');
        if (Colon == std::string::npos) {
          AError = Fields[1] + " without readings: " + Line;
          return false;
        }
        for (const auto& R : Split(Entry.substr(Colon + 1), ',')) Raw.push_back(R);
      }
    } else {
      continue;
    }
    const auto CodePoint = static_cast<char32_t>(std::stoul(Fields[0].substr(2), nullptr, 16));
    auto& List = ATable.Readings[CodePoint];
    for (const auto& R : Raw) {
      if (R.empty()) continue;
      auto Syllable = Toneless(R, AError);
      if (Syllable.empty()) return false;
      std::vector<std::string> Spellings{Syllable};
      if (Syllable.find('v') != std::string::npos) {
        std::string U = Syllable;
        std::replace(U.begin(), U.end(), 'v', 'u');
        Spellings.push_back(U);
      }
      for (auto& S : Spellings)
        if (std::find(List.begin(), List.end(), S) == List.end()) List.push_back(S);
    }
  }
  if (ATable.Readings.empty()) {
    AError = "no kMandarin or kHanyuPinyin readings found";
    return false;
  }
  return true;
}

class TWriter {
 public:
  void Text(const std::string& S) { FOut += S; }
  void Numbers(const char* AType, const char* AName, const std::vector<unsigned>& AValues) {
    FOut += "extern const std::" + std::string(AType) + " " + AName + "[] = {\n";
    std::string Line;
    for (std::size_t i = 0; i < AValues.size(); ++i) {
      std::string Item = std::to_string(AValues[i]) + ",";
      if (Line.size() + Item.size() > 116) {
        FOut += "    " + Line + "\n";
        Line.clear();
      }
      Line += Item;
    }
    if (!Line.empty()) FOut += "    " + Line + "\n";
    FOut += "};\n";
    FOut += "extern const std::size_t " + std::string(AName) + "Count = " + std::to_string(AValues.size()) + ";\n\n";
  }
  const std::string& Result() const { return FOut; }

 private:
  std::string FOut;
};

std::string Generate(const TTable& ATable) {
  // Syllables in alphabetical order.
  std::map<std::string, unsigned> SyllableIds;
  for (const auto& [C, List] : ATable.Readings)
    for (const auto& S : List) SyllableIds[S] = 0;
  std::string Letters;
  std::vector<unsigned> SyllableStarts;
  unsigned Next = 0;
  for (auto& [S, Id] : SyllableIds) {
    Id = Next++;
    SyllableStarts.push_back(static_cast<unsigned>(Letters.size()));
    Letters += S;
  }
  SyllableStarts.push_back(static_cast<unsigned>(Letters.size()));

  // Reading sets, the most used first (ties by their syllables).
  std::map<std::vector<unsigned>, unsigned> SetUse;
  std::map<char32_t, std::vector<unsigned>> SetOf;
  for (const auto& [C, List] : ATable.Readings) {
    std::vector<unsigned> Set;
    for (const auto& S : List) Set.push_back(SyllableIds.at(S));
    std::sort(Set.begin(), Set.end());
    ++SetUse[Set];
    SetOf[C] = Set;
  }
  std::vector<std::pair<std::vector<unsigned>, unsigned>> Sets(SetUse.begin(), SetUse.end());
  std::stable_sort(Sets.begin(), Sets.end(), [](const auto& A, const auto& B) { return A.second > B.second; });
  std::map<std::vector<unsigned>, unsigned> SetIds;
  std::vector<unsigned> SetStarts{0, 0};  // set 0: no readings
  std::vector<unsigned> SetSyllables;
  for (const auto& [Set, Use] : Sets) {
    SetIds[Set] = static_cast<unsigned>(SetIds.size() + 1);
    SetSyllables.insert(SetSyllables.end(), Set.begin(), Set.end());
    SetStarts.push_back(static_cast<unsigned>(SetSyllables.size()));
  }

  // Pages of 256 code points; block 0 is the shared empty one.
  const char32_t Last = ATable.Readings.rbegin()->first;
  const unsigned PageCount = static_cast<unsigned>(Last >> PageBits) + 1;
  std::vector<unsigned> BlockOfPage(PageCount, 0);
  std::vector<unsigned> BlockSets(PageSize, 0);
  for (const auto& [C, Set] : SetOf) {
    const unsigned Page = static_cast<unsigned>(C >> PageBits);
    if (BlockOfPage[Page] == 0) {
      BlockOfPage[Page] = static_cast<unsigned>(BlockSets.size() / PageSize);
      BlockSets.resize(BlockSets.size() + PageSize, 0);
    }
    BlockSets[BlockOfPage[Page] * PageSize + (C & (PageSize - 1))] = SetIds.at(Set);
  }

  const std::size_t Bytes =
      Letters.size() + 1 +
      2 * (SyllableStarts.size() + SetStarts.size() + SetSyllables.size() + BlockOfPage.size() + BlockSets.size());
  TWriter W;
  W.Text("// Generated by tools/pinyin-table from Unihan_Readings.txt (Unicode " + ATable.UnicodeVersion +
         ";\n// kMandarin, kHanyuPinyin, kXHC1983, kTGHZ2013, kHanyuPinlu); do not edit.\n// " +
         std::to_string(ATable.Readings.size()) + " characters, " + std::to_string(SyllableIds.size()) +
         " syllables, " + std::to_string(Sets.size()) + " reading sets,\n// " +
         std::to_string(BlockSets.size() / PageSize) + " blocks of " + std::to_string(PageSize) +
         " code points: " + std::to_string(Bytes) + " bytes of data.\n");
  W.Text("// clang-format off\n#include \"core/search/xPinyinTable_Data.h\"\n\nnamespace pinyin_data {\n\n");
  W.Text("extern const char SyllableLetters[] =\n");
  for (std::size_t i = 0; i < Letters.size(); i += 100) W.Text("    \"" + Letters.substr(i, 100) + "\"\n");
  W.Text("    ;\n\n");
  W.Numbers("uint16_t", "SyllableStarts", SyllableStarts);
  W.Numbers("uint16_t", "SetStarts", SetStarts);
  W.Numbers("uint16_t", "SetSyllables", SetSyllables);
  W.Numbers("uint16_t", "BlockOfPage", BlockOfPage);
  W.Numbers("uint16_t", "BlockSets", BlockSets);
  W.Text("}  // namespace pinyin_data\n");
  std::cerr << ATable.Readings.size() << " characters, " << SyllableIds.size() << " syllables, " << Sets.size()
            << " reading sets, " << BlockSets.size() / PageSize << " blocks, " << Bytes << " bytes\n";
  return W.Result();
}

}  // namespace

int main(int argc, char** argv) {
  const bool Check = argc == 4 && std::string(argv[1]) == "--check";
  if (argc != 3 && !Check) {
    std::cerr << "usage: make-pinyin-table [--check] <Unihan_Readings.txt[.bz2]> <table .cpp>\n";
    return 2;
  }
  const std::string Input = argv[Check ? 2 : 1];
  const std::string Output = argv[Check ? 3 : 2];
  const std::string Data = ReadAll(Input);
  if (Data.empty()) {
    std::cerr << "cannot read " << Input << "\n";
    return 2;
  }
  TTable Table;
  std::string Error;
  if (!Parse(Data, Table, Error)) {
    std::cerr << Input << ": " << Error << "\n";
    return 1;
  }
  const std::string Text = Generate(Table);
  if (Check) {
    if (ReadAll(Output) != Text) {
      std::cerr << Output << " is not what the tool makes from " << Input << "\n";
      return 1;
    }
    return 0;
  }
  std::ofstream Out(Output, std::ios::binary | std::ios::trunc);
  Out << Text;
  Out.close();
  if (!Out) {
    std::cerr << "cannot write " << Output << "\n";
    return 1;
  }
  return 0;
}
