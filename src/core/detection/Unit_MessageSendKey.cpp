/*
 * Turns a send key into its settings label and into the keystroke that is pressed; values outside
 * the listed cases give an empty text and no key press.
 */
#include "core/detection/Unit_MessageSendKey.h"

#include "core/util/xWin.h"

std::string MessageKeyDisplayText(TMessageKey AKey) {
  switch (AKey) {
    case TMessageKey::mkDefault: return "发送消息按键：默认";
    case TMessageKey::mkEnter: return "发送消息按键：Enter";
    case TMessageKey::mkCtrlEnter: return "发送消息按键：Ctrl + Enter";
    case TMessageKey::mkAltS: return "发送消息按键：Alt + S";
    case TMessageKey::mkCtrlS: return "发送消息按键：Ctrl + S";
    default: return "";
  }
}

void SendMessageKey(TMessageKey AKey) {
  switch (AKey) {
    // Shares the Alt+S branch, so both values press the same keys although their labels differ.
    case TMessageKey::mkDefault:
    case TMessageKey::mkAltS: TxWin::SendKey_Alt_S(); break;
    case TMessageKey::mkEnter: TxWin::SendKey_Enter(); break;
    case TMessageKey::mkCtrlEnter: TxWin::SendKey_Ctrl_Enter(); break;
    case TMessageKey::mkCtrlS: TxWin::SendKey_Ctrl_S(); break;
    default: break;
  }
}
