/*
 * Runs the main form against a scripted desktop and a temporary program folder, so that a test can
 * take the program from start to exit in one process. The constructor installs the platform
 * services and has to precede Start(); the destructor takes them back once the form is gone.
 * Around this sit helpers that answer modal dialogs from a timer, dock a scripted chat window,
 * read the database after Exit(), and press controls found by object name after checking that a
 * user could press them.
 */
#include "GuiFixture.h"

#include <QAction>
#include <QDialog>
#include <QMenu>
#include <QTimer>

#include "core/app/Unit_App.h"
#include "core/app/Unit_Copyright.h"
#include "core/db/DmDB_Unit.h"
#include "core/db/zAnyDB_Firedac_Firebird.h"
#include "core/db/zAnyDataSet.h"
#include "core/detection/Unit_DetectionGlobals.h"
#include "core/platform/zPlatform.h"
#include "core/settings/Unit_SettingField.h"
#include "core/util/xStr.h"

TGuiFixture::TGuiFixture() {
  TPlatform::SetWindowSystem(&Desktop);
  TPlatform::SetKeyboard(&Desktop);
  TPlatform::SetClipboard(&Desktop);
  TPlatform::SetSystem(&Desktop);
  // 50 GiB, 53,687,091,200 bytes; the ull suffix keeps the product from overflowing an int.
  Desktop.FreeBytes["/"] = 50ull * 1024 * 1024 * 1024;
  Desktop.DesktopFolderPath = ProgramFolder.FilePath("Desktop") + "/";
  // The maker's site (and so the update server) is a port nobody listens
  // on: the start-up's update question gets a refusal at once.
  FWebsiteBefore = TCopyright::DefaultWebsite();
  // This default is shared by the whole process, so the old value is saved first for the
  // destructor to put back.
  TCopyright::SetDefaultWebsite("http://127.0.0.1:9");
}

TGuiFixture::~TGuiFixture() {
  // The form goes while the desktop services and VarMan it was started with are still in place.
  MainForm.reset();
  VarMan.Clear();
  TPlatform::SetWindowSystem(nullptr);
  TPlatform::SetKeyboard(nullptr);
  TPlatform::SetClipboard(nullptr);
  TPlatform::SetSystem(nullptr);
  // These globals outlive the fixture: a window docked by DockTo() would otherwise still count as
  // docked in the next test.
  CurrentChatAssistant = nullptr;
  ChatWindowParams.Clear();
  TCopyright::SetDefaultWebsite(FWebsiteBefore);
}

TStartUpOptions TGuiFixture::Options() const {
  TStartUpOptions O;
  O.Location.ExeFilePath = ProgramFolder.FilePath("quillet");
  O.Location.DataFolder = ProgramFolder.FilePath("data");
  O.HomeFolder = ProgramFolder.FilePath("home");
  O.BackupFolder = ProgramFolder.FilePath("data/backup") + "/";
  return O;
}

// DatabaseCare is read here, so a test has to set it before calling Start(). Both settings must
// reach the form before FormCreate(), which carries out the start.
TStartUpResult TGuiFixture::Start() {
  MainForm = std::make_unique<TMainForm>(VarMan, Options());
  MainForm->SplashMilliSeconds = 0;
  MainForm->DatabaseCareEnabled = DatabaseCare;
  return MainForm->FormCreate();
}

void TGuiFixture::Exit() {
  if (MainForm) MainForm->ActionSystem_ExitExecute();
}

// Like the other lookups in the main form, this needs Start() first: Find() calls into the form
// without a null check.
QSystemTrayIcon* TGuiFixture::TrayIcon() const { return Find<QSystemTrayIcon>(MainForm.get(), "TrayIcon1"); }

QTimer* TGuiFixture::DetectTimer() const { return Find<QTimer>(MainForm.get(), "tmrDetectChatWindow"); }

QMenu* TGuiFixture::TrayMenu() const { return Find<QMenu>(MainForm.get(), "PopupMenuTray"); }

std::string TGuiFixture::FdbPath() const { return ProgramFolder.FilePath("data/knowledge.fdb"); }

// Fields are trimmed and joined with "|", so "a " and "b" give "a|b". An empty result can mean no
// rows or a failed connection; the latter is also recorded as a test failure.
std::vector<std::string> TGuiFixture::RowsAfterExit(const std::string& ASQL) {
  TDmDB Dm;
  TAnyDB_Firedac_Firebird DB;
  DB.BindConnection(&Dm.FDConnection1, &Dm.FDTransaction1);
  DB.SetConnectionParams_Local_UTF8(FdbPath());
  std::vector<std::string> Rows;
  if (!DB.OpenConnection(false)) {
    ADD_FAILURE() << DB.LastConnectionMessage;
    return Rows;
  }
  const auto Set = DB.DoSelect_DataSet(ASQL);
  for (Set->First(); Set->Active() && !Set->Eof(); Set->Next()) {
    std::string Row;
    for (int I = 0; I < Set->FieldCount(); ++I) Row += (I ? "|" : "") + TxStr::Trim(Set->Fields(I).AsString());
    Rows.push_back(Row);
  }
  DB.CloseConnection();
  return Rows;
}

// Call this before the step that opens the dialog: a modal dialog keeps that step from returning,
// and only its event loop lets the timer fire. Each call answers one dialog.
void TGuiFixture::WhenDialogOpens(std::function<void(QWidget*)> AAnswer) {
  auto* Poll = new QTimer;
  Poll->setInterval(10);
  QObject::connect(Poll, &QTimer::timeout, [Poll, Answer = std::move(AAnswer)] {
    QWidget* Dialog = QApplication::activeModalWidget();
    if (Dialog == nullptr || !Dialog->isVisible()) return;
    // Stopped before answering, because the answer may run an event loop of its own and a further
    // tick would answer twice. Deletion is deferred since the timer is still emitting.
    Poll->stop();
    Poll->deleteLater();
    Answer(Dialog);
  });
  Poll->start();
}

