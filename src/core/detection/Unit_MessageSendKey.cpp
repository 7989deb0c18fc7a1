#include "detection/Unit_MessageSendKey.h"

std::string MessageKeyDisplayText(TMessageKey AKey) {
  switch (AKey) {
    case TMessageKey::mkDefault: return "发送消息按键：默认";
    case TMessageKey::mkEnter: return "发送消息按键：Enter";
    case TMessageKey::mkCtrlEnter: return "发送消息按键：Ctrl + Enter";
    case TMessageKey::mkAltS: return "发送消息按键：Alt + S";
    default: return "";
  }
}
