// The frame's actions, its pop-up menus with their enabling rules and board
// sub-menus, and the public-list menus.
#include "gui/knowledge/FrameKnowledge_Unit.h"

#include <QActionGroup>
#include <QApplication>
#include <QMenu>
#include <QScreen>
#include <QStyle>
#include <QToolButton>

#include "core/data/Unit_DataGlobals.h"
#include "core/data/Unit_Folder.h"
#include "core/data/Unit_Sys.h"
#include "core/data/Unit_TeamStore.h"
#include "core/util/xFile.h"
#include "core/util/xStr.h"
#include "gui/common/zQtText.h"
#include "gui/knowledge/Unit_QuickSendButton.h"
#include "gui/lists/DlgPublicLists_Unit.h"

namespace {

QIcon MenuIcon(int AIndex) {
  QStyle* Style = QApplication::style();
  switch (AIndex) {
    case KnowledgeMenuImage::NewFolder: return Style->standardIcon(QStyle::SP_FileDialogNewFolder);
    case KnowledgeMenuImage::SendPhrase: return QIcon(QuickSendPicture("QuickSend_Green_bmp"));
    case KnowledgeMenuImage::SendFile: return QIcon(QuickSendPicture("QuickSend_Yellow_bmp"));
    case KnowledgeMenuImage::MissingFile: return Style->standardIcon(QStyle::SP_MessageBoxWarning);
    case KnowledgeMenuImage::AddReply: return Style->standardIcon(QStyle::SP_FileDialogDetailedView);
    // Any other index gives an empty icon, so the entry is shown without a picture.
    default: return {};
  }
}

}  // namespace

