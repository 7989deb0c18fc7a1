#pragma once

class QWidget;

// The program's three ways into an update run. Each returns true when the
// replacer has been started and this process must end.
class TUpdate_UI {
 public:
  // The menu items "升级软件": every outcome is told.
  static bool Update_ByManualClick();
  // Start-up and the panel's bottom page: silent unless there is news.
  static bool Update_ByWebBrowser_Ask();
  // The panel's bottom page: informs, then updates without asking.
  static bool Update_ByWebBrowser_Force();
};
