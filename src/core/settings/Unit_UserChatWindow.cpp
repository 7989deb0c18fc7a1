/*
 * Turns a chat window row into one line of text and back. Writing escapes each value so that the
 * separators stay unambiguous; reading splits at the separators first, unescapes each value after
 * that, and then checks the row field by field. The same two name tables serve both directions, so
 * a caption kind or send key is written and read by the same word. Reading is strict: one bad
 * known field refuses the whole row, while a missing optional field takes a default.
 */
#include "core/settings/Unit_UserChatWindow.h"

#include <map>

#include "core/settings/zMemIniDoc.h"
#include "core/util/xStr.h"

namespace {

struct TNamed {
  const char* Text;
  std::int32_t Value;
};
constexpr TNamed CaptionKinds[] = {{"any", static_cast<std::int32_t>(TCaptionMatch::cmAny)},
                                   {"exact", static_cast<std::int32_t>(TCaptionMatch::cmExact)},
                                   {"contains", static_cast<std::int32_t>(TCaptionMatch::cmContains)},
                                   {"endswith", static_cast<std::int32_t>(TCaptionMatch::cmEndsWith)}};
constexpr TNamed SendKeys[] = {{"enter", static_cast<std::int32_t>(TMessageKey::mkEnter)},
                               {"ctrl+enter", static_cast<std::int32_t>(TMessageKey::mkCtrlEnter)},
                               {"alt+s", static_cast<std::int32_t>(TMessageKey::mkAltS)},
                               {"ctrl+s", static_cast<std::int32_t>(TMessageKey::mkCtrlS)}};

template <std::size_t N>
const char* NameOf(const TNamed (&ATable)[N], std::int32_t AValue) {
  for (const TNamed& Item : ATable)
    if (Item.Value == AValue) return Item.Text;
  // A value without a table row is written as an empty word, which UserChatWindowFromText then
  // refuses, so a new enum value needs its row here.
  return "";
}

template <std::size_t N>
std::optional<std::int32_t> ValueOf(const TNamed (&ATable)[N], std::string_view AText) {
  for (const TNamed& Item : ATable)
    if (TxStr::SameText(Item.Text, AText)) return Item.Value;
  return std::nullopt;
}

// Fields are "name=value" joined by ";"; the separators, line breaks and
// blanks at either end (the settings text trims them) are written as %XX.
std::string Escape(std::string_view AText) {
  std::string Result;
  for (std::size_t I = 0; I < AText.size(); ++I) {
    const char C = AText[I];
    // Only a blank at the very start or end counts: " a b" becomes "%20a b".
    const bool EdgeBlank = C == ' ' && (I == 0 || I + 1 == AText.size());
    // The percent sign must be escaped too: the typed text "%3B" is stored as "%253B" and comes
    // back as typed, not as ";".
    if (C == '%' || C == ';' || C == '=' || C == '\r' || C == '\n' || EdgeBlank) {
      static const char Hex[] = "0123456789ABCDEF";
      const auto Byte = static_cast<unsigned char>(C);
      Result += '%';
      Result += Hex[Byte >> 4];
      Result += Hex[Byte & 15];
    } else {
      Result += C;
    }
  }
  return Result;
}

int HexValue(char C) {
  if (C >= '0' && C <= '9') return C - '0';
  if (C >= 'a' && C <= 'f') return C - 'a' + 10;
  if (C >= 'A' && C <= 'F') return C - 'A' + 10;
  return -1;
}

std::optional<std::string> Unescape(std::string_view AText) {
  std::string Result;
  for (std::size_t I = 0; I < AText.size(); ++I) {
    if (AText[I] != '%') {
      Result += AText[I];
      continue;
    }
    // Two digits must follow the sign: "%3" ends too early and is refused, "%3B" just fits.
    if (I + 2 >= AText.size()) return std::nullopt;
    const int High = HexValue(AText[I + 1]);
    const int Low = HexValue(AText[I + 2]);
    if (High < 0 || Low < 0) return std::nullopt;
    Result += static_cast<char>(High * 16 + Low);
    // Steps onto the second digit; the loop's own increment then moves past it.
    I += 2;
  }
  return Result;
}

// Exact match only, so "true" or " 1" makes the row unreadable instead of being taken as a
// default.
std::optional<bool> Flag(const std::string& AText) {
  if (AText == "1") return true;
  if (AText == "0") return false;
  return std::nullopt;
}

}  // namespace

bool NamesSomeWindows(const TUserChatWindow& ARow) {
  if (!TxStr::Trim(ARow.ProcessName).empty()) return true;
  // A class such as "**" has nothing but stars and limits nothing; "Chrome*" does, because a
  // character other than a star is found.
  if (TxStr::Trim(ARow.ClassName).find_first_not_of('*') != std::string::npos) return true;
  return ARow.CaptionMatch != TCaptionMatch::cmAny;
}