void TFrameKnowledge::CreateActionsAndMenus() {
  // Makes an action owned by the frame, so it lives as long as the frame does. The default image
  // of -1 means no icon.
  auto MakeAction = [this](const char* AName, const QString& ACaption, int AImage = -1) {
    auto* Action = new QAction(ACaption, this);
    Action->setObjectName(QString::fromLatin1(AName));
    if (AImage >= 0) Action->setIcon(MenuIcon(AImage));
    return Action;
  };
  ActionFolder_Add = MakeAction("ActionFolder_Add", QStringLiteral("新建文件夹"), KnowledgeMenuImage::NewFolder);
  ActionFolder_Modify = MakeAction("ActionFolder_Modify", QStringLiteral("修改文件夹"));
  ActionFolder_Delete = MakeAction("ActionFolder_Delete", QStringLiteral("删除文件夹"));
  ActionFolder_MoveToOtherBoard =
      MakeAction("ActionFolder_MoveToOtherBoard", QStringLiteral("移动整个文件夹到其它版块"));
  ActionFolder_CopyToOtherBoard =
      MakeAction("ActionFolder_CopyToOtherBoard", QStringLiteral("复制整个文件夹到其它版块"));
  ActionKnowledge_AddPhrase =
      MakeAction("ActionKnowledge_AddPhrase", QStringLiteral("添加回复(文字短语)"), KnowledgeMenuImage::AddReply);
  ActionKnowledge_AddImage = MakeAction("ActionKnowledge_AddImage", QStringLiteral("添加回复(图片表情)"));
  ActionKnowledge_AddAttachment = MakeAction("ActionKnowledge_AddAttachment", QStringLiteral("添加文件"));
  ActionKnowledge_Modify = MakeAction("ActionKnowledge_Modify", QStringLiteral("修改"));
  ActionKnowledge_Delete = MakeAction("ActionKnowledge_Delete", QStringLiteral("删除"));
  ActionKnowledge_MoveToOtherBoard =
      MakeAction("ActionKnowledge_MoveToOtherBoard", QStringLiteral("移动到其它版块..."));
  ActionKnowledge_CopyToOtherBoard =
      MakeAction("ActionKnowledge_CopyToOtherBoard", QStringLiteral("复制到其它版块..."));
  ActionNode_MoveUp = MakeAction("ActionNode_MoveUp", QStringLiteral("上移"));
  ActionNode_MoveDown = MakeAction("ActionNode_MoveDown", QStringLiteral("下移"));
  ActionSendPhrase = MakeAction("ActionSendPhrase", QStringLiteral("立即发送"), KnowledgeMenuImage::SendPhrase);
  ActionPastePhrase = MakeAction("ActionPastePhrase", QStringLiteral("模拟输入，不发送"));
  ActionSendAttachment = MakeAction("ActionSendAttachment", QStringLiteral("立即发送"), KnowledgeMenuImage::SendFile);
  ActionLocateFile = MakeAction("ActionLocateFile", QStringLiteral("定位文件"));

  connect(ActionFolder_Add, &QAction::triggered, this, [this] { Sub_Folder_Add(); });
  // The handlers that work on a row ask for the selection when they are triggered, not when they
  // are connected. The row meant must therefore be selected before its menu is used.
  connect(ActionFolder_Modify, &QAction::triggered, this, [this] {
    if (NodeKind(SelectedNode()) == TNodeKind::nkFolder) Sub_Folder_Modify(SelectedNode());
  });
  connect(ActionFolder_Delete, &QAction::triggered, this, [this] { Sub_Folder_DeleteAsked(SelectedNode()); });
  // TargetFolderOfFrame may give null here, which is fine: AddItem then finds or creates a folder
  // once there is something to add.
  connect(ActionKnowledge_AddPhrase, &QAction::triggered, this,
          [this] { Sub_Knowledge_AddPhrase(TargetFolderOfFrame()); });
  connect(ActionKnowledge_AddImage, &QAction::triggered, this,
          [this] { Sub_Knowledge_AddImage(TargetFolderOfFrame()); });
  connect(ActionKnowledge_AddAttachment, &QAction::triggered, this,
          [this] { Sub_Knowledge_AddAttachment(TargetFolderOfFrame()); });
  connect(ActionKnowledge_Modify, &QAction::triggered, this, [this] {
    if (NodeKind(SelectedNode()) == TNodeKind::nkKnowledge)
      Sub_Knowledge_Modify(SelectedNode());
    else
      ShowStopHint(HintSelectReply);
  });
  connect(ActionKnowledge_Delete, &QAction::triggered, this, [this] { Sub_Knowledge_DeleteAsked(SelectedNode()); });
  connect(ActionNode_MoveUp, &QAction::triggered, this, [this] { Sub_Node_MoveUp(SelectedNode()); });
  connect(ActionNode_MoveDown, &QAction::triggered, this, [this] { Sub_Node_MoveDown(SelectedNode()); });
  // Sending a phrase and sending a file share one handler, and the selected row decides what is
  // sent. Only pasting has a call of its own, with shPaste.
  connect(ActionSendPhrase, &QAction::triggered, this, [this] { Sub_SendButtonClick(SelectedNode()); });
  connect(ActionPastePhrase, &QAction::triggered, this, [this] { SendItemOf(SelectedNode(), TSendHow::shPaste); });
  connect(ActionSendAttachment, &QAction::triggered, this, [this] { Sub_SendButtonClick(SelectedNode()); });
  connect(ActionLocateFile, &QAction::triggered, this, [this] { Sub_LocateFiles(SelectedNode()); });

  auto MakeMenu = [this](const char* AName) {
    auto* Menu = new QMenu(this);
    Menu->setObjectName(QString::fromLatin1(AName));
    return Menu;
  };
  // The move and copy actions are not put into a menu themselves. They give the sub-menu its title
  // here and later tell Sub_MoveOrCopyToOtherBoard what to do, which compares the action it is
  // handed with these members.
  auto MakeSubMenu = [this](const char* AName, QAction* AMod) {
    auto* Menu = new QMenu(AMod->text(), this);
    Menu->setObjectName(QString::fromLatin1(AName));
    return Menu;
  };
  SubMenuKnowledgeMove = MakeSubMenu("SubMenuKnowledgeMove", ActionKnowledge_MoveToOtherBoard);
  SubMenuKnowledgeCopy = MakeSubMenu("SubMenuKnowledgeCopy", ActionKnowledge_CopyToOtherBoard);
  // The two folder actions have two sub-menus each, one for the menu of a reply and one for that
  // of a folder, so each pop-up menu fills its own before it opens.
  SubMenuKnowledgeFolderMove = MakeSubMenu("SubMenuKnowledgeFolderMove", ActionFolder_MoveToOtherBoard);
  SubMenuKnowledgeFolderCopy = MakeSubMenu("SubMenuKnowledgeFolderCopy", ActionFolder_CopyToOtherBoard);
  SubMenuFolderMove = MakeSubMenu("SubMenuFolderMove", ActionFolder_MoveToOtherBoard);
  SubMenuFolderCopy = MakeSubMenu("SubMenuFolderCopy", ActionFolder_CopyToOtherBoard);

  PopupMenuKnowledge = MakeMenu("PopupMenuKnowledge");
  // All four go in for good; PreparePopupMenuKnowledge then shows the two that suit the content of
  // the row.
  PopupMenuKnowledge->addActions({ActionSendPhrase, ActionPastePhrase, ActionSendAttachment, ActionLocateFile});
  PopupMenuKnowledge->addSeparator();
  PopupMenuKnowledge->addSeparator();
  PopupMenuKnowledge->addActions({ActionKnowledge_Modify, ActionKnowledge_Delete});
  PopupMenuKnowledge->addSeparator();
  PopupMenuKnowledge->addActions({ActionNode_MoveUp, ActionNode_MoveDown});
  PopupMenuKnowledge->addSeparator();
  PopupMenuKnowledge->addActions({ActionKnowledge_AddPhrase, ActionKnowledge_AddImage, ActionKnowledge_AddAttachment});
  PopupMenuKnowledge->addSeparator();
  PopupMenuKnowledge->addMenu(SubMenuKnowledgeMove);
  PopupMenuKnowledge->addMenu(SubMenuKnowledgeCopy);
  PopupMenuKnowledge->addSeparator();
  PopupMenuKnowledge->addMenu(SubMenuKnowledgeFolderMove);
  PopupMenuKnowledge->addMenu(SubMenuKnowledgeFolderCopy);

  PopupMenuFolder = MakeMenu("PopupMenuFolder");
  PopupMenuFolder->addAction(ActionFolder_Add);
  PopupMenuFolder->addSeparator();
  PopupMenuFolder->addActions({ActionFolder_Modify, ActionFolder_Delete});
  PopupMenuFolder->addSeparator();
  // These are the same action objects as in the reply menu. Their enabled state is therefore
  // shared and has to be set again each time either menu is prepared.
  PopupMenuFolder->addActions({ActionNode_MoveUp, ActionNode_MoveDown});
  PopupMenuFolder->addSeparator();
  PopupMenuFolder->addActions({ActionKnowledge_AddPhrase, ActionKnowledge_AddImage, ActionKnowledge_AddAttachment});
  PopupMenuFolder->addSeparator();
  PopupMenuFolder->addMenu(SubMenuFolderMove);
  PopupMenuFolder->addMenu(SubMenuFolderCopy);

  // The loop runs over the addresses of the members, so that it can both create each menu and tell
  // which name it gets. The three menus offer the same commands.
  for (QMenu** Menu : {&PopupMenuEmpty, &PopupMenuSpliter, &PopupMenuAdd}) {
    *Menu = MakeMenu(Menu == &PopupMenuEmpty     ? "PopupMenuEmpty"
                     : Menu == &PopupMenuSpliter ? "PopupMenuSpliter"
                                                 : "PopupMenuAdd");
    (*Menu)->addAction(ActionFolder_Add);
    (*Menu)->addSeparator();
    (*Menu)->addActions({ActionKnowledge_AddPhrase, ActionKnowledge_AddImage, ActionKnowledge_AddAttachment});
  }
  // These three start empty and are filled by the FillMenu_Public methods, which must run before a
  // menu is shown.
  PopupMenuPublicPhrases = MakeMenu("PopupMenuPublicPhrases");
  PopupMenuPublicImages = MakeMenu("PopupMenuPublicImages");
  PopupMenuPublicAttachments = MakeMenu("PopupMenuPublicAttachments");
}

