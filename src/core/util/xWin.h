#pragma once
#include <cstdint>
#include <string>

#include "core/platform/zGeometry.h"

// Keyboard, clipboard and message-box helpers over the installed platform.
class TxWin {
 public:
  // With a modifier (AModifier != 0): modifier down (extended), key down,
  // key up, modifier up (extended); without one: key down, key up.
  static void SendKey(std::uint8_t AModifier, std::uint8_t AKey);
  static void SendKey_Ctrl_V();
  static void SendKey_Enter();
  static void SendKey_Ctrl_Enter();
  static void SendKey_Alt_S();
  static void SendKey_Ctrl_S();

  // Puts one file on the clipboard as a shell file list with the drop effect
  // copy or cut. The content is marked temporary. False when the clipboard
  // refused it.
  static bool CopyOrCutFileToClipboard(const std::string& AFilePath, bool AIsCopy);
  static bool CopyFileToClipboard(const std::string& AFilePath) { return CopyOrCutFileToClipboard(AFilePath, true); }

  // The system's message box owned by AOwner (0: this program's active
  // window), every "#13#10" in AText shown as a line break. Returns the
  // button pressed (MsgBoxResult).
  static int MsgBox(TWnd AOwner, const std::string& AText, const std::string& ACaption, std::uint32_t AFlags);
};
