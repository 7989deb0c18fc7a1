/*
 * Looks a handle up among the top-level widgets without creating native windows.
 */
#include "gui/common/zWidgetHandle.h"

#include <QApplication>

QWidget* FindWidgetByHandle(TWnd AWnd) {
  if (AWnd == 0) return nullptr;
  // internalWinId only reads the handle; winId would create one for a widget that has none.
  for (QWidget* Widget : QApplication::topLevelWidgets())
    if (Widget->internalWinId() != 0 && static_cast<TWnd>(Widget->internalWinId()) == AWnd) return Widget;
  return nullptr;
}