void TFrameKnowledge::ApplyTeamReadOnly() {
  // A team board is changed on the team server only, by a lead; sending
  // and copying to an own board stay.
  const bool Editable = MayWriteRow(FBoardID);
  // The list leaves out sending, pasting, locating and the two copy actions, which stay usable on
  // a board that may not be written.
  for (QAction* Action :
       {ActionFolder_Add, ActionFolder_Modify, ActionFolder_Delete, ActionFolder_MoveToOtherBoard,
        ActionKnowledge_AddPhrase, ActionKnowledge_AddImage, ActionKnowledge_AddAttachment, ActionKnowledge_Modify,
        ActionKnowledge_Delete, ActionKnowledge_MoveToOtherBoard, ActionNode_MoveUp, ActionNode_MoveDown})
    Action->setEnabled(Editable);
  // The sub-menus took only the title from their actions, so disabling the actions does not
  // disable them; they need their own call. The copy sub-menus are left alone.
  for (QMenu* Menu : {SubMenuKnowledgeMove, SubMenuKnowledgeFolderMove, SubMenuFolderMove}) Menu->setEnabled(Editable);
  for (QToolButton* Button : {btnAdd, btnModify, btnDelete}) Button->setEnabled(Editable);
}

// Picks the menu for a row and, for replies and folders, brings it up to date before handing it
// out. Take these two menus from here rather than from the members, or they show the state of an
// earlier row.
QMenu* TFrameKnowledge::PopupMenuFor(QTreeWidgetItem* ANode) {
  switch (NodeKind(ANode)) {
    case TNodeKind::nkKnowledge: PreparePopupMenuKnowledge(ANode); return PopupMenuKnowledge;
    case TNodeKind::nkFolder: PreparePopupMenuFolder(ANode); return PopupMenuFolder;
    case TNodeKind::nkSplitter: return PopupMenuSpliter;
    default: return PopupMenuEmpty;
  }
}

