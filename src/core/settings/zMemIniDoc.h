#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// An INI text held in memory. Section and key names are compared without
// regard to ASCII case; the first of two equal names wins. Composing keeps
// the order in which sections and keys were first written.
class TMemIniDoc {
 public:
  TMemIniDoc() = default;
  explicit TMemIniDoc(std::string_view AText) { SetText(AText); }

  void SetText(std::string_view AText);
  std::string Text() const;

  std::string ReadString(std::string_view ASection, std::string_view AKey, const std::string& ADefault) const;
  std::int32_t ReadInteger(std::string_view ASection, std::string_view AKey, std::int32_t ADefault) const;
  bool ReadBool(std::string_view ASection, std::string_view AKey, bool ADefault) const;
  // Every key of the section with its value, in the text's order.
  std::vector<std::pair<std::string, std::string>> ReadSection(std::string_view ASection) const;

  void WriteString(std::string_view ASection, std::string_view AKey, std::string_view AValue);
  void WriteInteger(std::string_view ASection, std::string_view AKey, std::int32_t AValue);
  void WriteBool(std::string_view ASection, std::string_view AKey, bool AValue);

  // Decimal, "$" + hex, or "0x"/"0X" + hex (longer than two characters),
  // with an optional sign; nothing else is an integer.
  static std::optional<std::int32_t> ParseInteger(std::string_view AValue);

 private:
  struct TKey {
    std::string Name;
    std::string Value;
  };
  struct TSection {
    std::string Name;
    std::vector<TKey> Keys;
  };

  const std::string* FindValue(std::string_view ASection, std::string_view AKey) const;
  TSection& SectionForWrite(std::string_view ASection);

  std::vector<TSection> FSections;
};
