#pragma once
#include <QIcon>

// The program's mark, drawn at the sizes the tray and windows ask for.
QIcon AppIcon();