void TFrameKnowledge::PreparePopupMenuKnowledge(QTreeWidgetItem* ANode) {
  const TKnowledge* Item = ItemOf(ANode);
  if (Item == nullptr) {
    // The row's item is gone, so there is nothing to send or locate. The next live row brings the
    // actions back through the setVisible calls below.
    for (QAction* A : {ActionSendPhrase, ActionPastePhrase, ActionSendAttachment, ActionLocateFile})
      A->setVisible(false);
    return;
  }
  // Text and picture replies both count as phrases. A phrase shows send and paste, a file shows
  // send and locate, and the two pairs are never visible together.
  const bool Phrase = Item->ContentTypeT() == TKnowledgeContentType::ctPhrase;
  ActionSendPhrase->setVisible(Phrase);
  ActionPastePhrase->setVisible(Phrase);
  ActionSendAttachment->setVisible(!Phrase);
  ActionLocateFile->setVisible(!Phrase);
  // The state depends on the row's place among its siblings. Sub_Node_MoveDown tests the kind of
  // the next row itself, so it does not rely on this state alone.
  const TMoveMenuState Move = MoveMenuState(IndexInParent(ANode), NextSibling(ANode) != nullptr);
  const bool Editable = MayWriteRow(FBoardID);
  // The right to edit has to be part of the condition, because setEnabled overwrites what
  // ApplyTeamReadOnly set. Without it a read-only board would get its move entries back with the
  // first pop-up.
  ActionNode_MoveUp->setEnabled(Move.UpEnabled && Editable);
  ActionNode_MoveDown->setEnabled(Move.DownEnabled && Editable);
  const std::int32_t Board = Item->BoardID();
  // The four sub-menus are rebuilt at each opening, so that added or renamed boards and changed
  // rights show up. The board passed is the one that holds the item now.
  BuildSubMenuItems_MoveCopyToOtherBoard(SubMenuKnowledgeMove, ActionKnowledge_MoveToOtherBoard, Board);
  BuildSubMenuItems_MoveCopyToOtherBoard(SubMenuKnowledgeCopy, ActionKnowledge_CopyToOtherBoard, Board);
  BuildSubMenuItems_MoveCopyToOtherBoard(SubMenuKnowledgeFolderMove, ActionFolder_MoveToOtherBoard, Board);
  BuildSubMenuItems_MoveCopyToOtherBoard(SubMenuKnowledgeFolderCopy, ActionFolder_CopyToOtherBoard, Board);
}

