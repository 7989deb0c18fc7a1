/*
 * Reads a window's title in one property request, giving an empty string when none can be read.
 */
#pragma once
#include <string>

#include <X11/Xlib.h>

// A window's caption as the window manager shows it (_NET_WM_NAME, UTF-8).
inline std::string X11Caption(Display* ADpy, Window AWnd) {
  Atom Type = 0;
  int Format = 0;
  unsigned long Count = 0, After = 0;
  unsigned char* Data = nullptr;
  std::string Text;
  // The length counts 32-bit units, so at most 4096 bytes of caption arrive.
  if (XGetWindowProperty(ADpy, AWnd, XInternAtom(ADpy, "_NET_WM_NAME", False), 0, 1024, False,
                         XInternAtom(ADpy, "UTF8_STRING", False), &Type, &Format, &Count, &After, &Data) == Success &&
      Data != nullptr && Format == 8)
    Text.assign(reinterpret_cast<char*>(Data), Count);
  // Xlib allocates Data even for a zero-length value.
  if (Data != nullptr) XFree(Data);
  return Text;
}
