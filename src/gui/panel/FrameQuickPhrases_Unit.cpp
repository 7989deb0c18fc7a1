/*
 * Builds a bar of clickable phrase labels, and a menu of phrases beside it, from
 * Sys->QuickPhrasesText with the help of TQuickPhraseBar. BuildLabels replaces the labels for the
 * current width, while FillPhraseMenu refills the menu each time [更多] is clicked. A click on a
 * label or a menu item ends in Sub_SendLine, which hands the line to TKnowledgeSend. Nothing here
 * watches the text or the width, so BuildLabels has to be called again after either changes.
 */
#include "gui/panel/FrameQuickPhrases_Unit.h"

#include <QGuiApplication>
#include <QLayout>
#include <QMenu>
#include <QMouseEvent>
#include <QScreen>

#include "gui/common/zGuiFont.h"
#include "gui/common/zQtText.h"
#include "core/data/Unit_DataGlobals.h"
#include "core/data/Unit_Sys.h"
#include "gui/knowledge/Unit_QuickSendButton.h"
#include "gui/lists/DlgPublicLists_Unit.h"
#include "core/ui/Unit_KnowledgeCommands.h"
#include "core/ui/Unit_QuickPhraseBar.h"

namespace {

const char* const MoreCaption = "[更多]";
const char* const RawLineProperty = "quilletRawLine";

// Line breaks become plain \n for display only; the line that gets sent is taken from the
// unconverted text.
QString ToolTipText(const std::string& AText) {
  QString Text = Q(AText);
  Text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  return Text;
}

}  // namespace

TPhraseLabel::TPhraseLabel(QWidget* AParent) : QLabel(AParent) {
  setAlignment(Qt::AlignCenter);
  setCursor(Qt::PointingHandCursor);
  setAutoFillBackground(false);
}

void TPhraseLabel::mouseReleaseEvent(QMouseEvent* AEvent) {
  QLabel::mouseReleaseEvent(AEvent);
  // A release outside the label doesn't count, so a press can be cancelled by dragging off before
  // letting go.
  if (AEvent->button() == Qt::LeftButton && rect().contains(AEvent->position().toPoint())) emit clicked();
}

void TPhraseLabel::enterEvent(QEnterEvent* AEvent) {
  QLabel::enterEvent(AEvent);
  QPalette P = palette();
  P.setColor(QPalette::Window, QColor(0, 255, 0));
  setPalette(P);
  setAutoFillBackground(true);
}

void TPhraseLabel::leaveEvent(QEvent* AEvent) {
  QLabel::leaveEvent(AEvent);
  // Back to the template's black text, no style, the parent's colour.
  QFont F = font();
  F.setBold(false);
  F.setItalic(false);
  F.setUnderline(false);
  setFont(F);
  // An empty palette drops the colours set on this label, the green included, so that palette()
  // below starts from the inherited ones.
  setPalette(QPalette());
  QPalette P = palette();
  P.setColor(QPalette::WindowText, Qt::black);
  setPalette(P);
  setAutoFillBackground(false);
}

TFrameQuickPhrases::TFrameQuickPhrases(QWidget* AParent, TKnowledgeCommands& ACommands)
    : QWidget(AParent),
      lblPhraseMode(new QLabel(this)),
      lblPhraseMore(new TPhraseLabel(this)),
      PopupMenu1(new QMenu(this)),
      popSendMod(nullptr),
      popPublicPhrasesSetting(nullptr),
      FCommands(ACommands) {
  setObjectName(QStringLiteral("frmQuickPhrases"));
  QPalette Face = palette();
  Face.setColor(QPalette::Window, Qt::white);
  setPalette(Face);
  setAutoFillBackground(true);

  lblPhraseMode->setObjectName(QStringLiteral("lblPhraseMode"));
  ApplySongTiFont(lblPhraseMode);
  lblPhraseMode->setGeometry(4, 4, 29, TQuickPhraseBar::LabelHeight);
  lblPhraseMode->hide();

  lblPhraseMore->setObjectName(QStringLiteral("lblPhraseMore"));
  ApplySongTiFont(lblPhraseMore);
  lblPhraseMore->setText(QString::fromUtf8(MoreCaption));
  const int MoreWidth = lblPhraseMore->fontMetrics().horizontalAdvance(lblPhraseMore->text()) + 4;
  lblPhraseMore->setGeometry(TQuickPhraseBar::MoreDesignLeft, TQuickPhraseBar::MoreDesignTop, MoreWidth,
                             TQuickPhraseBar::LabelHeight);
  connect(lblPhraseMore, &TPhraseLabel::clicked, this, &TFrameQuickPhrases::lblPhraseMoreClick);

  PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
  popSendMod = PopupMenu1->addAction(QStringLiteral("发送短语"));
  popSendMod->setObjectName(QStringLiteral("popSendMod"));
  // The phrase items copy its picture: the send button's green arrow.
  popSendMod->setIcon(QIcon(QuickSendPicture("QuickSend_Green_bmp")));
  // Stays in the menu though hidden: it lends its icon to the phrase items and marks the place
  // they are inserted before.
  popSendMod->setVisible(false);
  PopupMenu1->addSeparator();
  popPublicPhrasesSetting =
      PopupMenu1->addAction(QStringLiteral("快捷短语设置"), this, &TFrameQuickPhrases::popPublicPhrasesSettingClick);
  popPublicPhrasesSetting->setObjectName(QStringLiteral("popPublicPhrasesSetting"));
}

