#pragma once
#include <QWidget>

#include "core/platform/zGeometry.h"

// The window-system handle of a widget's window, as the core sees windows.
inline TWnd WidgetHandle(const QWidget* AWidget) {
  return AWidget == nullptr ? 0 : static_cast<TWnd>(AWidget->window()->winId());
}
// This program's top-level widget with that handle, or nullptr.
QWidget* FindWidgetByHandle(TWnd AWnd);
