/*
 * Runs the settings dialog: it loads the active setting into the tabs and stores it again on OK.
 * Show creates the form, applies the tab filter and executes it; the first showEvent then fills
 * the frames and builds the navigation tree. That tree is hidden, yet its current node decides
 * which tabs can be seen. CanAccept checks the input, protects a new team password, changes the
 * setting in memory and stores it, putting the earlier text back if storing fails. The general,
 * team and chat window frames hold the edits until then.
 */
#include "gui/settings/FormSetting_Unit.h"

#include <QHBoxLayout>
#include <QTabWidget>
#include <QTreeWidget>

#include "core/app/Unit_App.h"
#include "core/app/Unit_Procedure.h"
#include "core/app/zVarMan.h"
#include "core/db/zAnyDB_Firedac_Firebird.h"
#include "core/detection/Unit_AssistantPanel.h"
#include "core/platform/zPlatform.h"
#include "core/platform/zUserDialogs.h"
#include "core/settings/Unit_SettingField.h"
#include "core/team/Unit_TeamPassword.h"
#include "core/team/Unit_TeamSettings.h"
#include "gui/common/zOffGuiThread.h"
#include "gui/common/zQtText.h"
#include "gui/common/zWidgetHandle.h"
#include "gui/settings/FrameChatWindowsSetting_Unit.h"
#include "gui/settings/FrameGeneralSetting_Unit.h"
#include "gui/settings/FrameTeamSetting_Unit.h"
#include "gui/settings/zMenuTreeBuilder_PageControl.h"

namespace {

QWidget* AddPage(QTabWidget* APages, const QString& AName, const QString& ACaption, const QString& AHint) {
  auto* Page = new QWidget(APages);
  Page->setObjectName(AName);
  const int Index = APages->addTab(Page, ACaption);
  APages->setTabToolTip(Index, AHint);
  return Page;
}

void FillPage(QWidget* APage, QWidget* AFrame) {
  auto* Layout = new QHBoxLayout(APage);
  Layout->setContentsMargins(0, 0, 0, 0);
  Layout->addWidget(AFrame);
}

}  // namespace

// The width passed on is 616 - 141 = 475. Members are initialised in the order of their
// declaration, so layoutClient has to stay declared before the widgets that take it as parent.
TFormSetting::TFormSetting(QWidget* AOwner)
    // The navigation tree stays hidden, and the window is narrower by its width.
    : TBaseDlgOKCancel(AOwner, DesignClientWidth - TreeWidth, DesignClientHeight),
      layoutClient(new QWidget(this)),
      tvLeft(new QTreeWidget(layoutClient)),
      pnlSpliter(new QWidget(layoutClient)),
      PageControl1(new QTabWidget(layoutClient)) {
  setObjectName(QStringLiteral("FormSetting"));
  setWindowTitle(QStringLiteral("参数设置/选项"));
  layoutClient->setObjectName(QStringLiteral("layoutClient"));
  tvLeft->setObjectName(QStringLiteral("tvLeft"));
  pnlSpliter->setObjectName(QStringLiteral("pnlSpliter"));
  PageControl1->setObjectName(QStringLiteral("PageControl1"));
  // The client area ends where the base class's button strip begins, so pnlOKCancel must have its
  // place before this line runs.
  layoutClient->setGeometry(0, 0, width(), pnlOKCancel->y());
  auto* Layout = new QHBoxLayout(layoutClient);
  Layout->setContentsMargins(8, 8, 8, 0);
  Layout->setSpacing(0);
  tvLeft->setFixedWidth(TreeWidth);
  tvLeft->setHeaderHidden(true);
  tvLeft->setRootIsDecorated(false);
  tvLeft->setEditTriggers(QAbstractItemView::NoEditTriggers);
  pnlSpliter->setFixedWidth(4);
  Layout->addWidget(tvLeft);
  Layout->addWidget(pnlSpliter);
  Layout->addWidget(PageControl1, 1);
  tvLeft->hide();
  pnlSpliter->hide();
  PageControl1->setStyleSheet(QStringLiteral("QTabBar::tab { height: 18px; min-width: 60px; }"));

  SheetGeneral = AddPage(PageControl1, QStringLiteral("SheetGeneral"), QStringLiteral("常规"), QStringLiteral("选项"));
  SheetTeam = AddPage(PageControl1, QStringLiteral("SheetTeam"), QStringLiteral("团队"), QStringLiteral("选项"));
  SheetQQ = AddPage(PageControl1, QStringLiteral("SheetQQ"), QStringLiteral("腾迅QQ"), QStringLiteral("软件"));
  // These four tabs carry no frame and no object name, and no member points to them; they can be
  // reached only by index or caption.
  for (const QString& Caption :
       {QStringLiteral("营销QQ"), QStringLiteral("微信电脑版"), QStringLiteral("淘宝旺旺"), QStringLiteral("阿里千牛")})
    AddPage(PageControl1, QString(), Caption, QStringLiteral("软件"));
  // Without an App object the autostart box starts as off.
  frmGeneral = new TFrameGeneralSetting(SheetGeneral, App != nullptr && App->IsAutoRun());
  FillPage(SheetGeneral, frmGeneral);
  frmTeam = new TFrameTeamSetting(SheetTeam);
  FillPage(SheetTeam, frmTeam);
  frmQQ = new TFrameQQSetting(SheetQQ);
  FillPage(SheetQQ, frmQQ);
  SheetChatWindows =
      AddPage(PageControl1, QStringLiteral("SheetChatWindows"), Q(TChatWindowsPage::Caption), QStringLiteral("选项"));
  // Both callers own the window by the panel: "试一下" docks it.
  frmChatWindows = new TFrameChatWindowsSetting(SheetChatWindows, dynamic_cast<TAssistantPanel*>(AOwner));
  FillPage(SheetChatWindows, frmChatWindows);
  PageControl1->setCurrentWidget(SheetGeneral);
}

