#include "platform/x11/zKeyboard_X11.h"

#include "platform/x11/zX11Util.h"

#include <X11/XKBlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <array>

namespace {

struct TKeyName {
  std::uint8_t VirtualKey;
  KeySym Sym;
};

// The Win32 virtual keys a send can press, beside letters and digits.
constexpr std::array<TKeyName, 17> Keys{{
    {0x08, XK_BackSpace},
    {0x09, XK_Tab},
    {0x0D, XK_Return},
    {0x10, XK_Shift_L},
    {0x11, XK_Control_L},
    {0x12, XK_Alt_L},
    {0x1B, XK_Escape},
    {0x20, XK_space},
    {0x25, XK_Left},
    {0x26, XK_Up},
    {0x27, XK_Right},
    {0x28, XK_Down},
    {0x2E, XK_Delete},
    {0x5B, XK_Super_L},
    {0xA2, XK_Control_L},
    {0xA3, XK_Control_R},
    {0xA4, XK_Alt_L},
}};

// The keys whose being held would turn our stroke into another one.
constexpr std::array<KeySym, 12> Modifiers{XK_Control_L, XK_Control_R, XK_Alt_L,   XK_Alt_R,
                                           XK_Shift_L,   XK_Shift_R,   XK_Super_L, XK_Super_R,
                                           XK_Meta_L,    XK_Meta_R,    XK_Hyper_L, XK_ISO_Level3_Shift};

}  // namespace

TKeyboard_X11::TKeyboard_X11(x11::TX11Connection& AConnection) : FConnection(AConnection) {}

TKeyboard_X11::~TKeyboard_X11() { ReleaseAll(); }

unsigned long TKeyboard_X11::KeysymOf(std::uint8_t AVirtualKey) {
  if (AVirtualKey >= 'A' && AVirtualKey <= 'Z') return XK_a + (AVirtualKey - 'A');
  if (AVirtualKey >= '0' && AVirtualKey <= '9') return XK_0 + (AVirtualKey - '0');
  for (const auto& Key : Keys)
    if (Key.VirtualKey == AVirtualKey) return Key.Sym;
  return 0;
}

unsigned TKeyboard_X11::KeycodeOf(unsigned long AKeysym) {
  Display* Dpy = FConnection.Dpy();
  // The key carrying the symbol unshifted on the first group wins; else the
  // symbol on any group or level of the layout (a Latin letter on the second
  // group of a Cyrillic or Greek layout still makes Ctrl+V).
  XkbDescPtr Map = XkbGetMap(Dpy, XkbAllClientInfoMask, XkbUseCoreKbd);
  unsigned Best = 0;
  int BestRank = 1 << 30;
  if (Map != nullptr) {
    for (int Code = Map->min_key_code; Code <= Map->max_key_code; ++Code) {
      const int Groups = XkbKeyNumGroups(Map, Code);
      for (int Group = 0; Group < Groups; ++Group) {
        const int Levels = XkbKeyGroupWidth(Map, Code, Group);
        for (int Level = 0; Level < Levels; ++Level) {
          if (XkbKeySymEntry(Map, Code, Level, Group) != AKeysym) continue;
          const int Rank = Level * 16 + Group;
          if (Rank < BestRank) {
            BestRank = Rank;
            Best = static_cast<unsigned>(Code);
          }
        }
      }
    }
    XkbFreeKeyboard(Map, 0, True);
  }
  if (Best == 0) Best = XKeysymToKeycode(Dpy, AKeysym);
  return Best;
}

bool TKeyboard_X11::ModifierHeld() {
  Display* Dpy = FConnection.Dpy();
  char Keymap[32] = {};
  FConnection.CountRoundTrip();
  XQueryKeymap(Dpy, Keymap);
  for (KeySym Sym : Modifiers) {
    const KeyCode Code = XKeysymToKeycode(Dpy, Sym);
    if (Code != 0 && (Keymap[Code / 8] & (1 << (Code % 8))) != 0) return true;
  }
  return false;
}

void TKeyboard_X11::Press(unsigned AKeycode, bool ADown) {
  XTestFakeKeyEvent(FConnection.Dpy(), AKeycode, ADown ? True : False, CurrentTime);
  XFlush(FConnection.Dpy());
  // The gap also serves the clipboard: a paste asks for it right away.
  FConnection.Pause(KeyGapMs, nullptr);
}

void TKeyboard_X11::KeyEvent(std::uint8_t AVirtualKey, bool AKeyUp, bool /*AExtended*/) {
  const unsigned long Sym = KeysymOf(AVirtualKey);
  if (Sym == 0) return;
  const unsigned Code = KeycodeOf(Sym);
  if (Code == 0) return;
  if (AKeyUp) {
    // Only keys we pressed go up; keys pressed after this one go first.
    const auto It = std::find(FPressed.begin(), FPressed.end(), Code);
    if (It == FPressed.end()) return;
    while (!FPressed.empty()) {
      const unsigned Last = FPressed.back();
      FPressed.pop_back();
      Press(Last, false);
      if (Last == Code) break;
    }
    return;
  }
  if (std::find(FPressed.begin(), FPressed.end(), Code) != FPressed.end()) return;
  if (FPressed.empty()) {
    // Ctrl held by the agent would turn Enter into Ctrl+Enter: wait for his
    // hands, rather than lifting his keys for him.
    FConnection.WaitUntil(x11::TClock::now() + std::chrono::milliseconds(ModifierWaitMs),
                          [this] { return !ModifierHeld(); });
  }
  FPressed.push_back(Code);
  Press(Code, true);
}

void TKeyboard_X11::ReleaseAll() {
  if (FPressed.empty()) return;
  while (!FPressed.empty()) {
    const unsigned Last = FPressed.back();
    FPressed.pop_back();
    XTestFakeKeyEvent(FConnection.Dpy(), Last, False, CurrentTime);
  }
  // Up before we return, not merely on its way.
  XSync(FConnection.Dpy(), False);
}