std::vector<std::string> TGuiFixture::MessageTexts() const {
  std::vector<std::string> Texts;
  for (const auto& Box : Dialogs.MessageBoxes()) Texts.push_back(Box.Text);
  return Texts;
}

TScriptedWindow TGuiFixture::WeChatChatWindow() {
  TScriptedWindow W;
  W.ClassName = "WeChatMainWndForPC";
  W.Text = "微信";
  // Left, top, right, bottom: a window 800 wide and 620 high.
  W.NormalRect = {100, 80, 900, 700};
  return W;
}

void TGuiFixture::DockTo(const TScriptedWindow& AWindow, const TChatAssistantList& AAssistants) {
  const TWnd Chat = Desktop.AddWindow(AWindow);
  Desktop.SetForeground(Chat);
  ChatWindowParams.Init_By(Chat);
  CurrentChatAssistant = AAssistants.GetMatchedAssistant(ChatWindowParams);
  ASSERT_NE(CurrentChatAssistant, nullptr);
  Desktop.ClearActions();
}

std::vector<std::string> TGuiFixture::ExpectedActions(const std::function<void()>& ASend) {
  const TClipboardContent Before = Desktop.ClipboardContent();
  Desktop.ClearActions();
  ASend();
  std::vector<std::string> Actions = Desktop.Actions();
  // Restored before the last clearing, so that nothing recorded by the restoring stays behind.
  Desktop.SetClipboardContent(Before);
  Desktop.ClearActions();
  return Actions;
}

namespace {

// Searches depth first and returns the first match, so an entry is found before the items of its
// own sub-menu. Texts must match exactly.
QAction* FindInMenu(QMenu* AMenu, const QString& ATextOrName) {
  for (QAction* Action : AMenu->actions()) {
    if (Action->isSeparator()) continue;
    if (Action->objectName() == ATextOrName || Action->text() == ATextOrName) return Action;
    if (Action->menu() != nullptr)
      if (QAction* Found = FindInMenu(Action->menu(), ATextOrName)) return Found;
  }
  return nullptr;
}

}  // namespace

void ClickOn(const QObject* AParent, const char* AName, Qt::MouseButton AButton) {
  auto* Control = AParent->findChild<QWidget*>(QString::fromUtf8(AName));
  ASSERT_NE(Control, nullptr) << AName;
  ASSERT_TRUE(Control->isEnabled()) << AName << " is disabled";
  QTest::mouseClick(Control, AButton, {}, Control->rect().center());
}

void Choose(const QObject* AParent, const char* AActionName) {
  auto* Action = AParent->findChild<QAction*>(QString::fromUtf8(AActionName));
  ASSERT_NE(Action, nullptr) << AActionName;
  bool InMenu = false;
  // trigger() needs no menu on screen, so the checks stand in for what a user would need: an entry
  // in some menu, visible and enabled.
  for (QObject* Holder : Action->associatedObjects()) InMenu = InMenu || qobject_cast<QMenu*>(Holder) != nullptr;
  ASSERT_TRUE(InMenu) << AActionName << " is in no menu";
  ASSERT_TRUE(Action->isVisible()) << AActionName << " is hidden";
  ASSERT_TRUE(Action->isEnabled()) << AActionName << " is disabled";
  Action->trigger();
}

bool MenuIsOpen() { return qobject_cast<QMenu*>(QApplication::activePopupWidget()) != nullptr; }

void ChooseInOpenMenu(const QString& ATextOrName) {
  auto* Menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
  ASSERT_NE(Menu, nullptr) << "no menu is open";
  // The outermost menu: a sub-menu open above it has the popup focus.
  while (auto* Parent = qobject_cast<QMenu*>(Menu->parentWidget())) {
    if (!Parent->isVisible()) break;
    Menu = Parent;
  }
  QMenu* Outer = Menu;
  // "SubMenu/Item": the item of the named sub-menu.
  const qsizetype Slash = ATextOrName.indexOf(QLatin1Char('/'));
  // "Tools/Open" has its slash at 5: left(5) names the sub-menu and mid(6) the item. The sub-menu
  // is matched by object name, among the outermost menu's entries.
  if (Slash > 0) {
    QMenu* Sub = nullptr;
    for (QAction* Item : Menu->actions())
      if (Item->menu() != nullptr && Item->menu()->objectName() == ATextOrName.left(Slash)) Sub = Item->menu();
    ASSERT_NE(Sub, nullptr) << ATextOrName.toStdString() << " in " << Menu->objectName().toStdString();
    ASSERT_TRUE(Sub->menuAction()->isVisible()) << ATextOrName.toStdString() << ": the sub-menu is hidden";
    Menu = Sub;
  }
  QAction* Action = FindInMenu(Menu, Slash > 0 ? ATextOrName.mid(Slash + 1) : ATextOrName);
  ASSERT_NE(Action, nullptr) << ATextOrName.toStdString() << " is not in the open menu";
  ASSERT_TRUE(Action->isVisible()) << ATextOrName.toStdString() << " is hidden";
  ASSERT_TRUE(Action->isEnabled()) << ATextOrName.toStdString() << " is disabled";
  // Closed first, because the triggered action may open a modal dialog and not return until that
  // is answered.
  Outer->close();
  Action->trigger();
}
