/*
 * Runs the reply panel: a fixed-size tool window with a menu, board buttons, a search field, one
 * knowledge tree per opened board, a quick phrase bar and a small page at the bottom. The
 * constructor lays out the widgets, but boards, search index and page wait for the first show
 * event, which runs FirstActivate. FActiveBoardID ties the button, the visible tree and the menu
 * commands together. Changes to the data come back through FChanges to TChangesToWidgets, which
 * updates buttons and trees. The window is either full or minimised, and either docked beside a
 * chat window or free.
 */
#include "gui/panel/FormRightAssistant_Unit.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QDialog>
#include <QFileDialog>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <ctime>
#include <filesystem>

#include "core/app/Unit_App.h"
#include "core/app/Unit_Copyright.h"
#include "core/app/Unit_Procedure.h"
#include "core/app/zVarMan.h"
#include "core/data/Unit_Board.h"
#include "core/data/Unit_DataGlobals.h"
#include "core/data/Unit_Sys.h"
#include "core/data/Unit_TeamKeys.h"
#include "core/data/Unit_TeamStore.h"
#include "core/db/zAnyDB_Firedac_Firebird.h"
#include "core/db/zDataFile.h"
#include "core/detection/Unit_ChatAssistant.h"
#include "core/detection/Unit_DetectionGlobals.h"
#include "core/platform/zPlatform.h"
#include "core/platform/zSystemServices.h"
#include "core/platform/zUserDialogs.h"
#include "core/settings/Unit_SettingField.h"
#include "core/ui/Unit_BoardCommands.h"
#include "core/ui/Unit_BottomPage.h"
#include "core/ui/Unit_KnowledgeCommands.h"
#include "core/ui/Unit_KnowledgeSearch.h"
#include "core/ui/Unit_WindowPlacement.h"
#include "core/util/xDateTime.h"
#include "core/util/xFile.h"
#include "gui/about/DlgAbout_Unit.h"
#include "gui/common/zGuiFont.h"
#include "gui/common/zQtText.h"
#include "gui/common/zWidgetHandle.h"
#include "gui/dialogs/DlgBoard_Unit.h"
#include "gui/knowledge/FrameKnowledge_Unit.h"
#include "gui/lists/DlgPublicLists_Unit.h"
#include "gui/panel/FrameQuickPhrases_Unit.h"
#include "gui/panel/FrameSearch_Unit.h"
#include "gui/panel/zBoardButtonGroup.h"
#include "gui/panel/zBottomPageBrowser.h"
#include "gui/settings/FormSetting_Unit.h"

// Set by the constructor; the destructor clears it only if it still points to that panel.
TFormRightAssistant* FormRightAssistant = nullptr;

namespace {

constexpr int MinPanelWidth = 201;
// Height without the menu bar, which SetAssistantWindowState adds; it is also the least client
// height a docked panel may get.
constexpr int MinPanelHeight = 73;

QFrame* Bevel(QWidget* AParent, const QString& AName) {
  auto* Line = new QFrame(AParent);
  Line->setObjectName(AName);
  Line->setFrameShape(QFrame::HLine);
  Line->setFrameShadow(QFrame::Sunken);
  Line->setFixedHeight(2);
  return Line;
}

// The indexes are those of the menu items MenuUseAssistant0 to 4, so the order here and in
// CreateMenus must match. Any index outside 0 to 3 gives the last setting.
TSettingPart_Software* AssistantSetting(int AIndex) {
  TSettingField& S = ActiveSetting();
  switch (AIndex) {
    case 0: return S.QQ;
    case 1: return S.QQCRM;
    case 2: return S.AliIM;
    case 3: return S.AliWorkBench;
    default: return S.WeChat;
  }
}

}  // namespace

// Gives nullptr for a board whose tree has not been made yet, which SetActiveBoardID takes as the
// sign to make it.
TFrameKnowledge* TFrameKnowledgeList::FindFrame_ByBoardID(std::int32_t ABoardID) const {
  for (TFrameKnowledge* Frame : FItems)
    if (Frame->BoardID() == ABoardID) return Frame;
  return nullptr;
}

// Also shows the matching frame. An ID that no frame has hides them all.
bool TFrameKnowledgeList::HideOtherFrame(std::int32_t AActiveBoardID) {
  for (TFrameKnowledge* Frame : FItems) Frame->setVisible(Frame->BoardID() == AActiveBoardID);
  return true;
}

void TFrameKnowledgeList::DeleteFrameAndFree_ByBoardID(std::int32_t ABoardID) {
  TFrameKnowledge* Frame = FindFrame_ByBoardID(ABoardID);
  if (Frame == nullptr) return;
  // Taken out of the list before the delete, so that FItems does not hold a pointer to a freed
  // frame.
  std::erase(FItems, Frame);
  delete Frame;
}

// Tells the panel's widgets what changed: the trees of every board, the
// board buttons and the quick bar.
class TFormRightAssistant::TChangesToWidgets final : public TKnowledgeChanges {
 public:
  explicit TChangesToWidgets(TFormRightAssistant& APanel) : FPanel(APanel) {}

