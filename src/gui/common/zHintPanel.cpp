/*
 * Builds the notice panel and manages it for a control. The centred calls first look for a live
 * panel in the control's host, its parent or else itself, and create one only when there is none;
 * the full calls always create one inside the control. Text, icon and countdown are then set and
 * the panel is shown. It ends by its timer or by CloseHintPanel, and both mark it as closing
 * before the delayed deletion.
 */
#include "gui/common/zHintPanel.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QStyle>
#include <QTimer>
#include <QTreeWidget>

#include "gui/common/zGuiFont.h"
#include "gui/common/zQtText.h"
#include "core/ui/Unit_HintPanelLayout.h"

namespace {

constexpr auto SkyBlue = "#A6CAF0";  // RGB 166,202,240

// A name not listed here gets the information icon.
QPixmap IconPixmap(const std::string& AResource) {
  QStyle::StandardPixmap Which = QStyle::SP_MessageBoxInformation;
  if (AResource == "HintPanel_Stop_BMP") Which = QStyle::SP_MessageBoxCritical;
  if (AResource == "HintPanel_Warning_BMP") Which = QStyle::SP_MessageBoxWarning;
  if (AResource == "HintPanel_Waiting_BMP") Which = QStyle::SP_BrowserReload;
  return QApplication::style()->standardIcon(Which).pixmap(32, 32);
}

// The width a report list's columns take, or 0 for other controls.
int ColumnsWidth(QWidget* ABaseControl) {
  auto* List = qobject_cast<QTreeWidget*>(ABaseControl);
  // A hidden header or a single column counts as no report list.
  if (List == nullptr || List->header()->isHidden() || List->columnCount() < 2) return 0;
  return List->header()->length();
}

// A centred panel is a child of the parent, so controls with the same parent share one live panel.
QWidget* PanelHost(QWidget* ABaseControl) {
  return ABaseControl->parentWidget() != nullptr ? ABaseControl->parentWidget() : ABaseControl;
}

}  // namespace

THintPanel::THintPanel(QWidget* AParent)
    : QFrame(AParent), FImage(new QLabel(this)), FLabel(new QLabel(this)), FTimer(new QTimer(this)) {
  setObjectName(QStringLiteral("HintPanel"));
  hide();
  setAutoFillBackground(true);
  setStyleSheet(QStringLiteral("THintPanel { background: %1; border: 5px solid %1; }").arg(SkyBlue));
  auto* Layout = new QHBoxLayout(this);
  Layout->setContentsMargins(5, 5, 5, 5);
  Layout->setSpacing(0);
  // Without an icon the image label keeps a width of 1, which leaves the text practically the
  // whole panel.
  FImage->setFixedWidth(1);
  FImage->setAlignment(Qt::AlignCenter);
  FLabel->setObjectName(QStringLiteral("FLabel"));
  FLabel->setAlignment(Qt::AlignCenter);
  FLabel->setWordWrap(true);
  FLabel->setFont(SongTiFont(true));
  Layout->addWidget(FImage);
  Layout->addWidget(FLabel, 1);
  FTimer->setSingleShot(true);
  connect(FTimer, &QTimer::timeout, this, [this] {
    FTimer->stop();
    // deleteLater leaves the panel among the host's children until the event loop deletes it, so
    // the mark keeps FindHintPanel from handing it out again.
    setProperty("closing", true);
    hide();
    deleteLater();
  });
}

QString THintPanel::Text() const { return FLabel->text(); }

void THintPanel::SetText(const QString& AText) {
  FLabel->setText(AText);
  // Paints at once, so a new text shows even when the caller keeps the GUI thread busy afterwards.
  FLabel->repaint();
}

