#pragma once
#include <cstdint>
#include <functional>
#include <optional>

#include "core/platform/zClipboard.h"

// The agent's clipboard, kept across one send. Everything the clipboard held
// is given back, but only while it still holds what the send put there:
// content copied by someone else in the meantime is left alone.
class TClipboardData {
 public:
  // Takes the snapshot; a clipboard that cannot be read gives none.
  bool BackupToData(TClipboard& AClipboard);
  // Marks the clipboard's current content as the send's own.
  void NoteOwnContent(TClipboard& AClipboard);
  // Runs one write of the send. What it leaves on the clipboard is the send's
  // own even when it failed half-way (it may have emptied the clipboard), so
  // that the snapshot still comes back.
  bool WriteOwn(TClipboard& AClipboard, const std::function<bool()>& AWrite);
  // Gives the snapshot back if the send's own content is still there.
  bool RestoreToClipboard(TClipboard& AClipboard);

 private:
  std::optional<TClipboardContent> FContent;
  std::optional<std::uint64_t> FOwnSequence;
};