  // Goes to the frame of every board opened so far, not just the visible one, so that a hidden
  // tree is told too before its board is chosen again.
  void ItemPut(std::int32_t AKnowledgeID) override {
    for (TFrameKnowledge* Frame : Frames()) Frame->ItemPut(AKnowledgeID);
  }
  void ItemRemoved(std::int32_t AKnowledgeID) override {
    for (TFrameKnowledge* Frame : Frames()) Frame->ItemRemoved(AKnowledgeID);
  }
  void FolderPut(std::int32_t AFolderID) override {
    for (TFrameKnowledge* Frame : Frames()) Frame->FolderPut(AFolderID);
  }
  void FolderRemoved(std::int32_t AFolderID) override {
    for (TFrameKnowledge* Frame : Frames()) Frame->FolderRemoved(AFolderID);
  }
  // Serves new and changed boards alike. A board with a button gets a new caption; for one
  // without, a button is added while there are fewer than MaxBoardCount, and a panel with no
  // active board then switches to it.
  void BoardPut(std::int32_t ABoardID) override {
    if (FPanel.Button_Find(ABoardID) >= 0) {
      FPanel.Button_RefreshOneBoardCaption(ABoardID);
      return;
    }
    const TBoard* Board = BoardList != nullptr ? BoardList->Find_ByBoardID(ABoardID) : nullptr;
    if (Board != nullptr && FPanel.ButtonGroup1->Count() < TBoardCommands::MaxBoardCount) FPanel.Button_AddOne(*Board);
    // The first board of an empty panel (a restored database) is shown.
    if (Board != nullptr && FPanel.FActiveBoardID == 0) FPanel.SetActiveBoardID(ABoardID);
  }
  void BoardRemoved(std::int32_t ABoardID) override { FPanel.BoardRemoved(ABoardID); }
  void PictureRenamed(const std::string&, const std::string&) override {
    for (TFrameKnowledge* Frame : Frames()) Frame->RefreshKnowledgeRows();
  }
  // The quick phrase list is the one whose labels stand on the panel; the other kinds need no
  // redraw here.
  void ListSaved(TListKind AKind) override {
    if (AKind == TListKind::lkQuickPhrases) FPanel.frmQuickPhrases->BuildLabels();
  }

 private:
  // A copy: a frame may go while the change is told.
  std::vector<TFrameKnowledge*> Frames() const { return FPanel.frmList.Items(); }
  TFormRightAssistant& FPanel;
};

TFormRightAssistant::TFormRightAssistant()
    : QWidget(nullptr, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      FSearch(std::make_unique<TKnowledgeSearch>()),
      FChangesToWidgets(std::make_unique<TChangesToWidgets>(*this)),
      MainMenu1(new QMenuBar(this)),
      MenuForBoard(new QMenu(this)),
      MenuSetting(nullptr),
      ButtonGroup1(new TBoardButtonGroup(this)),
      frmSearch(nullptr),
      pnlFrames(new QWidget(this)),
      pnlPhrases(new QWidget(this)),
      frmQuickPhrases(new TFrameQuickPhrases(pnlPhrases, FCommands)),
      lblTeamStatus(new QLabel(this)),
      pnlBottom(new QWidget(this)),
      wbBottom(new TBottomPageBrowser(pnlBottom)),
      pnlMin(new QWidget(this)),
      btnToRight(new QPushButton(QStringLiteral("还原窗口"), pnlMin)),
      SpeedButton2(new QPushButton(QStringLiteral("设置选项"), pnlMin)),
      tmrDelayNavigate(new QTimer(this)) {
  FormRightAssistant = this;
  FChanges.Listen(FSearch.get());
  FChanges.Listen(FChangesToWidgets.get());
  // Needs FSearch, which the initialiser list has made by now. It is also deleted by hand in the
  // destructor.
  frmSearch = new TFrameSearch(this, *FSearch);
  setObjectName(QStringLiteral("FormRightAssistant"));
  ApplySongTiFont(this);
  setAttribute(Qt::WA_QuitOnClose, false);
  setWindowTitle(Q(Copyright != nullptr ? Copyright->MakeMainFormTitle() : TCopyright().MakeMainFormTitle()));
  QPalette Face = palette();
  Face.setColor(QPalette::Window, QApplication::palette().color(QPalette::Button));
  setPalette(Face);
  setAutoFillBackground(true);

  MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
  MenuForBoard->setObjectName(QStringLiteral("MenuForBoard"));
  pnlFrames->setObjectName(QStringLiteral("pnlFrames"));
  pnlPhrases->setObjectName(QStringLiteral("pnlPhrases"));
  frmQuickPhrases->setObjectName(QStringLiteral("frmQuickPhrases"));
  pnlBottom->setObjectName(QStringLiteral("pnlBottom"));
  wbBottom->setObjectName(QStringLiteral("wbBottom"));
  pnlMin->setObjectName(QStringLiteral("pnlMin"));
  btnToRight->setObjectName(QStringLiteral("btnToRight"));
  SpeedButton2->setObjectName(QStringLiteral("SpeedButton2"));
  tmrDelayNavigate->setObjectName(QStringLiteral("tmrDelayNavigate"));

  auto* Layout = new QVBoxLayout(this);
  Layout->setContentsMargins(0, 0, 0, 0);
  Layout->setSpacing(0);
  // A menu bar set on the layout takes its height from the client area, hence the menu height
  // added to the sizes below and in SetAssistantWindowState.
  Layout->setMenuBar(MainMenu1);
  Layout->addWidget(ButtonGroup1);
  Layout->addWidget(frmSearch);
  auto* FramesLayout = new QGridLayout(pnlFrames);
  FramesLayout->setContentsMargins(0, 0, 0, 0);
  Layout->addWidget(pnlFrames, 1);
  // SetAssistantWindowState looks this line up by its name, so a rename has to be made in both
  // places.
  Layout->addWidget(Bevel(this, QStringLiteral("Bevel2")));
  pnlPhrases->setFixedHeight(40);
  auto* PhrasesLayout = new QVBoxLayout(pnlPhrases);
  PhrasesLayout->setContentsMargins(0, 0, 0, 0);
  PhrasesLayout->addWidget(frmQuickPhrases);
  Layout->addWidget(pnlPhrases);
  lblTeamStatus->setObjectName(QStringLiteral("lblTeamStatus"));
  lblTeamStatus->setContentsMargins(4, 1, 4, 1);
  lblTeamStatus->hide();
  Layout->addWidget(lblTeamStatus);
  pnlBottom->setFixedHeight(76);
  auto* BottomLayout = new QVBoxLayout(pnlBottom);
  BottomLayout->setContentsMargins(0, 0, 0, 0);
  BottomLayout->setSpacing(0);
  BottomLayout->addWidget(Bevel(pnlBottom, QStringLiteral("Bevel1")));
  BottomLayout->addWidget(wbBottom);
  Layout->addWidget(pnlBottom);
  wbBottom->setFrameShape(QFrame::NoFrame);
  wbBottom->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  connect(wbBottom, &TBottomPageBrowser::Loaded, this, &TFormRightAssistant::PageFinished);
  connect(wbBottom, &QTextBrowser::anchorClicked, this, [this](const QUrl& AUrl) {
    // The link is judged together with the address of the page last shown; an empty result means
    // it is not opened.
    const std::string Url = BottomPageLinkUrl(U(FLastPageUrl), U(AUrl.toString(QUrl::FullyEncoded)));
    if (!Url.empty()) TPlatform::System().OpenAddress(Url);
  });

  pnlMin->setGeometry(0, 0, MinPanelWidth, MinPanelHeight);
  // The two buttons leave equal margins in the 201 wide panel: 16 on the left, and 201 - (104 +
  // 81) = 16 on the right.
  btnToRight->setGeometry(16, 24, 81, 25);
  SpeedButton2->setGeometry(104, 24, 81, 25);
  pnlMin->hide();
  OnOpenSettings = [this] { Sub_Settings(); };
  // Asks for the keys held at the moment of the call, not those of the last event handled.
  IsCtrlDown = [] { return (QGuiApplication::queryKeyboardModifiers() & Qt::ControlModifier) != 0; };
  connect(btnToRight, &QPushButton::clicked, this,
          [this] { SetAssistantWindowState(TRightAssistantWindowState::rsRight); });
  connect(SpeedButton2, &QPushButton::clicked, this, [this] {
    if (OnOpenSettings) OnOpenSettings();
  });

  CreateMenus();
  // Captures this, so the destructor clears it before the search field is deleted.
  FSearch->OnChanged = [this] { frmSearch->IndexChanged(); };
  connect(frmSearch, &TFrameSearch::SearchingChanged, this, &TFormRightAssistant::OnSearchingChanged);
  connect(frmSearch, &TFrameSearch::Dismissed, this, [this] {
    if (TFrameKnowledge* Frame = ActiveFrame()) Frame->FocusTree();
  });
  auto* Find = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_F), this);
  Find->setObjectName(QStringLiteral("ShortcutFind"));
  Find->setContext(Qt::WindowShortcut);
  connect(Find, &QShortcut::activated, this, [this] { frmSearch->FocusField(); });
  connect(ButtonGroup1, &TBoardButtonGroup::ButtonClicked, this, &TFormRightAssistant::OnButtonClicked);
  connect(ButtonGroup1, &TBoardButtonGroup::RightReleased, this, &TFormRightAssistant::OnButtonRightReleased);
  connect(ButtonGroup1, &TBoardButtonGroup::Reordered, this, &TFormRightAssistant::OnButtonsReordered);

  tmrDelayNavigate->setInterval(1000);
  tmrDelayNavigate->setSingleShot(true);
  connect(tmrDelayNavigate, &QTimer::timeout, this, &TFormRightAssistant::LoadBottomPage);

  setFixedSize(DesignClientWidth, DesignClientHeight + MainMenu1->sizeHint().height());
  // Read after setFixedSize has taken effect; the two values are the size to go back to when the
  // panel is free.
  FWidthOfDesigning = width();
  FHeightOfDesigning = height();
  const TPoint P = TWindowPlacement::PanelAtCreation(TPlatform::System().WorkArea(), width(), height());
  move(P.X, P.Y);
}

