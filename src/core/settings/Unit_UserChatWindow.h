#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/settings/Unit_MessageKey.h"

// How a chat window's caption is tested.
enum class TCaptionMatch : std::int32_t { cmAny, cmExact, cmContains, cmEndsWith };

// A chat window the agent taught the program: the fields of a recognition
// row plus what a send does there.
struct TUserChatWindow {
  std::string Name;
  bool IsUsed = true;
  // Program file of the window's process ("chrome.exe"); empty: any.
  std::string ProcessName;
  // Window class, "*" for any run of characters; empty: any.
  std::string ClassName;
  TCaptionMatch CaptionMatch = TCaptionMatch::cmAny;
  std::string CaptionText;
  std::int32_t MinWidth = 0;
  std::int32_t MinHeight = 0;
  bool ExcludeOwned = true;
  bool MustBeVisible = true;
  // mkEnter, mkCtrlEnter, mkAltS or mkCtrlS.
  TMessageKey SendKey = TMessageKey::mkEnter;
  // Some web consoles send on their own button only.
  bool PressSendKey = true;
  // A file list pasted into a browser uploads nothing.
  bool CanSendFiles = true;

  bool operator==(const TUserChatWindow&) const = default;
};

// One stored entry: a row, or the stored value that could not be read,
// kept as it was so that a later save does not lose it.
struct TStoredChatWindow {
  std::optional<TUserChatWindow> Row;
  std::string StoredText;

  bool operator==(const TStoredChatWindow&) const = default;
};

// False when the row would take every window: no program, a class of stars
// or none, and any caption.
bool NamesSomeWindows(const TUserChatWindow& ARow);

// The one-line stored form of a row and its reading. Empty when the text is
// no row: a name, something that names windows (NamesSomeWindows), a known caption kind (with its text
// unless "any") and a known send key are required; numbers and flags must
// be readable; unknown fields are left for later versions.
std::string UserChatWindowToText(const TUserChatWindow& ARow);
std::optional<TUserChatWindow> UserChatWindowFromText(std::string_view AText);

// The send keys a row may use, in the order the settings page lists them.
inline constexpr TMessageKey UserChatWindowKeys[] = {TMessageKey::mkEnter, TMessageKey::mkCtrlEnter,
                                                     TMessageKey::mkAltS, TMessageKey::mkCtrlS};
