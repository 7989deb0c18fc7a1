/*
 * Parses an INI text into an ordered list of sections with their keys, answers typed reads from
 * it, and composes it again. Every value is held as text; the integer and flag calls only convert
 * on the way in or out. Lookups scan from the front and stop at the first matching name, and
 * writes change that same entry, so a read after a write sees the new value.
 */
#include "core/settings/zMemIniDoc.h"

#include "core/util/xStr.h"

namespace {

int HexDigit(char C) {
  if (C >= '0' && C <= '9') return C - '0';
  if (C >= 'a' && C <= 'f') return C - 'a' + 10;
  if (C >= 'A' && C <= 'F') return C - 'A' + 10;
  return -1;
}

}  // namespace

void TMemIniDoc::SetText(std::string_view AText) {
  FSections.clear();
  TSection* Current = nullptr;
  for (const std::string& Line : TxStr::SplitLines(AText)) {
    const std::string Trimmed = TxStr::Trim(Line);
    // Only a ";" at the start of a line makes a comment; one further on stays part of the value.
    if (Trimmed.empty() || Trimmed.front() == ';') continue;
    if (Trimmed.size() >= 2 && Trimmed.front() == '[' && Trimmed.back() == ']') {
      FSections.push_back({TxStr::Trim(std::string_view(Trimmed).substr(1, Trimmed.size() - 2)), {}});
      // Adding a section can move the vector's elements, so the pointer is taken anew after each
      // addition.
      Current = &FSections.back();
      continue;
    }
    // Keys above the first section header belong nowhere and are dropped.
    if (Current == nullptr) continue;
    // The first "=" separates, so "a=b=c" gives key "a" with the value "b=c".
    const std::size_t Eq = Line.find('=');
    if (Eq == std::string::npos) continue;
    Current->Keys.push_back(
        {TxStr::Trim(std::string_view(Line).substr(0, Eq)), TxStr::Trim(std::string_view(Line).substr(Eq + 1))});
  }
}

// Comments and lines that were not understood were never stored, so parsing and composing a text
// loses them.
std::string TMemIniDoc::Text() const {
  std::string Result;
  for (const TSection& Section : FSections) {
    Result += "[" + Section.Name + "]\r\n";
    for (const TKey& Key : Section.Keys) Result += Key.Name + "=" + Key.Value + "\r\n";
    Result += "\r\n";
  }
  return Result;
}

std::vector<std::pair<std::string, std::string>> TMemIniDoc::ReadSection(std::string_view ASection) const {
  std::vector<std::pair<std::string, std::string>> Result;
  for (const TSection& Section : FSections) {
    if (!TxStr::SameText(Section.Name, ASection)) continue;
    for (const TKey& Key : Section.Keys) Result.emplace_back(Key.Name, Key.Value);
    break;
  }
  return Result;
}

const std::string* TMemIniDoc::FindValue(std::string_view ASection, std::string_view AKey) const {
  for (const TSection& Section : FSections) {
    if (!TxStr::SameText(Section.Name, ASection)) continue;
    for (const TKey& Key : Section.Keys)
      if (TxStr::SameText(Key.Name, AKey)) return &Key.Value;
    // The search ends with the first section of that name; a key found only in a later section of
    // the same name counts as missing.
    return nullptr;
  }
  return nullptr;
}

// The reference holds only until another section is added, as that may move the elements.
TMemIniDoc::TSection& TMemIniDoc::SectionForWrite(std::string_view ASection) {
  for (TSection& Section : FSections)
    if (TxStr::SameText(Section.Name, ASection)) return Section;
  FSections.push_back({std::string(ASection), {}});
  return FSections.back();
}

std::string TMemIniDoc::ReadString(std::string_view ASection, std::string_view AKey,
                                   const std::string& ADefault) const {
  const std::string* Value = FindValue(ASection, AKey);
  return Value ? *Value : ADefault;
}

std::int32_t TMemIniDoc::ReadInteger(std::string_view ASection, std::string_view AKey, std::int32_t ADefault) const {
  const std::string* Value = FindValue(ASection, AKey);
  if (!Value) return ADefault;
  // A value that is present but no integer gives the default, just like a missing one.
  return ParseInteger(*Value).value_or(ADefault);
}

bool TMemIniDoc::ReadBool(std::string_view ASection, std::string_view AKey, bool ADefault) const {
  // Any integer but 0 is true; the word "true" is no integer and gives the default.
  return ReadInteger(ASection, AKey, ADefault ? 1 : 0) != 0;
}

void TMemIniDoc::WriteString(std::string_view ASection, std::string_view AKey, std::string_view AValue) {
  TSection& Section = SectionForWrite(ASection);
  for (TKey& Key : Section.Keys) {
    // An existing key keeps its place and its spelling; only the value changes.
    if (TxStr::SameText(Key.Name, AKey)) {
      Key.Value = std::string(AValue);
      return;
    }
  }
  Section.Keys.push_back({std::string(AKey), std::string(AValue)});
}

void TMemIniDoc::WriteInteger(std::string_view ASection, std::string_view AKey, std::int32_t AValue) {
  WriteString(ASection, AKey, std::to_string(AValue));
}

void TMemIniDoc::WriteBool(std::string_view ASection, std::string_view AKey, bool AValue) {
  WriteString(ASection, AKey, AValue ? "1" : "0");
}

// The sign comes before the base mark: "-$10" gives -16. Blanks are not skipped, so " 5" is
// refused.
std::optional<std::int32_t> TMemIniDoc::ParseInteger(std::string_view AValue) {
  std::string_view S = AValue;
  bool Negative = false;
  if (!S.empty() && (S.front() == '+' || S.front() == '-')) {
    Negative = S.front() == '-';
    S.remove_prefix(1);
  }
  int Base = 10;
  if (!S.empty() && S.front() == '$') {
    Base = 16;
    S.remove_prefix(1);
  } else if (S.size() > 2 && S[0] == '0' && (S[1] == 'x' || S[1] == 'X')) {
    Base = 16;
    S.remove_prefix(2);
  }
  if (S.empty()) return std::nullopt;
  // Hexadecimal may use all 32 bits (wrapping to negative); decimal must fit.
  const std::uint64_t Limit = Base == 16 ? 0xFFFFFFFFull : (Negative ? 0x80000000ull : 0x7FFFFFFFull);
  std::uint64_t Magnitude = 0;
  for (char C : S) {
    const int Digit = Base == 16 ? HexDigit(C) : ((C >= '0' && C <= '9') ? C - '0' : -1);
    if (Digit < 0) return std::nullopt;
    Magnitude = Magnitude * static_cast<std::uint64_t>(Base) + static_cast<std::uint64_t>(Digit);
    // Tested after every digit, so the product above starts from at most 32 bits and cannot
    // overflow 64, however long the text is.
    if (Magnitude > Limit) return std::nullopt;
  }
  // Negating without a sign handles the lowest value: "-2147483648" has magnitude 0x80000000,
  // which negates to the same 32 bits. "$FFFFFFFF" becomes -1.
  const auto Bits = static_cast<std::uint32_t>(Negative ? (~Magnitude + 1) : Magnitude);
  return static_cast<std::int32_t>(Bits);
}
