/*
 * Shows a frameless start window with the product's name, version, website and features, and
 * closes it by itself after a delay. The constructor builds the labels, places the window and
 * starts a 100 ms timer; the modal loop that Show2 enters delivers the ticks that count FRemaining
 * down. Show2 therefore blocks its caller until the window has closed.
 */
#include "gui/about/DlgSplash_Unit.h"

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QTimer>

#include "core/app/Unit_Copyright.h"
#include "core/app/zVarMan.h"
#include "gui/common/zGuiFont.h"
#include "gui/common/zQtText.h"
#include "core/platform/zPlatform.h"
#include "core/platform/zSystemServices.h"
#include "core/ui/Unit_WindowPlacement.h"

namespace {
QLabel* AddLabel(QWidget* AParent, const QString& AName, const QString& AText, int AX, int AY) {
  auto* Label = new QLabel(AText, AParent);
  Label->setObjectName(AName);
  Label->move(AX, AY);
  Label->adjustSize();
  return Label;
}
}  // namespace

TDlgSplash::TDlgSplash(QWidget* AOwner, int ADelayMilliSeconds)
    : QDialog(AOwner, Qt::Window | Qt::FramelessWindowHint),
      tmrClose(new QTimer(this)),
      FRemaining(ADelayMilliSeconds) {
  setObjectName(QStringLiteral("DlgSplash"));
  ApplySongTiFont(this);
  setFixedSize(396, 210);
  const TCopyright Identity;
  setWindowTitle(Q(Identity.SoftwareNameAndVersion()));

  auto* Name = AddLabel(this, QStringLiteral("lblSoftwareName"), Q(Identity.SoftwareName()), 24, 20);
  QFont NameFont = SongTiFont(true);
  NameFont.setPixelSize(32);
  Name->setFont(NameFont);
  Name->setStyleSheet(QStringLiteral("color: green;"));
  // AddLabel sized the label for the font it had then; without measuring again the 32 pixel text
  // would be cut off.
  Name->adjustSize();
  AddLabel(this, QStringLiteral("lblVersion"), QStringLiteral("软件版本：%1").arg(Q(TCopyright::VersionString())), 24,
           80);
  AddLabel(this, QStringLiteral("lblWebsite"), QStringLiteral("官方网址：%1").arg(Q(Identity.CompanyWebsiteNoSlash())),
           24, 100);
  AddLabel(this, QStringLiteral("lblSupport"), QStringLiteral("支持软件：QQ、旺旺、千牛、微信"), 24, 120);
  AddLabel(this, QStringLiteral("lblFeature1"), QStringLiteral("一键回复文字"), 24, 160);
  AddLabel(this, QStringLiteral("lblFeature2"), QStringLiteral("一键发送图片"), 144, 160);
  AddLabel(this, QStringLiteral("lblFeature3"), QStringLiteral("一键传送文件"), 264, 160);

  const TRect Work = TPlatform::System().WorkArea();
  // Half of the free width, two fifths of the free height.
  const TPoint P = TWindowPlacement::Dialog(Work, width(), height());
  move(P.X, P.Y);

  tmrClose->setInterval(100);
  connect(tmrClose, &QTimer::timeout, this, &TDlgSplash::Tick);
  tmrClose->start();
}

void TDlgSplash::paintEvent(QPaintEvent* AEvent) {
  QDialog::paintEvent(AEvent);
  // A grey frame round the whole window, behind everything.
  QPainter Painter(this);
  Painter.setPen(Qt::gray);
  // An outline one pixel wide covers one pixel more than the rectangle's size, so 396 by 210
  // becomes 395 by 209 to keep the right and bottom edges visible.
  Painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

// Closes on the first tick that takes FRemaining below zero, not at zero: 2000 reaches 0 on tick
// 20 and closes on tick 21, after about 2100 ms.
void TDlgSplash::Tick() {
  FRemaining -= tmrClose->interval();
  if (FRemaining >= 0) return;
  tmrClose->stop();
  showMinimized();
  QApplication::processEvents();
  accept();
}

void TDlgSplash_UI::Show() { Show2(2000); }

void TDlgSplash_UI::Show2(int ADelayMilliSeconds) {
  TDlgSplash Splash(nullptr, ADelayMilliSeconds);
  Splash.exec();
}
