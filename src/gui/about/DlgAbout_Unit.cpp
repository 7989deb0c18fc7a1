/*
 * Builds the modal about window from fixed pixel positions instead of a layout. The constructor
 * fills the labels from TCopyright and App, wires the two links to the platform's system services,
 * adds the drawn picture and finally places the window. Show creates the dialog on the stack and
 * runs it until it closes. The child widgets belong to the dialog and are freed with it.
 */
#include "gui/about/DlgAbout_Unit.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>

#include "gui/about/zKorLinkLabel.h"
#include "core/app/Unit_App.h"
#include "core/app/Unit_Copyright.h"
#include "core/app/zVarMan.h"
#include "gui/common/zGuiFont.h"
#include "gui/common/zQtText.h"
#include "core/platform/zPlatform.h"
#include "core/platform/zSystemServices.h"
#include "core/ui/Unit_WindowPlacement.h"

namespace {

QLabel* GreenLabel(QWidget* AParent, const QString& AName, const QString& AText, int AX, int AY) {
  auto* Label = new QLabel(AText, AParent);
  Label->setObjectName(AName);
  Label->setStyleSheet(QStringLiteral("color: green; background: transparent;"));
  Label->move(AX, AY);
  // No layout sizes these labels, so each one is fitted to its text here.
  Label->adjustSize();
  return Label;
}

// The picture at the right: the program's mark, drawn.
QPixmap AboutPicture() {
  QPixmap Picture(150, 150);
  // A new pixmap has undefined content, so it is cleared before drawing; the corners then let the
  // window show through.
  Picture.fill(Qt::transparent);
  QPainter Painter(&Picture);
  Painter.setRenderHint(QPainter::Antialiasing);
  Painter.setBrush(QColor(0, 128, 255));
  Painter.setPen(Qt::NoPen);
  Painter.drawRoundedRect(15, 25, 120, 90, 18, 18);
  QPolygon Tail;
  // The tail starts at y 110 and 112, inside the body that reaches down to 25 + 90 = 115, so the
  // two shapes join without a gap.
  Tail << QPoint(45, 110) << QPoint(40, 140) << QPoint(75, 112);
  Painter.drawPolygon(Tail);
  Painter.setPen(Qt::white);
  QFont Font = SongTiFont(true);
  // A pixel size keeps the letter in proportion to the box, which is also measured in pixels.
  Font.setPixelSize(48);
  Painter.setFont(Font);
  Painter.drawText(QRect(15, 25, 120, 90), Qt::AlignCenter, QStringLiteral("Q"));
  return Picture;
}

}  // namespace

// CustomizeWindowHint switches off the default title bar set, so only the title and the close
// button asked for here remain.
TDlgAbout::TDlgAbout(QWidget* AOwner)
    : QDialog(AOwner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      lblWebsite(new TKorLinkLabel(this)),
      lblWorkDir(new TKorLinkLabel(this)) {
  setObjectName(QStringLiteral("DlgAbout"));
  ApplySongTiFont(this);
  setWindowTitle(QStringLiteral("关于本软件"));
  // The size is fixed because the children stand at absolute positions and would not follow a
  // resize.
  setFixedSize(523, 209);
  const TCopyright Identity;

  auto* Title = new QLabel(Q(Identity.MakeSoftNameAndVersion()), this);
  Title->setObjectName(QStringLiteral("lblSoftwareNameAndVersion"));
  QFont TitleFont = SongTiFont(true);
  TitleFont.setPixelSize(14);
  Title->setFont(TitleFont);
  Title->setStyleSheet(QStringLiteral("color: red; background: transparent;"));
  Title->move(24, 20);
  Title->adjustSize();
  GreenLabel(this, QStringLiteral("lblVersion"), QStringLiteral("软件版本：") + Q(TCopyright::VersionString()), 24, 52);
  GreenLabel(this, QStringLiteral("lblAddress"), QStringLiteral("联系地址：") + Q(Identity.CompanyAddr), 24, 74);
  GreenLabel(this, QStringLiteral("lblTel"), QStringLiteral("联系电话：") + Q(Identity.CompanyTel), 24, 96);
  GreenLabel(this, QStringLiteral("lblQQ"), QStringLiteral("作者QQ号：") + Q(Identity.QQ), 24, 118);
  GreenLabel(this, QStringLiteral("lblWebsiteCaption"), QStringLiteral("官方网站："), 24, 140);
  GreenLabel(this, QStringLiteral("lblWorkDirCaption"), QStringLiteral("软件目录："), 24, 162);

  lblWebsite->setObjectName(QStringLiteral("lblWebsite"));
  lblWebsite->setText(Q(Identity.CompanyWebsiteNoSlash()));
  // The links share the rows of their captions, y 140 and 162, and start at x 90 to the right of
  // them. Moving a caption means moving its link too.
  lblWebsite->move(90, 140);
  lblWebsite->adjustSize();
  lblWorkDir->setObjectName(QStringLiteral("lblWorkDir"));
  // App may be null, in which case the folder link stays empty.
  const std::string WorkDir = App != nullptr ? App->ExePath : std::string();
  lblWorkDir->setText(Q(WorkDir));
  lblWorkDir->move(90, 162);
  lblWorkDir->adjustSize();
  const std::string Website = Identity.CompanyWebsiteNoSlash();
  // The lambdas hold copies of the strings, because a click comes after the constructor's locals
  // are gone.
  connect(lblWebsite, &TKorLinkLabel::clicked, this, [Website] { TPlatform::System().OpenAddress(Website); });
  connect(lblWorkDir, &TKorLinkLabel::clicked, this, [WorkDir] { TPlatform::System().OpenFolder(WorkDir); });

  auto* Picture = new QLabel(this);
  Picture->setObjectName(QStringLiteral("imgPicture"));
  Picture->setPixmap(AboutPicture());
  // Matches the 150 by 150 pixmap, so it is not cropped; its right edge at 505 stays within the
  // width of 523.
  Picture->setGeometry(355, 25, 150, 150);

  // Present but hidden, as the window has always had them.
  auto* Close = new QPushButton(QStringLiteral("关闭"), this);
  // Hidden explicitly, since child widgets otherwise appear together with their parent.
  Close->hide();
  auto* Update = new QPushButton(QStringLiteral("软件升级"), this);
  Update->hide();

  // Uses the window's width and height, so it has to come after setFixedSize.
  const TPoint P = TWindowPlacement::Dialog(TPlatform::System().WorkArea(), width(), height());
  move(P.X, P.Y);
}

void TDlgAbout::keyPressEvent(QKeyEvent* AEvent) {
  // Key_Return is the main key and Key_Enter the one on the keypad; both close the dialog as
  // accepted. Other keys go to QDialog, where Escape rejects it.
  if (AEvent->key() == Qt::Key_Return || AEvent->key() == Qt::Key_Enter) {
    accept();
    return;
  }
  QDialog::keyPressEvent(AEvent);
}

void TDlgAbout_UI::Show(QWidget* AOwner) {
  TDlgAbout Dialog(AOwner);
  // exec runs its own event loop and returns once the dialog is closed, so the stack object lives
  // long enough.
  Dialog.exec();
}
