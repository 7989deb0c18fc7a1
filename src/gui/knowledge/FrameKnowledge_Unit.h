#pragma once
#include <QPoint>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "core/data/Unit_Knowledge.h"
#include "core/ui/Unit_KnowledgeCommands.h"
#include "core/ui/Unit_KnowledgeTree.h"
#include "gui/knowledge/Unit_BoardHost.h"
#include "gui/knowledge/zFaceForTreeNode.h"

class QAction;
class QMenu;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class TQuickSendButton;

// The drag candidate: the row pressed with the left button and where.
struct TMouseDownInfo {
  QTreeWidgetItem* Node = nullptr;
  QPoint CursorPosition;
};

// The knowledge tree of one board: folders, their replies and a splitter row
// under each folder, with the floating send button, the pop-up menus, the
// public-list buttons and the editing commands.
class TFrameKnowledge : public QWidget {
  Q_OBJECT
 public:
  // ACommands and AHost outlive the frame; the board is fixed for its life.
  TFrameKnowledge(QWidget* AParent, std::int32_t ABoardID, TKnowledgeCommands& ACommands, TBoardHost& AHost);
  ~TFrameKnowledge() override;

  std::int32_t BoardID() const { return FBoardID; }
  // The keys go to the tree (the board came to the front, the search ended).
  void FocusTree();

  // Building.
  void BuildNodes_All();
  void ClearNodes();
  void BuildNodes_InsertSplitter();
  QTreeWidgetItem* AddOneSplitterNode(QTreeWidgetItem* AFolderNode);
  void Sort_ForBottomSpliter();
  void RefreshFolderNodes();
  void RefreshFolder_Count() { RefreshFolderNodes(); }
  // Every reply row shown anew (after a picture it shows was renamed).
  void RefreshKnowledgeRows();
  QTreeWidgetItem* FindNode_ByFolderID(std::int32_t AFolderID) const;
  QTreeWidgetItem* FindNode_ByKnowledgeID(std::int32_t AKnowledgeID) const;
  bool SelectNode_ByFolderID(std::int32_t AFolderID);
  bool SelectNode_ByKnowledgeID(std::int32_t AKnowledgeID);
  TFrameKnowledge* FindFrame_ByOtherBoardID(std::int32_t AOtherBoardID) const;
  bool SetActiveButton(std::int32_t ABoardID);

  // Following the knowledge's changes, wherever they were made: rows come,
  // go, move between folders and show their current content.
  void ItemPut(std::int32_t AKnowledgeID);
  void ItemRemoved(std::int32_t AKnowledgeID);
  void FolderPut(std::int32_t AFolderID);
  void FolderRemoved(std::int32_t AFolderID);
  QTreeWidgetItem* SelectedNode() const;
  // The picture index a row shows (file icons follow the fixed ones).
  static int NodeImageIndex(const QTreeWidgetItem* ANode);
  TImageListExtForShell& FileIcons() { return *FFileIcons; }

  // The order of the folders and of the items as the tree shows them.
  std::string MakeSortText_Folders() const;
  std::string MakeSortText_Knowledges() const;
  // Writes this board's order now (after every reorder, drop, move or copy).
  bool SaveSortText();

  // Sending.
  void Sub_SendButtonClick(QTreeWidgetItem* ANode);
  void Sub_Send_NodeDblClick(QTreeWidgetItem* ANode);
  void Sub_LocateFiles(QTreeWidgetItem* ANode);
  void Sub_CollapseOrExpand();

  // Editing.
  bool Sub_Folder_Add();
  bool Sub_Folder_Modify(QTreeWidgetItem* AFolderNode);
  bool Sub_Folder_Delete(QTreeWidgetItem* AFolderNode);
  QTreeWidgetItem* Sub_Knowledge_AddPhrase(QTreeWidgetItem* AFolderNode);
  QTreeWidgetItem* Sub_Knowledge_AddImage(QTreeWidgetItem* AFolderNode);
  QTreeWidgetItem* Sub_Knowledge_AddAttachment(QTreeWidgetItem* AFolderNode);
  bool Sub_Knowledge_Modify(QTreeWidgetItem* ANode);
  bool Sub_Knowledge_ModifyPhrase(QTreeWidgetItem* ANode);
  bool Sub_Knowledge_ModifyAttachment(QTreeWidgetItem* ANode);
  bool Sub_Knowledge_Delete(QTreeWidgetItem* ANode);
  QTreeWidgetItem* GetSelectedFolderOrCreate();
  // The folder an add from this frame's own menus goes to (none: empty tree).
  QTreeWidgetItem* TargetFolderOfFrame() const;
  // The menu and button commands, with their questions and hints.
  void Sub_Folder_DeleteAsked(QTreeWidgetItem* AFolderNode);
  void Sub_Knowledge_DeleteAsked(QTreeWidgetItem* ANode);
  void Sub_Node_MoveUp(QTreeWidgetItem* ANode);
  void Sub_Node_MoveDown(QTreeWidgetItem* ANode);
  // A drop of ADragged on ATarget; true when something moved.
  bool Sub_Node_Drop(QTreeWidgetItem* ADragged, QTreeWidgetItem* ATarget);
  void Sub_MoveOrCopyToOtherBoard(QAction* AAction, std::int32_t ATargetBoardID);