// The orders are saved first, while the buttons and trees they are read from still exist. The
// shortcut goes next, since its callback uses this panel.
TFormRightAssistant::~TFormRightAssistant() {
  SaveSortText_Board();
  SaveSortText_Folder();
  TPlatform::System().UnregisterGlobalShortcut();
  // Nothing is told to widgets that are going.
  FChanges.StopListening(FChangesToWidgets.get());
  // The field and list refer to the search; they go before it.
  FSearch->OnChanged = nullptr;
  // QWidget deletes the remaining children only after this class's members are gone, which is too
  // late for a widget that refers to FSearch.
  delete frmSearch;
  frmSearch = nullptr;
  if (FormRightAssistant == this) FormRightAssistant = nullptr;
}

// Fills the menu bar and the board context menu. Both take the board commands from AddBoardItems
// with different name prefixes, so the same command is MenuBoardAdd in one and popBoardAdd in the
// other.
void TFormRightAssistant::CreateMenus() {
  QMenu* Board = MainMenu1->addMenu(QStringLiteral("版块"));
  Board->setObjectName(QStringLiteral("MenuBoard"));
  const auto [MenuModify, MenuDelete] = AddBoardItems(Board, QStringLiteral("Menu"));
  // A team board is changed on the team server only.
  connect(Board, &QMenu::aboutToShow, this, [this, Modify = MenuModify, Delete = MenuDelete] {
    const bool Own = MayWriteRow(FActiveBoardID);
    Modify->setEnabled(Own);
    Delete->setEnabled(Own);
  });

  MenuSetting = MainMenu1->addMenu(QStringLiteral("设置"));
  MenuSetting->setObjectName(QStringLiteral("MenuSetting"));
  MenuSetting->addAction(QStringLiteral("常用短语"), this, &TFormRightAssistant::Sub_PublicPhrases)
      ->setObjectName(QStringLiteral("MenuPublicPhrases"));
  MenuSetting->addAction(QStringLiteral("常用图片"), this, &TFormRightAssistant::Sub_PublicImages)
      ->setObjectName(QStringLiteral("MenuPublicImages"));
  MenuSetting->addAction(QStringLiteral("常用文件"), this, &TFormRightAssistant::Sub_PublicAttachments)
      ->setObjectName(QStringLiteral("MenuPublicAttachments"));
  MenuSetting->addAction(QStringLiteral("快捷短语"), this, &TFormRightAssistant::Sub_QuickPhrases)
      ->setObjectName(QStringLiteral("MenuQuickPhrases"));
  MenuSetting->addSeparator();
  const QString Names[] = {QStringLiteral("启用聊天助手(腾讯QQ)"), QStringLiteral("启用聊天助手(营销QQ)"),
                           QStringLiteral("启用聊天助手(阿里旺旺)"), QStringLiteral("启用聊天助手(阿里千牛)"),
                           QStringLiteral("启用聊天助手(微信PC版)")};
  // The index is passed on to AssistantSetting and also forms the object name. Separators before 2
  // and 4 give the groups 0-1, 2-3 and 4.
  for (int I = 0; I < 5; ++I) {
    if (I == 2 || I == 4) MenuSetting->addSeparator();
    QAction* Item = MenuSetting->addAction(Names[I], this, [this, I] { Sub_ToggleAssistantUsed(I); });
    Item->setCheckable(true);
    Item->setObjectName(QStringLiteral("MenuUseAssistant%1").arg(I));
  }
  MenuSetting->addSeparator();
  MenuSetting->addAction(QStringLiteral("参数设置/选项"), this, &TFormRightAssistant::Sub_Settings)
      ->setObjectName(QStringLiteral("MenuSettings"));
  // A click flips the check mark by itself; reading the settings at each opening puts it right
  // again when a save failed.
  connect(MenuSetting, &QMenu::aboutToShow, this, [this] {
    for (int I = 0; I < 5; ++I)
      if (auto* Item = MenuSetting->findChild<QAction*>(QStringLiteral("MenuUseAssistant%1").arg(I)))
        Item->setChecked(AssistantSetting(I)->IsUsed);
  });

  QMenu* Data = MainMenu1->addMenu(QStringLiteral("数据"));
  Data->setObjectName(QStringLiteral("MenuData"));
  Data->addAction(QStringLiteral("查找数据文件"), this, &TFormRightAssistant::Sub_LocateDataFile)
      ->setObjectName(QStringLiteral("MenuLocateDataFile"));
  Data->addAction(QStringLiteral("备份数据文件"), this, &TFormRightAssistant::Sub_BackupDataFile)
      ->setObjectName(QStringLiteral("MenuBackupDataFile"));
  Data->addAction(QStringLiteral("恢复数据文件"), this, &TFormRightAssistant::Sub_RestoreDataFile)
      ->setObjectName(QStringLiteral("MenuRestoreDataFile"));
  Data->addSeparator();
  Data->addAction(QStringLiteral("导入回复…"), this, &TFormRightAssistant::Sub_ImportReplies)
      ->setObjectName(QStringLiteral("MenuImportReplies"));
  Data->addAction(QStringLiteral("导出回复…"), this, &TFormRightAssistant::Sub_ExportReplies)
      ->setObjectName(QStringLiteral("MenuExportReplies"));

  QMenu* Help = MainMenu1->addMenu(QStringLiteral("帮助"));
  Help->setObjectName(QStringLiteral("MenuHelp"));
  Help->addAction(QStringLiteral("打开软件目录"), this, &TFormRightAssistant::Sub_OpenProgramFolder)
      ->setObjectName(QStringLiteral("MenuOpenProgramFolder"));
  Help->addAction(QStringLiteral("创建桌面快捷方式"), this, &TFormRightAssistant::Sub_CreateDesktopShortcut)
      ->setObjectName(QStringLiteral("MenuCreateDesktopShortcut"));
  Help->addSeparator();
  const TCopyright Identity;
  Help->addAction(QStringLiteral("Vantorm官网 ") + Q(Identity.CompanyWebsiteNoSlash()), this,
                  [] { TProcedure::OpenWebBrowser_CompanyWebsite(); });
  Help->addAction(QStringLiteral("百度搜索“Vantorm客服聊天助手”"), this,
                  [] { TProcedure::OpenWebBrowser_BaiduSearch(); });
  Help->addSeparator();
  Help->addAction(QStringLiteral("升级软件"), this,
                  [this] {
                    if (OnUpdateSoftware) OnUpdateSoftware();
                  })
      ->setObjectName(QStringLiteral("MenuUpdateSoftware"));
  Help->addAction(QStringLiteral("关于..."), this, [this] { TDlgAbout_UI::Show(this); })
      ->setObjectName(QStringLiteral("MenuAbout"));

  const auto [Modify, Delete] = AddBoardItems(MenuForBoard, QStringLiteral("pop"));
  FModifyBoardAction = Modify;
  FDeleteBoardAction = Delete;
}