void TFrameKnowledge::PreparePopupMenuFolder(QTreeWidgetItem* ANode) {
  const TFolder* Folder = FolderOf(ANode);
  // Without a folder behind the row the menu is left as it is.
  if (Folder == nullptr) return;
  const TMoveMenuState Move = MoveMenuState(IndexInParent(ANode), NextSibling(ANode) != nullptr);
  const bool Editable = MayWriteRow(FBoardID);
  ActionNode_MoveUp->setEnabled(Move.UpEnabled && Editable);
  ActionNode_MoveDown->setEnabled(Move.DownEnabled && Editable);
  // The same two actions as in the reply menu are passed, so the choice ends in the same branch of
  // Sub_MoveOrCopyToOtherBoard.
  BuildSubMenuItems_MoveCopyToOtherBoard(SubMenuFolderMove, ActionFolder_MoveToOtherBoard, Folder->BoardID);
  BuildSubMenuItems_MoveCopyToOtherBoard(SubMenuFolderCopy, ActionFolder_CopyToOtherBoard, Folder->BoardID);
}

void TFrameKnowledge::BuildSubMenuItems_MoveCopyToOtherBoard(QMenu* AMenu, QAction* AMod,
                                                             std::int32_t ACurrentBoardID) {
  // The entries of the last opening are dropped first, or each opening would add the boards once
  // more.
  AMenu->clear();
  // The group is exclusive, so the current board is the one entry that carries the mark.
  auto* Group = new QActionGroup(AMenu);
  for (const TBoardMenuEntry& Entry : BoardMenuEntries(ACurrentBoardID)) {
    QAction* Sub = AMenu->addAction(Q(Entry.Caption));
    Sub->setData(Entry.BoardID);
    Sub->setCheckable(true);
    Sub->setActionGroup(Group);
    Sub->setChecked(Entry.IsCurrent);
    // The current board is marked but cannot be chosen, as it is no other board. A board that may
    // not be written is greyed too, for copies as well as moves, since both add rows to it.
    Sub->setEnabled(!Entry.IsCurrent && MayWriteRow(Entry.BoardID));
    // The handler runs long after the loop has ended, so it keeps its own copy of the ID instead
    // of referring to the entry.
    const std::int32_t BoardID = Entry.BoardID;
    connect(Sub, &QAction::triggered, this, [this, AMod, BoardID] { Sub_MoveOrCopyToOtherBoard(AMod, BoardID); });
  }
}

void TFrameKnowledge::ShowMenuBelow(QMenu* AMenu, QToolButton* AButton) {
  const QScreen* Screen = AButton->screen();
  // If no screen is known the width counts as 0, so a button at any position from 0 up gets the
  // right-aligned menu.
  const int ScreenWidth = Screen != nullptr ? Screen->geometry().width() : 0;
  const QPoint Left = AButton->mapToGlobal(QPoint(0, AButton->height()));
  // A button at 1800 with a width of 100 on a screen 1920 wide gives 1800 + 100 + 50 = 1950, which
  // is too much, so the menu is aligned with the button's right edge. A menu 200 wide then starts
  // at 1900 - 200 = 1700. A button at 300 gives 450 and keeps the menu at its left edge.
  if (Left.x() + AButton->width() + 50 > ScreenWidth) {
    const QPoint Right = AButton->mapToGlobal(QPoint(AButton->width(), AButton->height()));
    // The size hint is used because the menu may not have been shown yet, and its actual width is
    // not settled until then.
    AMenu->popup(QPoint(Right.x() - AMenu->sizeHint().width(), Right.y()));
    return;
  }
  AMenu->popup(Left);
}

// ---------------------------------------------------------- public lists