  // Menus as they open for a node (also used by tests without showing).
  void PreparePopupMenuKnowledge(QTreeWidgetItem* ANode);
  void PreparePopupMenuFolder(QTreeWidgetItem* ANode);
  bool RefusedOnTeamBoard();
  QMenu* PopupMenuFor(QTreeWidgetItem* ANode);
  // Editing off on a team board unless a lead may write it now.
  void ApplyTeamReadOnly();
  void BuildSubMenuItems_MoveCopyToOtherBoard(QMenu* AMenu, QAction* AMod, std::int32_t ACurrentBoardID);
  // The public-list menus, built anew on every click from the system record.
  void FillMenu_PublicPhrases();
  void FillMenu_PublicImages();
  void FillMenu_PublicAttachments();
  // The separator and the item that opens the list's dialog, after the entries.
  void AddListSettingsItem(QMenu* AMenu, const QString& ACaption, std::function<void()> AOpen);

  // Asks for an attachment file, starting in AStartFolder; "" on cancel.
  // Tests answer it instead of a dialog.
  std::function<std::string(const std::string& AStartFolder)> AskAttachmentPath;
  // Whether a Ctrl key is held (delete without asking).
  std::function<bool()> IsCtrlDown;

 protected:
  bool eventFilter(QObject* AWatched, QEvent* AEvent) override;
  void showEvent(QShowEvent* AEvent) override;

 private:
  static constexpr const char* HintSelectReply = "请先选择一个回复短语！";

  void CreateActionsAndMenus();
  void CreateToolbar();
  QTreeWidgetItem* NodeAt(const QPoint& AViewportPos) const;
  void PlaceSendButton(QTreeWidgetItem* ANode);
  void OnSendButtonClick();
  void CancelDrag();
  static bool IsLiveRow(QTreeWidgetItem* ANode);
  // The menu of ANode (the empty tree's without one) at a screen point.
  void OpenMenuAt(QTreeWidgetItem* ANode, const QPoint& AGlobalPos);
  void ShowMenuBelow(QMenu* AMenu, QToolButton* AButton);
  void FillPublicMenu(QMenu* AMenu, TPublicListKind AKind, const std::string& AListText, const QString& ATemplate);
  void SendPublicEntry(TPublicListKind AKind, const std::string& ALine);
  void SendItemOf(QTreeWidgetItem* ANode, TSendHow AHow);
  std::string ChooseAttachment();
  QTreeWidgetItem* AddKnowledgeNode(QTreeWidgetItem* AFolderNode, std::int32_t AKnowledgeID);
  QTreeWidgetItem* AddFolderNode(std::int32_t AFolderID);
  // Stores a new folder and shows it, expanded; null when the store failed.
  QTreeWidgetItem* CreateFolderNode(const std::string& AName);
  QTreeWidgetItem* AddItem(QTreeWidgetItem* AFolderNode, const TKnowledgeCommands::TContent& AContent);
  void ShowStopHint(const char* AText);
  std::uintptr_t OwnerHandle() const;
  QWidget* DialogOwner() const { return FHost.DialogOwner(); }
  // Takes a row out of the tree (and out of a drag that holds it).
  void RemoveNode(QTreeWidgetItem* ANode);

  std::int32_t FBoardID;
  bool FIsFirstShow = true;
  bool FIsFullCollapsing = false;
  TMouseDownInfo FMouseDownInfoForDrag;

  QWidget* pnlToolbar;
  QToolButton* btnCollopseOrExpand;
  QToolButton* btnPublicPhrases;
  QToolButton* btnPublicImages;
  QToolButton* btnPublicAttachments;
  QToolButton* btnAdd;
  QToolButton* btnModify;
  QToolButton* btnDelete;
  QTreeWidget* tvMain;
  TQuickSendButton* FButtonSend;

  QMenu* PopupMenuKnowledge;
  QMenu* PopupMenuFolder;
  QMenu* PopupMenuEmpty;
  QMenu* PopupMenuSpliter;
  QMenu* PopupMenuAdd;
  QMenu* PopupMenuPublicPhrases;
  QMenu* PopupMenuPublicImages;
  QMenu* PopupMenuPublicAttachments;
  QMenu* SubMenuKnowledgeMove;
  QMenu* SubMenuKnowledgeCopy;
  QMenu* SubMenuKnowledgeFolderMove;
  QMenu* SubMenuKnowledgeFolderCopy;
  QMenu* SubMenuFolderMove;
  QMenu* SubMenuFolderCopy;

  QAction* ActionFolder_Add;
  QAction* ActionFolder_Modify;
  QAction* ActionFolder_Delete;
  QAction* ActionFolder_MoveToOtherBoard;
  QAction* ActionFolder_CopyToOtherBoard;
  QAction* ActionKnowledge_AddPhrase;
  QAction* ActionKnowledge_AddImage;
  QAction* ActionKnowledge_AddAttachment;
  QAction* ActionKnowledge_Modify;
  QAction* ActionKnowledge_Delete;
  QAction* ActionKnowledge_MoveToOtherBoard;
  QAction* ActionKnowledge_CopyToOtherBoard;
  QAction* ActionNode_MoveUp;
  QAction* ActionNode_MoveDown;
  QAction* ActionSendPhrase;
  QAction* ActionPastePhrase;
  QAction* ActionSendAttachment;
  QAction* ActionLocateFile;

  TKnowledgeCommands& FCommands;
  TBoardHost& FHost;

  TKnowledgeImageList FImages;
  std::unique_ptr<TImageListExtForShell> FFileIcons;
  QTreeWidgetItem* FDragging = nullptr;
  Qt::MouseButton FSwallowRelease = Qt::NoButton;
};