// Returns the modify and delete actions, which callers switch off for boards that may not be
// written. Each command looks up the active board, button or frame when it runs, so the menu need
// not be rebuilt when the board changes.
std::pair<QAction*, QAction*> TFormRightAssistant::AddBoardItems(QMenu* AMenu, const QString& APrefix) {
  const auto Add = [&](const QString& ACaption, const char* AName, std::function<void()> ARun) {
    QAction* Action = AMenu->addAction(ACaption, this, std::move(ARun));
    Action->setObjectName(APrefix + QString::fromLatin1(AName));
    return Action;
  };
  Add(QStringLiteral("增加版块"), "BoardAdd", [this] { Sub_Board_Add(); });
  QAction* Modify =
      Add(QStringLiteral("修改版块"), "BoardModify", [this] { Sub_Board_Modify(ButtonGroup1->ItemIndex()); });
  QAction* Delete = Add(QStringLiteral("删除版块"), "BoardDelete", [this] { Sub_Board_Delete(FActiveBoardID); });
  AMenu->addSeparator();
  Add(QStringLiteral("版块排序"), "BoardSort", [this] { Sub_Board_Sort(); });
  // Knowledge commands on the active board's tree; the frame picks the folder.
  Add(QStringLiteral("新建文件夹"), "FolderAdd", [this] {
    if (TFrameKnowledge* Frame = ActiveFrame()) Frame->Sub_Folder_Add();
  });
  AMenu->addSeparator();
  Add(QStringLiteral("添加回复(文字短语)"), "AddPhrase", [this] {
    if (TFrameKnowledge* Frame = ActiveFrame()) Frame->Sub_Knowledge_AddPhrase(nullptr);
  });
  Add(QStringLiteral("添加回复(图片表情)"), "AddImage", [this] {
    if (TFrameKnowledge* Frame = ActiveFrame()) Frame->Sub_Knowledge_AddImage(nullptr);
  });
  Add(QStringLiteral("添加文件"), "AddAttachment", [this] {
    if (TFrameKnowledge* Frame = ActiveFrame()) Frame->Sub_Knowledge_AddAttachment(nullptr);
  });
  return {Modify, Delete};
}