void THintPanel::SetIconIndex(int AIconFlag) {
  FIconFlag = AIconFlag;
  const std::string Resource = HintPanelIconResource(AIconFlag);
  if (Resource.empty()) {
    FImage->clear();
    FImage->setFixedWidth(1);
    FImage->setContentsMargins(0, 0, 0, 0);
    FLabel->setAlignment(Qt::AlignCenter);
    return;
  }
  const QPixmap Picture = IconPixmap(Resource);
  FImage->setPixmap(Picture);
  FImage->setContentsMargins(20, 0, 10, 0);
  // The 30 are the side margins, 20 and 10: a picture 32 wide makes the label 62.
  FImage->setFixedWidth(Picture.width() + 30);
  FLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

void THintPanel::SetTimerInterval(std::uint32_t AMilliSeconds) {
  FInterval = AMilliSeconds;
  // Ends an earlier countdown, so a timed notice that is reused as a waiting one (0) no longer
  // closes by itself.
  FTimer->stop();
  if (AMilliSeconds != 0) FTimer->start(static_cast<int>(AMilliSeconds));
}

THintPanel* THintPanel_UI::FindHintPanel(QWidget* ABaseControl) {
  if (ABaseControl == nullptr) return nullptr;
  for (QObject* Child : PanelHost(ABaseControl)->children()) {
    auto* Panel = qobject_cast<THintPanel*>(Child);
    // One that is closing already counts as gone.
    if (Panel != nullptr && Panel->property("closing").toBool() == false) return Panel;
  }
  return nullptr;
}

THintPanel* THintPanel_UI::ShowHintPanel_Center(QWidget* ABaseControl, int WW, int HH, const QString& AText,
                                                int AIconFlag, std::uint32_t AMillSeconds) {
  // A live panel is reused with its old position and size; WW and HH count only for a new one.
  THintPanel* Panel = FindHintPanel(ABaseControl);
  if (Panel == nullptr) {
    const bool InParent = ABaseControl->parentWidget() != nullptr;
    Panel = new THintPanel(PanelHost(ABaseControl));
    TRect Base;
    int Reserved = 0;
    if (InParent) {
      const QRect G = ABaseControl->geometry();
      // Right and bottom are one past the last pixel: left 10 and width 100 give 110, where
      // QRect::right() would give 109.
      Base = {G.left(), G.top(), G.left() + G.width(), G.top() + G.height()};
    } else {
      Base = {0, 0, ABaseControl->width(), ABaseControl->height()};
      // In a control without a parent the panel lies inside it, so the height of a visible button
      // row is handed to the layout as reserved.
      if (auto* OkCancel = ABaseControl->findChild<QWidget*>(QStringLiteral("pnlOKCancel"));
          OkCancel != nullptr && OkCancel->isVisible())
        Reserved = OkCancel->height();
    }
    const TRect R = HintPanelRect(Base, InParent, WW, HH, Reserved, ColumnsWidth(ABaseControl));
    Panel->setGeometry(R.Left, R.Top, R.Width(), R.Height());
  }
  Panel->SetText(AText);
  Panel->SetIconIndex(AIconFlag);
  Panel->SetTimerInterval(AMillSeconds);
  Panel->show();
  Panel->raise();
  Panel->repaint();
  return Panel;
}

THintPanel* THintPanel_UI::ShowHintPanel_Full(QWidget* ABaseControl, const QString& AText, int AIconFlag,
                                              std::uint32_t AMillSeconds) {
  // The parent is the control itself, so its own rect, starting at 0,0, is the right geometry. It
  // is not adjusted when the control is resized later.
  auto* Panel = new THintPanel(ABaseControl);
  Panel->setGeometry(ABaseControl->rect());
  Panel->SetText(AText);
  Panel->SetIconIndex(AIconFlag);
  Panel->SetTimerInterval(AMillSeconds);
  Panel->show();
  Panel->raise();
  return Panel;
}

THintPanel* THintPanel_UI::ShowWaitingPanel_Center(QWidget* ABaseControl, int WW, int HH, const QString& AText,
                                                   int AIconFlag) {
  // An interval of 0 starts no timer.
  return ShowHintPanel_Center(ABaseControl, WW, HH, AText, AIconFlag, 0);
}

THintPanel* THintPanel_UI::ShowWaitingPanel_Full(QWidget* ABaseControl, const QString& AText, int AIconFlag) {
  return ShowHintPanel_Full(ABaseControl, AText, AIconFlag, 0);
}

bool THintPanel_UI::CloseHintPanel(QWidget* ABaseControl) {
  THintPanel* Panel = FindHintPanel(ABaseControl);
  if (Panel != nullptr) {
    Panel->setProperty("closing", true);
    Panel->hide();
    Panel->deleteLater();
  }
  // Redraws the place the panel covered without waiting for the event loop, and does so even when
  // no panel was found.
  PanelHost(ABaseControl)->repaint();
  return Panel != nullptr;
}