// Each field is written, defaults included, and nothing is checked here; the rules for a valid row
// are applied on reading.
std::string UserChatWindowToText(const TUserChatWindow& ARow) {
  std::string Text;
  auto Add = [&Text](const char* AName, std::string_view AValue) {
    if (!Text.empty()) Text += ';';
    Text += AName;
    Text += '=';
    Text += Escape(AValue);
  };
  Add("name", ARow.Name);
  Add("on", ARow.IsUsed ? "1" : "0");
  Add("program", ARow.ProcessName);
  Add("class", ARow.ClassName);
  Add("caption", NameOf(CaptionKinds, static_cast<std::int32_t>(ARow.CaptionMatch)));
  Add("text", ARow.CaptionText);
  Add("minwidth", std::to_string(ARow.MinWidth));
  Add("minheight", std::to_string(ARow.MinHeight));
  Add("notowned", ARow.ExcludeOwned ? "1" : "0");
  Add("visible", ARow.MustBeVisible ? "1" : "0");
  Add("key", NameOf(SendKeys, static_cast<std::int32_t>(ARow.SendKey)));
  Add("presskey", ARow.PressSendKey ? "1" : "0");
  Add("files", ARow.CanSendFiles ? "1" : "0");
  return Text;
}

std::optional<TUserChatWindow> UserChatWindowFromText(std::string_view AText) {
  std::map<std::string, std::string> Fields;
  // Splitting comes before unescaping: a ";" inside a value is still "%3B" at this point and
  // cannot cut the value in two.
  for (const std::string& Piece : TxStr::SplitListText(AText, ";")) {
    const std::size_t Eq = Piece.find('=');
    if (Eq == std::string::npos) return std::nullopt;
    std::optional<std::string> Value = Unescape(std::string_view(Piece).substr(Eq + 1));
    if (!Value) return std::nullopt;
    // The first of two equal names counts, as for the settings' own keys.
    Fields.emplace(TxStr::LowerCaseAscii(TxStr::Trim(std::string_view(Piece).substr(0, Eq))), *Value);
  }
  auto Field = [&Fields](const char* AName) -> std::optional<std::string> {
    const auto It = Fields.find(AName);
    if (It == Fields.end()) return std::nullopt;
    return It->second;
  };

  TUserChatWindow Row;
  const auto Name = Field("name");
  if (!Name || TxStr::Trim(*Name).empty()) return std::nullopt;
  Row.Name = *Name;
  Row.ProcessName = Field("program").value_or("");
  Row.ClassName = Field("class").value_or("");

  // A missing caption kind means "any", but a kind that is present and unknown refuses the row.
  const auto Caption = ValueOf(CaptionKinds, Field("caption").value_or("any"));
  if (!Caption) return std::nullopt;
  Row.CaptionMatch = static_cast<TCaptionMatch>(*Caption);
  Row.CaptionText = Field("text").value_or("");
  if (Row.CaptionMatch != TCaptionMatch::cmAny && Row.CaptionText.empty()) return std::nullopt;
  // Has to follow the program, class and caption assignments, since it judges the row by these
  // three.
  if (!NamesSomeWindows(Row)) return std::nullopt;

  const auto Key = ValueOf(SendKeys, Field("key").value_or("enter"));
  if (!Key) return std::nullopt;
  Row.SendKey = static_cast<TMessageKey>(*Key);

  // A missing size keeps the struct's 0. ParseInteger also takes hexadecimal, so "0x10" gives 16,
  // while "-5" and "0xFFFFFFFF" (which wraps to -1) are refused.
  for (auto [Name_, Member] : {std::pair{"minwidth", &Row.MinWidth}, std::pair{"minheight", &Row.MinHeight}}) {
    const auto Text = Field(Name_);
    if (!Text) continue;
    const auto Number = TMemIniDoc::ParseInteger(*Text);
    if (!Number || *Number < 0) return std::nullopt;
    *Member = *Number;
  }
  // A missing flag keeps the default from the struct, which is true for all five.
  for (auto [Name_, Member] : {std::pair{"on", &Row.IsUsed}, std::pair{"notowned", &Row.ExcludeOwned},
                               std::pair{"visible", &Row.MustBeVisible}, std::pair{"presskey", &Row.PressSendKey},
                               std::pair{"files", &Row.CanSendFiles}}) {
    const auto Text = Field(Name_);
    if (!Text) continue;
    const auto Value = Flag(*Text);
    if (!Value) return std::nullopt;
    *Member = *Value;
  }
  return Row;
}