TWnd TFormRightAssistant::Handle() const { return WidgetHandle(this); }

std::vector<TAssistantPanel::TOwnedComponent> TFormRightAssistant::OwnedComponents() const {
  std::vector<TOwnedComponent> Components;
  // Dialogs and message boxes the panel or its frames opened, while open.
  for (const QDialog* Dialog : findChildren<QDialog*>())
    if (Dialog->isVisible()) Components.push_back({TComponentKind::ckForm, WidgetHandle(Dialog)});
  for (const TFrameKnowledge* Frame : findChildren<TFrameKnowledge*>())
    Components.push_back({TComponentKind::ckFrame, WidgetHandle(Frame)});
  return Components;
}

void TFormRightAssistant::SetClientSize(int AWidth, int AHeight) { setFixedSize(AWidth, AHeight); }

void TFormRightAssistant::MakeTopmostThenNot() {
  // Lands above the chat window without staying above everything.
  raise();
}

// Docks the panel at the rectangle the current chat assistant gives, or does nothing without one.
// A minimised panel keeps its small size and is just moved.
void TFormRightAssistant::ShowToChatWindowSide() {
  if (CurrentChatAssistant == nullptr) return;
  const TRect R = CurrentChatAssistant->GetRightSideRect();
  move(R.Left, R.Top);
  if (FAssistantWindowState == TRightAssistantWindowState::rsRight) {
    // The rectangle is the outer one; the window frame comes off the height.
    const int FrameHeight = frameGeometry().height() - geometry().height();
    // With an outer height of 700 and a frame of 30 the client gets 670; an outer height of 90
    // would leave 60, so MinPanelHeight of 73 is used.
    SetClientSize(FWidthOfDesigning, std::max(R.Height() - FrameHeight, MinPanelHeight));
  }
  FIsManualShown = false;
  // Docking must not take the keyboard from the chat window.
  setAttribute(Qt::WA_ShowWithoutActivating, true);
  show();
  MakeTopmostThenNot();
}

void TFormRightAssistant::ShowToCenterManual() {
  FIsManualShown = true;
  // Free on the screen it is the whole panel at its design size.
  if (FAssistantWindowState == TRightAssistantWindowState::rsMin)
    SetAssistantWindowState(TRightAssistantWindowState::rsRight);
  // Needed even after the call above: with a chat window present that call docks the panel and
  // gives it a height taken from the chat window's side.
  SetClientSize(FWidthOfDesigning, FHeightOfDesigning);
  const TPoint P = TWindowPlacement::PanelFree(TPlatform::System().WorkArea(), width(), height());
  move(P.X, P.Y);
  setAttribute(Qt::WA_ShowWithoutActivating, false);
  show();
}

void TFormRightAssistant::HideManual() {
  hide();
  FIsManualShown = false;
}

void TFormRightAssistant::ShowAfterStartup() {
  ShowToCenterManual();
  MakeTopmostThenNot();
  activateWindow();
}

// Switches between the full panel and the small one with two buttons. Going back to full also
// docks and shows the panel when there is a chat assistant; otherwise just the size is restored.
void TFormRightAssistant::SetAssistantWindowState(TRightAssistantWindowState AValue) {
  // Stored before anything else, because ShowToChatWindowSide reads it to decide on the size.
  FAssistantWindowState = AValue;
  const bool Min = AValue == TRightAssistantWindowState::rsMin;
  for (QWidget* Part :
       {static_cast<QWidget*>(ButtonGroup1), static_cast<QWidget*>(frmSearch), pnlFrames, pnlPhrases, pnlBottom})
    Part->setVisible(!Min);
  // The result list stands in for the tree while there is a search.
  if (!Min && frmSearch->IsSearching()) pnlFrames->hide();
  if (auto* Line = findChild<QFrame*>(QStringLiteral("Bevel2"), Qt::FindDirectChildrenOnly)) Line->setVisible(!Min);
  if (Min) {
    const int MenuHeight = MainMenu1->sizeHint().height();
    SetClientSize(MinPanelWidth, MinPanelHeight + MenuHeight);
    // Starts below the menu bar: with a bar 22 high the client is 73 + 22 = 95 high and this panel
    // covers 22 to 95.
    pnlMin->setGeometry(0, MenuHeight, MinPanelWidth, MinPanelHeight);
    pnlMin->show();
    pnlMin->raise();
    return;
  }
  pnlMin->hide();
  if (CurrentChatAssistant != nullptr)
    ShowToChatWindowSide();
  else
    SetClientSize(FWidthOfDesigning, FHeightOfDesigning);
}

