#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// A key combination for the whole desktop: modifiers and one key, the key
// as a Win32 virtual-key code (backends translate).
struct TShortcutKey {
  bool Ctrl = false;
  bool Alt = false;
  bool Shift = false;
  bool Win = false;
  std::uint8_t VirtualKey = 0;
  bool operator==(const TShortcutKey&) const = default;
};

// "Ctrl+Alt+F": modifiers (Ctrl, Alt, Shift, Win; letter case and blanks
// ignored) joined by "+", then one key: a letter, a digit or F1 to F12.
// A combination without Ctrl, Alt or Win is refused: grabbed for the whole
// desktop it would take a key away from every program's typing.
std::optional<TShortcutKey> ParseShortcutText(std::string_view AText);
// The text of a combination as ParseShortcutText reads it ("Ctrl+Alt+F").
std::string ShortcutText(const TShortcutKey& AKey);

// What registering a shortcut came to.
enum class TShortcutRegistration {
  srRegistered,
  srTaken,        // another program holds the combination
  srUnsupported,  // the desktop offers no such thing, or the key is unknown to it
};
