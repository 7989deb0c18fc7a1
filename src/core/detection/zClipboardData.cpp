/*
 * Keeps the clipboard's content across a send: BackupToData first, then the writes through
 * WriteOwn, then RestoreToClipboard, which compares sequence numbers to tell whether anything
 * changed since the last own write.
 */
#include "core/detection/zClipboardData.h"

bool TClipboardData::BackupToData(TClipboard& AClipboard) {
  FContent = AClipboard.TakeSnapshot();
  return true;
}

void TClipboardData::NoteOwnContent(TClipboard& AClipboard) { FOwnSequence = AClipboard.SequenceNumber(); }

bool TClipboardData::WriteOwn(TClipboard& AClipboard, const std::function<bool()>& AWrite) {
  const std::uint64_t Before = AClipboard.SequenceNumber();
  const bool Ok = AWrite();
  if (Ok || AClipboard.SequenceNumber() != Before) NoteOwnContent(AClipboard);
  return Ok;
}

bool TClipboardData::RestoreToClipboard(TClipboard& AClipboard) {
  if (!FContent || !FOwnSequence) return true;
  if (AClipboard.SequenceNumber() != *FOwnSequence) return true;
  AClipboard.RestoreSnapshot(*FContent);
  return true;
}