// The close button does not destroy the panel. Docked and full it becomes the small panel; docked
// and small, or without a chat window, it is hidden.
void TFormRightAssistant::closeEvent(QCloseEvent* AEvent) {
  AEvent->ignore();
  if (CurrentChatAssistant != nullptr && FAssistantWindowState == TRightAssistantWindowState::rsRight) {
    SetAssistantWindowState(TRightAssistantWindowState::rsMin);
    return;
  }
  hide();
}

void TFormRightAssistant::showEvent(QShowEvent* AEvent) {
  QWidget::showEvent(AEvent);
  if (FIsFirstActivate) FirstActivate();
}

// Work put off until the first show. The buttons come before SetActiveBoardID, which looks for the
// button of the board it selects.
void TFormRightAssistant::FirstActivate() {
  // Cleared at once, so that a show event during the steps below does not start them again.
  FIsFirstActivate = false;
  Button_BuildAll();
  FSearch->Fill();
  // Without Sys board 1 is tried; an ID that is not in the list falls back to the first board
  // inside the call.
  SetActiveBoardID(Sys != nullptr ? Sys->LastActiveBoardID : 1);
  frmQuickPhrases->BuildLabels();
  RegisterSearchShortcut();
  tmrDelayNavigate->start();
}

TFrameKnowledge* TFormRightAssistant::ActiveFrame() const { return frmList.FindFrame_ByBoardID(FActiveBoardID); }

// Sorts the boards, then adds their buttons and stops at MaxBoardCount. It does not clear the
// group, so it expects an empty one.
bool TFormRightAssistant::Button_BuildAll() {
  BoardList->Sort_BySys();
  for (const auto& Board : BoardList->Items()) {
    if (ButtonGroup1->Count() >= TBoardCommands::MaxBoardCount) break;
    Button_AddOne(*Board);
  }
  return true;
}

void TFormRightAssistant::Button_AddOne(const TBoard& ABoard) {
  ButtonGroup1->AddButton(Q(ABoard.BoardName8()), ABoard.BoardID, TTeamKeys::IsTeam(ABoard.BoardID));
}

int TFormRightAssistant::Button_Find(std::int32_t ABoardID) const {
  for (int I = 0; I < ButtonGroup1->Count(); ++I)
    if (ButtonGroup1->Buttons()[I].BoardID == ABoardID) return I;
  return -1;
}

bool TFormRightAssistant::Button_RefreshOneBoardCaption(std::int32_t ABoardID) {
  const int Index = Button_Find(ABoardID);
  const TBoard* Board = BoardList->Find_ByBoardID(ABoardID);
  if (Index < 0 || Board == nullptr) return false;
  ButtonGroup1->SetCaption(Index, Q(Board->BoardName8()));
  return true;
}

// 0 stands for no board, so a button index of -1 can be passed in without a check.
std::int32_t TFormRightAssistant::GetBoardID_ByButtonIndex(int AButtonIndex) const {
  if (AButtonIndex < 0 || AButtonIndex >= ButtonGroup1->Count()) return 0;
  return ButtonGroup1->Buttons()[AButtonIndex].BoardID;
}

// pnlFrames owns the frame as its parent, while frmList keeps a plain pointer. The frames share
// grid cell 0,0, so SetActiveBoardID must leave just one visible.
TFrameKnowledge* TFormRightAssistant::KnowledgeFrame_CreateOne(std::int32_t ABoardID) {
  auto* Frame = new TFrameKnowledge(pnlFrames, ABoardID, FCommands, *this);
  static_cast<QGridLayout*>(pnlFrames->layout())->addWidget(Frame, 0, 0);
  Frame->BuildNodes_All();
  frmList.Add(Frame);
  return Frame;
}

// Makes a board current: tree, button and FActiveBoardID. An unknown ID is replaced by the first
// board's. The tree of a board is built at its first use and kept until the board is removed.
void TFormRightAssistant::SetActiveBoardID(std::int32_t ABoardID) {
  if (BoardList->Find_ByBoardID(ABoardID) == nullptr) ABoardID = BoardList->FirstBoardID();
  // The current board again changes nothing, not even the focus; callers that want the tree
  // focused do so themselves.
  if (ABoardID == FActiveBoardID) return;
  TFrameKnowledge* Frame = frmList.FindFrame_ByBoardID(ABoardID);
  if (Frame == nullptr && ABoardID != 0) Frame = KnowledgeFrame_CreateOne(ABoardID);
  FActiveBoardID = ABoardID;
  ButtonGroup1->SetItemIndexQuietly(Button_Find(ABoardID));
  frmList.HideOtherFrame(ABoardID);
  if (Frame != nullptr) {
    Frame->FocusTree();
    Frame->raise();
  }
}

void TFormRightAssistant::OnSearchingChanged(bool ASearching) {
  // In the small panel the trees stay hidden; SetAssistantWindowState looks at the search again
  // when it goes back to full.
  if (FAssistantWindowState == TRightAssistantWindowState::rsMin) return;
  pnlFrames->setVisible(!ASearching);
}

// Brings up the search field from a minimised or hidden panel as well as from an open one. It is
// also what the global shortcut runs.
void TFormRightAssistant::Sub_FocusSearch() {
  if (FAssistantWindowState == TRightAssistantWindowState::rsMin)
    SetAssistantWindowState(TRightAssistantWindowState::rsRight);
  if (!isVisible()) {
    if (CurrentChatAssistant != nullptr) {
      // Beside its chat window, kept up as if shown by hand.
      ShowToChatWindowSide();
      // Set after docking, because ShowToChatWindowSide resets it to false.
      FIsManualShown = true;
    } else {
      ShowToCenterManual();
    }
  }
  raise();
  activateWindow();
  frmSearch->FocusField();
}

