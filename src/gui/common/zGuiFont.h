#pragma once
#include <QFont>

class QWidget;

// "宋体" 9 pt, falling back to the system's CJK font where it is missing.
QFont SongTiFont(bool ABold = false);
// The font every window of the program starts with.
void ApplySongTiFont(QWidget* AWidget);
