/*
 * Turns small user-level actions into calls on the installed platform's keyboard, clipboard and
 * dialogs. The named shortcuts all go through SendKey.
 */
#include "core/util/xWin.h"

#include "core/platform/zClipboard.h"
#include "core/platform/zKeyboard.h"
#include "core/platform/zPlatform.h"
#include "core/platform/zUserDialogs.h"
#include "core/util/xStr.h"

void TxWin::SendKey(std::uint8_t AModifier, std::uint8_t AKey) {
  TKeyboard& Keyboard = TPlatform::Keyboard();
  // The second argument tells release from press, the third marks an extended key.
  if (AModifier != 0) Keyboard.KeyEvent(AModifier, false, true);
  Keyboard.KeyEvent(AKey, false, false);
  Keyboard.KeyEvent(AKey, true, false);
  // The modifier is released last, so it covers the whole keystroke and does not stay held
  // afterwards.
  if (AModifier != 0) Keyboard.KeyEvent(AModifier, true, true);
}

void TxWin::SendKey_Ctrl_V() { SendKey(VK::Control, VK::V); }
void TxWin::SendKey_Enter() { SendKey(0, VK::Return); }
void TxWin::SendKey_Ctrl_Enter() { SendKey(VK::Control, VK::Return); }
void TxWin::SendKey_Alt_S() { SendKey(VK::Menu, VK::S); }
void TxWin::SendKey_Ctrl_S() { SendKey(VK::Control, VK::S); }

bool TxWin::CopyOrCutFileToClipboard(const std::string& AFilePath, bool AIsCopy) {
  return TPlatform::Clipboard().WriteFileList({AFilePath}, AIsCopy ? TDropEffect::deCopy : TDropEffect::deMove, true);
}

int TxWin::MsgBox(TWnd AOwner, const std::string& AText, const std::string& ACaption, std::uint32_t AFlags) {
  // Only the text has its marks expanded; the caption is passed on as given.
  return TPlatform::Dialogs().MessageBox(AOwner, TxStr::ExpandLineBreakMarks(AText), ACaption, AFlags);
}
