#pragma once
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/detection/Unit_AssistantPanel.h"
#include "core/ui/Unit_BoardCommands.h"
#include "core/ui/Unit_KnowledgeChanges.h"
#include "core/ui/Unit_KnowledgeCommands.h"
#include "gui/knowledge/Unit_BoardHost.h"

class QAction;
class QLabel;
class QMenu;
class QMenuBar;
class QPushButton;
class QTimer;
class TBoard;
class TBoardButtonGroup;
class TBottomPageBrowser;
class TFrameKnowledge;
class TFrameQuickPhrases;
class TFrameSearch;
class TKnowledgeSearch;

enum class TRightAssistantWindowState { rsRight, rsMin };

// The knowledge frames created so far, one per board; the panel owns them.
class TFrameKnowledgeList {
 public:
  std::vector<TFrameKnowledge*>& Items() { return FItems; }
  void Add(TFrameKnowledge* AFrame) { FItems.push_back(AFrame); }
  TFrameKnowledge* FindFrame_ByBoardID(std::int32_t ABoardID) const;
  bool IsExistFrame(std::int32_t ABoardID) const { return FindFrame_ByBoardID(ABoardID) != nullptr; }
  bool HideOtherFrame(std::int32_t AActiveBoardID);
  bool ShowActiveFrame(std::int32_t AActiveBoardID) { return HideOtherFrame(AActiveBoardID); }
  void DeleteFrameAndFree_ByBoardID(std::int32_t ABoardID);

 private:
  std::vector<TFrameKnowledge*> FItems;
};

// The side panel: board buttons, the active board's knowledge tree, the
// quick-phrase strip and the bottom web page. Docks beside the recognised
// chat window or stands free.
class TFormRightAssistant : public QWidget, public TAssistantPanel, private TBoardHost {
  Q_OBJECT
  // First: the frames and dialogs made below are handed them. Every edit
  // is announced through FChanges; the search and the panel listen.
  TKnowledgeAnnouncer FChanges;
  std::unique_ptr<TKnowledgeSearch> FSearch;
  TKnowledgeCommands FCommands{FChanges};
  TBoardCommands FBoardCommands{FChanges};
  class TChangesToWidgets;
  std::unique_ptr<TChangesToWidgets> FChangesToWidgets;

 public:
  static constexpr int DesignClientWidth = 307;
  static constexpr int DesignClientHeight = 622;

  TFormRightAssistant();
  ~TFormRightAssistant() override;

  // TAssistantPanel
  TWnd Handle() const override;
  bool Visible() const override { return isVisible(); }
  void Hide() override { hide(); }
  void ShowToChatWindowSide() override;
  std::vector<TOwnedComponent> OwnedComponents() const override;

  void ShowToCenterManual();
  void ShowAfterStartup();
  // Hidden from the tray: no longer held up by hand.
  void HideManual();
  // The size the panel has free on the screen and when restored.
  int WidthOfDesigning() const { return FWidthOfDesigning; }
  int HeightOfDesigning() const { return FHeightOfDesigning; }

  TRightAssistantWindowState AssistantWindowState() const { return FAssistantWindowState; }
  void SetAssistantWindowState(TRightAssistantWindowState AValue);
  std::int32_t ActiveBoardID() const { return FActiveBoardID; }
  void SetActiveBoardID(std::int32_t ABoardID);
  TFrameKnowledge* ActiveFrame() const;
  // The search over every board and both phrase lists; the panel owns it
  // and it listens to every announced change.
  TKnowledgeSearch& Search() const { return *FSearch; }
  // The editing commands every frame and dialog of the panel writes through.
  TKnowledgeCommands& Commands() { return FCommands; }
  // Where changes made elsewhere (the team server) are told, as edits are.
  TKnowledgeChanges& Changes() { return FChanges; }
  // The line that says where the team boards come from; hidden while empty.
  void SetTeamStatus(const QString& AText);
  // A lead's writes to the team's rows became possible or impossible.
  void TeamWritesChanged();
  QString TeamStatus() const;
  // Brings the panel forward with the keys in the search field (Ctrl+F, the
  // global shortcut).
  void Sub_FocusSearch();
  // Registers the settings' desktop-wide search shortcut (again); a
  // combination that cannot be had is told once, over the field.
  void RegisterSearchShortcut();
  // The last such notice ("" for none); tests read it.
  QString SearchShortcutNotice() const { return FSearchShortcutNotice; }

  bool Button_BuildAll();
  void Button_AddOne(const TBoard& ABoard);
  int Button_Find(std::int32_t ABoardID) const;
  bool Button_RefreshOneBoardCaption(std::int32_t ABoardID);
  std::int32_t GetBoardID_ByButtonIndex(int AButtonIndex) const;
  TFrameKnowledge* KnowledgeFrame_CreateOne(std::int32_t ABoardID);