TPhraseLabel* TFrameQuickPhrases::MakeLabel() {
  auto* Label = new TPhraseLabel(this);
  Label->setObjectName(QStringLiteral("lblPhrase"));
  // Takes the font from lblPhraseMode, the same label whose metrics give BuildLabels its column
  // width, so text and layout agree.
  Label->setFont(lblPhraseMode->font());
  Label->setCursor(lblPhraseMode->cursor());
  return Label;
}

std::vector<TPhraseLabel*> TFrameQuickPhrases::PhraseLabels() const {
  std::vector<TPhraseLabel*> Labels;
  // Every direct TPhraseLabel child except [更多] counts as a phrase label, so no separate list has
  // to be kept in step.
  for (TPhraseLabel* Label : findChildren<TPhraseLabel*>(QString(), Qt::FindDirectChildrenOnly))
    if (Label != lblPhraseMore) Labels.push_back(Label);
  return Labels;
}

void TFrameQuickPhrases::ClearLabels() {
  // The loop runs over a returned vector, not the live child list, so deleting labels doesn't
  // disturb it.
  for (TPhraseLabel* Label : PhraseLabels()) delete Label;
}

void TFrameQuickPhrases::BuildLabels() {
  ClearLabels();
  if (Sys == nullptr) return;
  // The width is the one the panel gives the bar, not a default.
  if (window()->layout() != nullptr) window()->layout()->activate();
  // One column is as wide as a capital A in the bar's font.
  const int ColumnWidth = lblPhraseMode->fontMetrics().horizontalAdvance(QLatin1Char('A'));
  const TQuickPhraseBar::TLayout Layout =
      TQuickPhraseBar::Layout(Sys->QuickPhrasesText, width(), ColumnWidth, lblPhraseMore->width());
  for (const TQuickPhraseBar::TLabel& Item : Layout.Labels) {
    TPhraseLabel* Label = MakeLabel();
    Label->setText(Q(Item.Caption));
    Label->setToolTip(ToolTipText(Item.Hint));
    Label->setGeometry(Item.Left, Item.Top, Item.Width, TQuickPhraseBar::LabelHeight);
    // Layout is local to this call, so the click handler needs its own copy of the line.
    const std::string Hint = Item.Hint;
    connect(Label, &TPhraseLabel::clicked, this, [this, Hint] {
      if (!Hint.empty()) Sub_SendLine(Hint);
    });
    // A child added to a parent that is already visible stays hidden until it is shown.
    Label->show();
  }
  // With no phrases, [更多] keeps its last position.
  if (!Layout.Labels.empty()) lblPhraseMore->move(Layout.MoreLeft, Layout.MoreTop);
}

bool TFrameQuickPhrases::Sub_SendLine(const std::string& ALine) {
  // Required by SendListLine but dropped here: a caller learns only whether the line was sent, not
  // why it was refused.
  std::string Refusal;
  return TKnowledgeSend::SendListLine(TListKind::lkQuickPhrases, ALine, TSendHow::shSend, Refusal);
}

void TFrameQuickPhrases::FillPhraseMenu() {
  // The phrase items of the previous opening go first.
  for (QAction* Action : PopupMenu1->actions()) {
    if (Action == popSendMod) break;
    PopupMenu1->removeAction(Action);
    delete Action;
  }
  if (Sys == nullptr) return;
  for (const TQuickPhraseBar::TMenuEntry& Entry : TQuickPhraseBar::MenuEntries(Sys->QuickPhrasesText)) {
    if (Entry.IsSeparator) {
      // Inserting each entry directly before popSendMod keeps them in list order.
      PopupMenu1->insertSeparator(popSendMod);
      continue;
    }
    auto* Item = new QAction(Q(Entry.Caption), PopupMenu1);
    Item->setIcon(popSendMod->icon());
    Item->setProperty(RawLineProperty, Q(Entry.RawLine));
    connect(Item, &QAction::triggered, this,
            [this, Raw = Entry.RawLine] { Sub_SendLine(Raw); });
    PopupMenu1->insertAction(popSendMod, Item);
  }
}

void TFrameQuickPhrases::lblPhraseMoreClick() {
  FillPhraseMenu();
  const QPoint BottomLeft = lblPhraseMore->mapToGlobal(QPoint(0, lblPhraseMore->height()));
  const QScreen* Screen = screen() != nullptr ? screen() : QGuiApplication::primaryScreen();
  // Without a screen, a width of 1048576 pixels stands in for the real one.
  const int ScreenWidth = Screen != nullptr ? Screen->geometry().width() : 1 << 20;
  PopupMenu1->popup(
      QPoint(TQuickPhraseBar::PopupX(ScreenWidth, BottomLeft.x(), lblPhraseMore->width()), BottomLeft.y()));
}

void TFrameQuickPhrases::popPublicPhrasesSettingClick() {
  // A stored list is announced; the panel rebuilds the bar then.
  TDlgQuickPhrases_UI::Show(window(), FCommands);
}
