/*
 * Converts shortcut combinations between text and modifier flags with a virtual-key code. Parsing
 * normalises the text, splits it at "+", reads all parts but the last as modifiers and the last as
 * the key; any part that does not fit refuses the whole text.
 */
#include "core/platform/zGlobalShortcut.h"

#include <cctype>
#include <vector>

namespace {

// Blanks are dropped everywhere, not just at the ends, so "Ctrl + F 5" reads as "ctrl+f5".
std::string Lower(std::string_view AText) {
  std::string Text;
  for (const char C : AText)
    if (C != ' ' && C != '\t') Text += static_cast<char>(std::tolower(static_cast<unsigned char>(C)));
  return Text;
}

// Win32 virtual keys of F1 to F12 and of the letters and digits.
constexpr std::uint8_t VkF1 = 0x70;

std::optional<std::uint8_t> KeyOf(const std::string& AName) {
  if (AName.size() == 1 && AName[0] >= 'a' && AName[0] <= 'z') return static_cast<std::uint8_t>(AName[0] - 'a' + 'A');
  if (AName.size() == 1 && AName[0] >= '0' && AName[0] <= '9') return static_cast<std::uint8_t>(AName[0]);
  if (AName.size() >= 2 && AName.size() <= 3 && AName[0] == 'f') {
    int N = 0;
    for (std::size_t I = 1; I < AName.size(); ++I) {
      if (AName[I] < '0' || AName[I] > '9') return std::nullopt;
      N = N * 10 + (AName[I] - '0');
    }
    // "f12" gives N = 12 and 0x70 + 11 = 0x7B; "f0" and "f13" fall through to nullopt.
    if (N >= 1 && N <= 12) return static_cast<std::uint8_t>(VkF1 + N - 1);
  }
  return std::nullopt;
}

}  // namespace

std::optional<TShortcutKey> ParseShortcutText(std::string_view AText) {
  const std::string Text = Lower(AText);
  std::vector<std::string> Parts;
  std::size_t Start = 0;
  for (;;) {
    const std::size_t Plus = Text.find('+', Start);
    // A trailing "+" leaves an empty last part, which KeyOf then refuses.
    Parts.push_back(Text.substr(Start, Plus == std::string::npos ? std::string::npos : Plus - Start));
    if (Plus == std::string::npos) break;
    Start = Plus + 1;
  }
  if (Parts.size() < 2) return std::nullopt;
  TShortcutKey Key;
  for (std::size_t I = 0; I + 1 < Parts.size(); ++I) {
    bool* Flag = Parts[I] == "ctrl" || Parts[I] == "control"                      ? &Key.Ctrl
                 : Parts[I] == "alt"                                              ? &Key.Alt
                 : Parts[I] == "shift"                                            ? &Key.Shift
                 : Parts[I] == "win" || Parts[I] == "super" || Parts[I] == "meta" ? &Key.Win
                                                                                  : nullptr;
    // Refuses unknown names and a modifier given twice, also under two names as in
    // "ctrl+control+a".
    if (Flag == nullptr || *Flag) return std::nullopt;
    *Flag = true;
  }
  const std::optional<std::uint8_t> VirtualKey = KeyOf(Parts.back());
  if (!VirtualKey || !(Key.Ctrl || Key.Alt || Key.Win)) return std::nullopt;
  Key.VirtualKey = *VirtualKey;
  return Key;
}

std::string ShortcutText(const TShortcutKey& AKey) {
  std::string Text;
  // The modifier order is fixed here, so "shift+ctrl+a" parsed and written back becomes
  // "Ctrl+Shift+A".
  if (AKey.Ctrl) Text += "Ctrl+";
  if (AKey.Alt) Text += "Alt+";
  if (AKey.Shift) Text += "Shift+";
  if (AKey.Win) Text += "Win+";
  if (AKey.VirtualKey >= VkF1 && AKey.VirtualKey < VkF1 + 12)
    Text += "F" + std::to_string(AKey.VirtualKey - VkF1 + 1);
  else
    Text += static_cast<char>(AKey.VirtualKey);
  return Text;
}