// An empty text leaves the tabs as they are. TabsToShow has to answer with one flag per caption in
// the same order, since the tab index is used directly as the index into its result.
void TFormSetting::Init_ShowTabs(const std::string& ATabsText) {
  if (ATabsText.empty()) return;
  std::vector<std::string> Captions;
  for (int I = 0; I < PageControl1->count(); ++I) Captions.push_back(U(PageControl1->tabText(I)));
  const std::vector<bool> Shown = TabsToShow(Captions, ATabsText);
  for (int I = 0; I < PageControl1->count(); ++I) PageControl1->setTabVisible(I, Shown[static_cast<std::size_t>(I)]);
}

// The two directions are not mirror images. Reading into the controls fills the general, team and
// chat window frames, while writing back leaves out the team's values: they need a protected
// password first and are saved by CanAccept.
void TFormSetting::AccessControls_AllFrames(TReadOrWriteForAccessControl AOperation) {
  TSettingField* Setting = FindActiveSetting();
  if (Setting == nullptr) return;
  frmGeneral->AccessControls(AOperation, *Setting);
  if (AOperation == TReadOrWriteForAccessControl::rwDisplayToControl) {
    frmTeam->Display(*Setting);
    frmChatWindows->Display(Setting->ChatWindows->Entries());
  } else {
    Setting->ChatWindows->SetEntries(frmChatWindows->Page().Entries());
  }
}

void TFormSetting::BuildTree() {
  tvLeft->clear();
  TPageControlTreeBuilder_ForRz(tvLeft).Build_NoImages(PageControl1);
  tvLeft->expandAll();
  // The first child of the first node is preselected, because ShowSelectedSheet does nothing
  // without a current node.
  if (QTreeWidgetItem* First = tvLeft->topLevelItem(0)) {
    tvLeft->scrollToItem(First);
    if (First->childCount() > 0) {
      tvLeft->setCurrentItem(First->child(0));
      tvLeft->scrollToItem(First->child(0));
    }
  }
  ShowSelectedSheet();
}

// The node's UserRole data is taken as a tab index. With 0 (SheetGeneral) tabs 0 and 1 are
// visible, the second being SheetTeam; with 2 (SheetQQ) only that tab is. This sets the visibility
// of every tab anew, whatever Init_ShowTabs chose before.
void TFormSetting::ShowSelectedSheet() {
  QTreeWidgetItem* Node = tvLeft->currentItem();
  if (Node == nullptr) return;
  const int Index = Node->data(0, Qt::UserRole).toInt();
  if (Index < 0 || Index >= PageControl1->count()) return;
  PageControl1->setCurrentIndex(Index);
  // The team's page stands beside the chosen one: its tab is the way there.
  for (int I = 0; I < PageControl1->count(); ++I)
    PageControl1->setTabVisible(
        I, I == Index || (PageControl1->widget(I) == SheetTeam && PageControl1->widget(Index) == SheetGeneral));
}

