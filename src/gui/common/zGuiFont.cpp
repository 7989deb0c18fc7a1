/*
 * Builds the 9-point font from families that Qt tries in order, and sets it, not bold, on a
 * widget.
 */
#include "gui/common/zGuiFont.h"

#include <QStringList>
#include <QWidget>

QFont SongTiFont(bool ABold) {
  QFont Font;
  Font.setFamilies({QStringLiteral("宋体"), QStringLiteral("SimSun"), QStringLiteral("Noto Sans CJK SC"),
                    QStringLiteral("Noto Sans CJK"), QStringLiteral("WenQuanYi Micro Hei")});
  Font.setPointSize(9);
  Font.setBold(ABold);
  return Font;
}

void ApplySongTiFont(QWidget* AWidget) { AWidget->setFont(SongTiFont()); }