  std::int32_t Sub_Board_Add();
  bool Sub_Board_Modify(int AButtonIndex);
  bool Sub_Board_Delete(std::int32_t ABoardID);
  void Sub_Board_Sort();
  void SaveSortText_Board();
  void SaveSortText_Folder();

  // Menu commands of the "设置", "数据" and "帮助" menus.
  void Sub_ToggleAssistantUsed(int AAssistantIndex);
  void Sub_LocateDataFile();
  void Sub_BackupDataFile();
  void Sub_RestoreDataFile();
  // Replies in from a spreadsheet (with the preview first) and out to one
  // (FormRightAssistant_Data.cpp).
  void Sub_ImportReplies();
  void Sub_ExportReplies();
  // Puts the backup in the place of the open database and shows what it
  // holds; a damaged file is set aside instead of backed up first.
  bool Sub_RestoreFrom(const std::string& ABackupPath, bool ACurrentIsDamaged);
  void Sub_OpenProgramFolder();
  void Sub_CreateDesktopShortcut();
  // The public lists, the quick phrases (the bar rebuilt after a save) and
  // the settings window.
  bool Sub_PublicPhrases();
  bool Sub_PublicImages();
  bool Sub_PublicAttachments();
  bool Sub_QuickPhrases();
  void Sub_Settings();

  // Runs the update check a page of the bottom strip asked for; wired by
  // the update.
  std::function<void(bool AForce)> OnPageRequestsUpdate;
  // Opens the settings window.
  std::function<void()> OnOpenSettings;
  // The panel's exit command.
  std::function<void()> OnExit;
  // The help menu's "升级软件".
  std::function<void()> OnUpdateSoftware;

  // Where a backup is proposed when there is no drive D.
  std::string BackupFolder;
  // Whether a Ctrl key is held (delete without asking).
  std::function<bool()> IsCtrlDown;
  // Asks where to write a backup; tests answer it instead of a dialog.
  std::function<std::string(const std::string& AProposed)> AskBackupPath;
  // Asks for the file to import; tests answer it instead of a dialog.
  std::function<std::string()> AskImportPath;

  // The bottom page's address once loaded (tests read it).
  QString LastPageUrl() const { return FLastPageUrl; }
  void PageFinished(const QString& AUrl, const QString& AHtml);

 protected:
  void closeEvent(QCloseEvent* AEvent) override;
  void showEvent(QShowEvent* AEvent) override;

 private:
  void CreateMenus();
  // The board and add items of the "版块" menu and the board buttons' menu,
  // named APrefix + what they do; the modify and delete items.
  std::pair<QAction*, QAction*> AddBoardItems(QMenu* AMenu, const QString& APrefix);
  void FirstActivate();
  void LoadBottomPage();
  void OnButtonClicked(int AIndex);
  void OnButtonRightReleased(int AIndex, const QPoint& AGlobalPos);
  void OnButtonsReordered();
  void MakeTopmostThenNot();
  void SetClientSize(int AWidth, int AHeight);

  void OnSearchingChanged(bool ASearching);

  // TBoardHost
  TFrameKnowledge* FrameOfBoard(std::int32_t ABoardID) override;
  void MakeBoardActive(std::int32_t ABoardID) override { SetActiveBoardID(ABoardID); }
  QWidget* DialogOwner() override { return this; }
  // A board that is gone from the list: its button and tree go too.
  void BoardRemoved(std::int32_t ABoardID);

  bool FIsFirstActivate = true;
  bool FUpdateIsAsked = false;
  class TImportBusy;
  bool FImportRunning = false;
  int FWidthOfDesigning = 0;
  int FHeightOfDesigning = 0;
  TFrameKnowledgeList frmList;

  QMenuBar* MainMenu1;
  QMenu* MenuForBoard;
  QMenu* MenuSetting;
  TBoardButtonGroup* ButtonGroup1;
  TFrameSearch* frmSearch;
  QWidget* pnlFrames;
  QWidget* pnlPhrases;
  TFrameQuickPhrases* frmQuickPhrases;
  QLabel* lblTeamStatus;
  QWidget* pnlBottom;
  TBottomPageBrowser* wbBottom;
  QWidget* pnlMin;
  QPushButton* btnToRight;
  QPushButton* SpeedButton2;
  QTimer* tmrDelayNavigate;

  QString FSearchShortcutNotice;
  TRightAssistantWindowState FAssistantWindowState = TRightAssistantWindowState::rsRight;
  std::int32_t FActiveBoardID = 0;
  QAction* FModifyBoardAction = nullptr;
  QAction* FDeleteBoardAction = nullptr;
  QString FLastPageUrl;
};

// The panel while it exists; nullptr before start-up and after shutdown.
extern TFormRightAssistant* FormRightAssistant;