void TFormSetting::FormActivate() {
  // A later show must not load the stored settings again, as that would overwrite what the user
  // has typed.
  if (FIsActivated) return;
  FIsActivated = true;
  AccessControls_AllFrames(TReadOrWriteForAccessControl::rwDisplayToControl);
  // This hides all tabs but the chosen ones, so the chat windows tab can be made visible only
  // afterwards.
  BuildTree();
  // The tree stays hidden: the added chat windows keep their tab beside "常规".
  PageControl1->setTabVisible(PageControl1->indexOf(SheetChatWindows), true);
}

void TFormSetting::showEvent(QShowEvent* AEvent) {
  TBaseDlgOKCancel::showEvent(AEvent);
  FormActivate();
}

// Steps that can fail without touching the setting come first: the check of the chat windows, then
// the password. Only after both is the setting changed in memory, so the early returns have
// nothing to undo.
bool TFormSetting::CanAccept() {
  TSettingField* Setting = FindActiveSetting();
  if (Setting == nullptr) return false;
  const std::string Wrong = frmChatWindows->Page().CheckAll();
  if (!Wrong.empty()) {
    PageControl1->setCurrentWidget(SheetChatWindows);
    TProcedure::MsgBox(WidgetHandle(this), Wrong, TChatWindowsPage::Caption, MsgBoxFlag::IconWarning);
    return false;
  }
  // A new team password becomes a token first (the secret store may make
  // us wait); the team's values then go in with the general page's store.
  const TTeamSettings::TValues Team = frmTeam->Values();
  std::string Token;
  if (!Team.NewPassword.empty() && App != nullptr) {
    // The team's values were read above; disabling the window keeps the controls from drifting
    // away from them during the wait.
    setEnabled(false);
    const std::string KeyPath = App->DataPath + TTeamPassword::KeyFileName;
    // The worker gets its own copies of the path and the password and touches no member of the
    // form.
    const std::optional<std::string> Protected = RunOffGuiThread([KeyPath, Password = Team.NewPassword] {
      return TTeamPassword(KeyPath, &TPlatform::System()).Protect(Password);
    });
    setEnabled(true);
    // The program is leaving: nothing is stored.
    if (!Protected) return false;
    // No value and an empty token are two different failures: the first ends silently, the second
    // is told to the user.
    Token = *Protected;
    if (Token.empty()) {
      TProcedure::MsgBox(WidgetHandle(this), TTeamSettings::PasswordNotKept, "团队", MsgBoxFlag::IconStop);
      return false;
    }
  }
  // Must be taken before SaveToMemory and SetEntries, since it is what a failed store puts back.
  const std::string Before = Setting->BlobText();
  const bool TeamChanged = TTeamSettings::SaveToMemory(Team, Token, *Setting);
  // The added chat windows are stored together with the rest.
  Setting->ChatWindows->SetEntries(frmChatWindows->Page().Entries());
  if (TGeneralSettings::Store(frmGeneral->Values(), *Setting, [](bool AValue) {
        if (App != nullptr) App->SetAutoRun(AValue);
      })) {
    // Kept only after a successful store, so that Show never announces team settings that were
    // rolled back.
    FTeamChanged = TeamChanged;
    return true;
  }
  Setting->SetBlobText(Before);
  const std::string Why = AnyDB != nullptr ? AnyDB->LastExceptionMessage : std::string();
  TProcedure::MsgBox(WidgetHandle(this), "设置没有保存到数据库。#13#10#13#10" + Why, "数据库", MsgBoxFlag::IconStop);
  return false;
}

bool TFormSetting_UI::Show(QWidget* AOwner, const std::string& ATabsText) {
  bool TeamChanged = false;
  // The inner block destroys the form before OnTeamChanged runs, so the callback never meets a
  // settings window still open. The results are copied out first, and the callback may be unset.
  bool Accepted = false;
  {
    TFormSetting Form(AOwner);
    Form.Init_ShowTabs(ATabsText);
    Accepted = Form.exec() == QDialog::Accepted;
    TeamChanged = Accepted && Form.FTeamChanged;
  }
  if (TeamChanged && OnTeamChanged) OnTeamChanged();
  return Accepted;
}