void TFrameKnowledge::FillPublicMenu(QMenu* AMenu, TPublicListKind AKind, const std::string& AListText,
                                     const QString& ATemplate) {
  // The menu is emptied first, including the settings entry of the last filling, so
  // AddListSettingsItem has to be called again after this.
  AMenu->clear();
  const int Image =
      AKind == TPublicListKind::plAttachments ? KnowledgeMenuImage::SendFile : KnowledgeMenuImage::SendPhrase;
  // The file test is handed in as a function, and its outcome comes back as FileMissing in the
  // entries.
  for (const TPublicMenuEntry& Entry : PublicMenuEntries(AListText, AKind, &TxFile::FileExists)) {
    if (Entry.IsSeparator) {
      AMenu->addSeparator();
      continue;
    }
    // An entry whose file is missing gets the warning icon but can still be clicked; a refusal is
    // then reported by SendPublicEntry.
    QAction* Item =
        AMenu->addAction(MenuIcon(Entry.FileMissing ? KnowledgeMenuImage::MissingFile : Image), Q(Entry.Caption));
    // Handlers keep the list line itself, copied, rather than its position, so they do not depend
    // on the entries, which are gone after the loop.
    const std::string Line = Entry.Line;
    connect(Item, &QAction::triggered, this, [this, AKind, Line] { SendPublicEntry(AKind, Line); });
  }
  // The template the entries stand before; never shown.
  QAction* Template = AMenu->addAction(MenuIcon(Image), ATemplate);
  Template->setObjectName(QStringLiteral("TemplateItem"));
  Template->setVisible(false);
}

// Appends the entry that opens the list's settings, set off by a separator. It must follow
// FillPublicMenu, which clears the menu.
void TFrameKnowledge::AddListSettingsItem(QMenu* AMenu, const QString& ACaption, std::function<void()> AOpen) {
  AMenu->addSeparator();
  // The frame is the context of the connection, so the handler is dropped if the frame is
  // destroyed.
  AMenu->addAction(ACaption, this, std::move(AOpen));
}

void TFrameKnowledge::FillMenu_PublicPhrases() {
  // The list text is read from Sys at each filling, so an edited list shows the next time. Without
  // Sys an empty text is used, and the settings entry is added all the same.
  FillPublicMenu(PopupMenuPublicPhrases, TPublicListKind::plPhrases, Sys != nullptr ? Sys->PublicPhrasesText : "",
                 QStringLiteral("发送短语"));
  AddListSettingsItem(PopupMenuPublicPhrases, QStringLiteral("常用短语设置"),
                      [this] { TDlgPublicPhrases_UI::Show(this, FCommands, FBoardID); });
}

void TFrameKnowledge::FillMenu_PublicImages() {
  // Works like the phrases menu, with the picture list and its own settings dialog.
  FillPublicMenu(PopupMenuPublicImages, TPublicListKind::plImages, Sys != nullptr ? Sys->PublicImagesText : "",
                 QStringLiteral("发送图片"));
  AddListSettingsItem(PopupMenuPublicImages, QStringLiteral("常用图片设置"),
                      [this] { TDlgPublicImages_UI::Show(this, FCommands, FBoardID); });
}

void TFrameKnowledge::FillMenu_PublicAttachments() {
  // The attachments kind also makes FillPublicMenu use the file icon in place of the phrase icon.
  FillPublicMenu(PopupMenuPublicAttachments, TPublicListKind::plAttachments,
                 Sys != nullptr ? Sys->PublicAttachmentsText : "", QStringLiteral("发送附件"));
  AddListSettingsItem(PopupMenuPublicAttachments, QStringLiteral("常用文件设置"),
                      [this] { TDlgPublicAttachments_UI::Show(this, FCommands, FBoardID); });
}

void TFrameKnowledge::SendPublicEntry(TPublicListKind AKind, const std::string& ALine) {
  // The menu's kind is translated into the list kind that the sending code expects; whatever is
  // neither phrases nor images is taken as attachments.
  const TListKind List = AKind == TPublicListKind::plPhrases  ? TListKind::lkPublicPhrases
                         : AKind == TPublicListKind::plImages ? TListKind::lkPublicImages
                                                              : TListKind::lkPublicAttachments;
  std::string Refusal;
  // Public entries are sent with shSend, so this way offers no pasting without sending. Refusal is
  // filled in by the call and stays empty when there is nothing to report.
  TKnowledgeSend::SendListLine(List, ALine, TSendHow::shSend, Refusal);
  if (!Refusal.empty()) ShowStopHint(Refusal.c_str());
}
