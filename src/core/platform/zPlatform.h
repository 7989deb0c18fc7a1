#pragma once

class TUserDialogs;
class TWindowSystem;

// The platform services in use for this process. The program installs its
// backend at start; tests install the scripted desktop.
class TPlatform {
 public:
  static TWindowSystem& Windows();
  static void SetWindowSystem(TWindowSystem* AWindows);
  static TUserDialogs& Dialogs();
  static void SetUserDialogs(TUserDialogs* ADialogs);
};
