#pragma once

class TClipboard;
class TKeyboard;
class TSystemServices;
class TUserDialogs;
class TWindowSystem;

// The platform services in use for this process. The program installs its
// backend at start; tests install the scripted desktop.
class TPlatform {
 public:
  static TWindowSystem& Windows();
  static TKeyboard& Keyboard();
  static TClipboard& Clipboard();
  static TSystemServices& System();
  static TUserDialogs& Dialogs();

  static void SetWindowSystem(TWindowSystem* AWindows);
  static void SetKeyboard(TKeyboard* AKeyboard);
  static void SetClipboard(TClipboard* AClipboard);
  static void SetSystem(TSystemServices* ASystem);
  static void SetUserDialogs(TUserDialogs* ADialogs);
};