// Registers the shortcut from the settings, or the default while there are no settings. A text
// that cannot be parsed removes the registration and leaves Result empty; the notice is built from
// the text and Result.
void TFormRightAssistant::RegisterSearchShortcut() {
  const TSettingField* Setting = FindActiveSetting();
  const std::string Text =
      Setting != nullptr ? Setting->General->SearchShortcut : TSettingPart_General::DefaultSearchShortcut;
  std::optional<TShortcutRegistration> Result;
  if (const std::optional<TShortcutKey> Key = ParseShortcutText(Text))
    Result = TPlatform::System().RegisterGlobalShortcut(*Key, [this] { Sub_FocusSearch(); });
  else
    TPlatform::System().UnregisterGlobalShortcut();
  const QString Notice = Q(::SearchShortcutNotice(Text, Result));
  // Told once: the same refusal again says nothing new.
  if (Notice.isEmpty() || Notice == FSearchShortcutNotice) return;
  FSearchShortcutNotice = Notice;
  // Runs from the event loop once the current event is done, since the first registration happens
  // inside the show event. Passing this as context drops the call if the panel is gone by then.
  QTimer::singleShot(0, this, [this, Notice] {
    if (isVisible()) frmSearch->ShowFieldHint(Notice, 64, 6000);
  });
}

void TFormRightAssistant::OnButtonClicked(int AIndex) {
  // A board chosen by hand ends the search: its tree is what the agent wants.
  frmSearch->ClearSearch();
  SetActiveBoardID(GetBoardID_ByButtonIndex(AIndex));
  // SetActiveBoardID returns early for the board already active, so the focus is set here as well.
  if (TFrameKnowledge* Frame = ActiveFrame()) Frame->FocusTree();
}

// A negative AIndex stands for no button; the menu still opens, with modify and delete switched
// off.
void TFormRightAssistant::OnButtonRightReleased(int AIndex, const QPoint& AGlobalPos) {
  if (AIndex >= 0) ButtonGroup1->SetItemIndex(AIndex);
  const bool Own = AIndex >= 0 && MayWriteRow(GetBoardID_ByButtonIndex(AIndex));
  FModifyBoardAction->setEnabled(Own);
  FDeleteBoardAction->setEnabled(Own);
  MenuForBoard->popup(AGlobalPos);
}

// Saving comes first, since the board list is then sorted by the text in Sys. The active board's
// button may have moved, so its index is looked up anew.
void TFormRightAssistant::OnButtonsReordered() {
  SaveSortText_Board();
  if (Sys != nullptr) BoardList->Sort_ByText(Sys->BoardSortText);
  ButtonGroup1->SetItemIndexQuietly(Button_Find(FActiveBoardID));
}

void TFormRightAssistant::Sub_Board_Sort() {
  const int Index = Button_Find(FActiveBoardID);
  if (Index < 0) return;
  QCursor::setPos(ButtonGroup1->mapToGlobal(ButtonGroup1->ButtonRect(Index).center()));
  ButtonGroup1->ArmDrag(Index);
}

// A result of 0 or less switches no board. The button is not added here but in
// TChangesToWidgets::BoardPut.
std::int32_t TFormRightAssistant::Sub_Board_Add() {
  const std::int32_t BoardID =
      FBoardCommands.Add(Handle(), [this](std::string& AName) { return TDlgBoard_UI::Show_Add(this, AName); });
  if (BoardID > 0) SetActiveBoardID(BoardID);
  return BoardID;
}

bool TFormRightAssistant::Sub_Board_Modify(int AButtonIndex) {
  const std::int32_t BoardID = GetBoardID_ByButtonIndex(AButtonIndex);
  return FBoardCommands.Modify(Handle(), BoardID,
                               [this](std::string& AName) { return TDlgBoard_UI::Show_Modify(this, AName); });
}

// Holding Ctrl at this moment turns the last argument to false.
bool TFormRightAssistant::Sub_Board_Delete(std::int32_t ABoardID) {
  return FBoardCommands.Delete(Handle(), ABoardID, !IsCtrlDown());
}

TFrameKnowledge* TFormRightAssistant::FrameOfBoard(std::int32_t ABoardID) {
  return frmList.FindFrame_ByBoardID(ABoardID);
}

// Frees the tree, takes the button away and moves to the board of the first button left. With
// buttons 3 and 5 and board 3 removed, board 5 becomes active.
void TFormRightAssistant::BoardRemoved(std::int32_t ABoardID) {
  frmList.DeleteFrameAndFree_ByBoardID(ABoardID);
  if (Button_Find(ABoardID) < 0) return;
  ButtonGroup1->RemoveButton(Button_Find(ABoardID));
  // Cleared so that no deleted board stays active; with no button left the 0 remains, and BoardPut
  // then shows the next board that arrives.
  if (FActiveBoardID == ABoardID) FActiveBoardID = 0;
  const std::int32_t First = GetBoardID_ByButtonIndex(0);
  if (First > 0)
    SetActiveBoardID(First);
  else
    ButtonGroup1->SetItemIndexQuietly(-1);
}

void TFormRightAssistant::TeamWritesChanged() {
  for (TFrameKnowledge* Frame : frmList.Items()) Frame->ApplyTeamReadOnly();
}

// An empty text hides the line, and the layout gives its height to the trees.
void TFormRightAssistant::SetTeamStatus(const QString& AText) {
  lblTeamStatus->setText(AText);
  lblTeamStatus->setVisible(!AText.isEmpty());
}

QString TFormRightAssistant::TeamStatus() const { return lblTeamStatus->text(); }

void TFormRightAssistant::SaveSortText_Board() {
  std::vector<std::int32_t> IDs;
  for (const auto& Button : ButtonGroup1->Buttons()) IDs.push_back(Button.BoardID);
  FBoardCommands.SaveBoardOrder(IDs);
}

// Covers just the boards opened so far, as a board without a frame has no tree whose order could
// differ.
void TFormRightAssistant::SaveSortText_Folder() {
  if (BoardList == nullptr) return;
  // Every reorder is stored when it happens; this catches anything left.
  for (TFrameKnowledge* Frame : frmList.Items())
    FCommands.SaveBoardOrder(0, Frame->BoardID(), Frame->MakeSortText_Folders(), Frame->MakeSortText_Knowledges());
}

// Flips the setting in memory, then stores it. If the save fails the flip is undone, so that
// memory does not keep an unsaved value: on, off, save fails, on again.
void TFormRightAssistant::Sub_ToggleAssistantUsed(int AAssistantIndex) {
  TSettingPart_Software* Part = AssistantSetting(AAssistantIndex);
  Part->IsUsed = !Part->IsUsed;
  if (!ActiveSetting().SaveToDB()) {
    Part->IsUsed = !Part->IsUsed;
    TProcedure::MsgBox(Handle(), "设置没有保存到数据库。#13#10#13#10" + AnyDB->LastExceptionMessage, "数据库",
                       MsgBoxFlag::IconStop);
  }
}

void TFormRightAssistant::Sub_LocateDataFile() {
  const TDataFile::TLocateTarget Target = TDataFile::LocateTarget(App->fdbFilePath);
  if (Target.IsFile)
    TPlatform::System().ShowFileInFolder(Target.Path);
  else
    TPlatform::System().OpenFolder(Target.Path);
}

void TFormRightAssistant::Sub_BackupDataFile() {
#ifdef _WIN32
  const bool HasDriveD = std::filesystem::exists("D:\\");
#else
  const bool HasDriveD = false;
#endif
  const std::string Proposed = TDataFile::ProposeBackupFilePath(TxDateTime::LocalNow(), HasDriveD, BackupFolder);
  std::string Chosen;
  // When this callback is set it takes the place of the file dialog; an empty answer from either
  // ends the backup.
  if (AskBackupPath) {
    Chosen = AskBackupPath(Proposed);
  } else {
    QFileDialog Dialog(this, QStringLiteral("备份为"), Q(Proposed), QStringLiteral("All Files(*.*) (*)"));
    Dialog.setAcceptMode(QFileDialog::AcceptSave);
    // Completes a name typed without an extension: copy becomes copy.fdb.
    Dialog.setDefaultSuffix(QStringLiteral("fdb"));
    Dialog.selectFile(Q(Proposed));
    if (Dialog.exec() == QDialog::Accepted && !Dialog.selectedFiles().isEmpty())
      Chosen = U(Dialog.selectedFiles().front());
  }
  if (Chosen.empty()) return;
  if (!TDataFile::BackupTo(*AnyDB, App->fdbFilePath, Chosen)) {
    TProcedure::MsgBox(Handle(), "备份失败！", "", MsgBoxFlag::IconStop);
    return;
  }
  if (TProcedure::MsgBox(Handle(), "成功备份到 " + Chosen + "#13#10#13#10立即查看备份位置吗？", "",
                         MsgBoxFlag::YesNo | MsgBoxFlag::IconQuestion) != MsgBoxResult::Yes)
    return;
  const TDataFile::TLocateTarget Target = TDataFile::LocateTarget(Chosen);
  if (Target.IsFile)
    TPlatform::System().ShowFileInFolder(Target.Path);
  else
    TPlatform::System().OpenFolder(Target.Path);
}

void TFormRightAssistant::Sub_OpenProgramFolder() { TPlatform::System().ShowFileInFolder(App->ExeFilePath); }

void TFormRightAssistant::Sub_CreateDesktopShortcut() {
  if (!TProcedure::CreateDesktopShortcut(App->ExeFilePath)) {
    TProcedure::MsgBox(Handle(), "桌面快捷方式创建失败！", "", MsgBoxFlag::IconStop);
    return;
  }
  TProcedure::MsgBox(Handle(), "桌面快捷方式创建成功！", "", MsgBoxFlag::IconInformation);
}

bool TFormRightAssistant::Sub_PublicPhrases() { return TDlgPublicPhrases_UI::Show(this, FCommands, FActiveBoardID); }

bool TFormRightAssistant::Sub_PublicImages() { return TDlgPublicImages_UI::Show(this, FCommands, FActiveBoardID); }

bool TFormRightAssistant::Sub_PublicAttachments() {
  return TDlgPublicAttachments_UI::Show(this, FCommands, FActiveBoardID);
}

bool TFormRightAssistant::Sub_QuickPhrases() { return TDlgQuickPhrases_UI::Show(this, FCommands); }

void TFormRightAssistant::Sub_Settings() { TFormSetting_UI::Show(this, ""); }

// Starts the load; the result comes back by the Loaded signal to PageFinished.
void TFormRightAssistant::LoadBottomPage() {
  const TCopyright Identity;
  wbBottom->Load(QUrl(Q(BottomPageUrl(Identity.CompanyWebsiteNoSlash(), TCopyright::VersionString()))));
}

void TFormRightAssistant::PageFinished(const QString& AUrl, const QString& AHtml) {
  // Remembered before the page is shown, because a clicked link is judged against this address.
  FLastPageUrl = AUrl;
  wbBottom->ShowPage(AUrl, AHtml);
  // The page is shown on every load, but an update is asked for at most once in the panel's life.
  if (FUpdateIsAsked) return;
  const TPageUpdateRequest Request = UpdateRequestOfPage(U(AUrl));
  if (Request == TPageUpdateRequest::purNone) return;
  FUpdateIsAsked = true;
  if (OnPageRequestsUpdate) OnPageRequestsUpdate(Request == TPageUpdateRequest::purForce);
}
