// Folder and reply editing, reordering, drops and moves or copies to another
// board: the database first, then the lists and the tree.
#include "gui/knowledge/FrameKnowledge_Unit.h"

#include <QDir>
#include <QFileDialog>
#include <QStandardPaths>
#include <QTreeWidget>
#include <filesystem>
#include <vector>

#include "core/app/Unit_Procedure.h"
#include "core/data/Unit_Board.h"
#include "core/data/Unit_DataGlobals.h"
#include "core/data/Unit_Folder.h"
#include "core/data/Unit_SortText.h"
#include "core/platform/zUserDialogs.h"
#include "gui/common/Unit_Procedure_UI.h"
#include "gui/common/zQtText.h"
#include "gui/common/zWidgetHandle.h"
#include "gui/dialogs/DlgFolder_Unit.h"
#include "gui/dialogs/DlgPhrase_Unit.h"
#include "gui/knowledge/Unit_QuickSendButton.h"

namespace {

constexpr const char* HintFolderNotEmpty = "文件夹非空，不能删除！";

// The folder row of a row: itself for a folder, its parent otherwise.
QTreeWidgetItem* FolderNodeOf(QTreeWidgetItem* ANode) {
  if (ANode == nullptr) return nullptr;
  // Folders are the top-level rows, so a row without a parent is its own folder row.
  return ANode->parent() != nullptr ? ANode->parent() : ANode;
}

// Takes ANode out and puts it under AParent (top level when none) right
// before ABefore, or last when ABefore is none; keeps its expanded state.
void MoveBefore(QTreeWidget* ATree, QTreeWidgetItem* ANode, QTreeWidgetItem* AParent, QTreeWidgetItem* ABefore) {
  // Taking a row out of the tree loses its expanded state, so it is read before and set again once
  // the row is back in.
  const bool Expanded = ANode->isExpanded();
  if (ANode->parent() != nullptr)
    ANode->parent()->removeChild(ANode);
  else
    ATree->takeTopLevelItem(ATree->indexOfTopLevelItem(ANode));
  // The place of ABefore is looked up only now, after ANode has left the tree. With rows A, B, C
  // and A to go before C, the removal leaves B at 0 and C at 1, so A goes in at 1 and gives B, A,
  // C. The earlier index of C, 2, would put A last.
  if (AParent != nullptr)
    AParent->insertChild(ABefore != nullptr ? AParent->indexOfChild(ABefore) : AParent->childCount(), ANode);
  else
    ATree->insertTopLevelItem(ABefore != nullptr ? ATree->indexOfTopLevelItem(ABefore) : ATree->topLevelItemCount(),
                              ANode);
  ANode->setExpanded(Expanded);
}

bool HasDriveD() {
#ifdef _WIN32
  // The overload with an error code does not throw on a file system error, so a drive that cannot
  // be queried counts as absent.
  std::error_code Error;
  return std::filesystem::exists("D:\\", Error);
#else
  return false;
#endif
}

}  // namespace

// ----------------------------------------------------------------- editing

bool TFrameKnowledge::Sub_Folder_Add() {
  std::string Name;
  QWidget* Owner = DialogOwner();
  if (!TDlgFolder_UI::Show_Add(Owner, Name)) return false;
  // The row is not built here. CreateFolderNode writes the folder and then looks its row up, so
  // null means that the write failed or that no row appeared.
  QTreeWidgetItem* Node = CreateFolderNode(Name);
  if (Node == nullptr) return false;
  tvMain->setCurrentItem(Node);
  tvMain->scrollToItem(Node);
  return true;
}

bool TFrameKnowledge::Sub_Folder_Modify(QTreeWidgetItem* AFolderNode) {
  const TFolder* Folder = FolderOf(AFolderNode);
  if (Folder == nullptr) return false;
  // The dialog edits a copy, so the folder in the list keeps its old name if the dialog is
  // cancelled.
  std::string Name = Folder->FolderName;
  QWidget* Owner = DialogOwner();
  if (!TDlgFolder_UI::Show_Modify(Owner, Name)) return false;
  return FCommands.RenameFolder(OwnerHandle(), Folder->FolderID, Name);
}

bool TFrameKnowledge::Sub_Folder_Delete(QTreeWidgetItem* AFolderNode) {
  const TFace_Folder* Face = FolderFace(AFolderNode);
  // The test for remaining items is made here too, so a caller that does not come through
  // Sub_Folder_DeleteAsked cannot delete a filled folder either.
  if (Face == nullptr || ItemNodeCount(AFolderNode) > 0) return false;
  return FCommands.DeleteFolder(OwnerHandle(), Face->FFolderID);
}

void TFrameKnowledge::Sub_Folder_DeleteAsked(QTreeWidgetItem* AFolderNode) {
  if (NodeKind(AFolderNode) != TNodeKind::nkFolder) return;
  // This stands before the Ctrl test on purpose: Ctrl skips the question, not the refusal of a
  // folder that still has items.
  if (ItemNodeCount(AFolderNode) > 0) {
    ShowStopHint(HintFolderNotEmpty);
    return;
  }
  if (!IsCtrlDown() &&
      TProcedure::MsgBox(WidgetHandle(this),
                         "真的要删除这个文件夹吗？#13#10#13#10提示：按住CTRL再点击，软件将不再询问，直接删除。",
                         "删除确认", MsgBoxFlag::YesNo | MsgBoxFlag::IconWarning) != MsgBoxResult::Yes)
    return;
  Sub_Folder_Delete(AFolderNode);
}

// Only looks for the folder and never makes one. Null means that one has yet to be created;
// AddItem does that after the add dialog has been accepted, so a cancelled dialog leaves no new
// folder behind.
QTreeWidgetItem* TFrameKnowledge::TargetFolderOfFrame() const {
  QTreeWidgetItem* Folder = FolderNodeOf(SelectedNode());
  // The index -1 tells TargetFolder that no folder row goes with the selection.
  const TTargetFolder Target =
      TargetFolder(true, NodeKind(SelectedNode()), Folder != nullptr ? tvMain->indexOfTopLevelItem(Folder) : -1,
                   tvMain->topLevelItemCount());
  return Target.Create ? nullptr : tvMain->topLevelItem(Target.Position);
}

// The counterpart of TargetFolderOfFrame that may write: when no folder can be used, it adds one
// with the default name to the database. Call it only when an item is really about to be added.
QTreeWidgetItem* TFrameKnowledge::GetSelectedFolderOrCreate() {
  QTreeWidgetItem* Folder = FolderNodeOf(SelectedNode());
  const TTargetFolder Target =
      TargetFolder(false, NodeKind(SelectedNode()), Folder != nullptr ? tvMain->indexOfTopLevelItem(Folder) : -1,
                   tvMain->topLevelItemCount());
  if (!Target.Create) return tvMain->topLevelItem(Target.Position);
  return CreateFolderNode(DefaultFolderName);
}

QTreeWidgetItem* TFrameKnowledge::CreateFolderNode(const std::string& AName) {
  const std::int32_t FolderID = FCommands.AddFolder(OwnerHandle(), FBoardID, AName);
  // The row has to be in the tree by the time AddFolder returns, since it is only searched for
  // here; FolderPut is what builds such rows. An ID of 0 or less counts as failure.
  return FolderID > 0 ? FindNode_ByFolderID(FolderID) : nullptr;
}

QTreeWidgetItem* TFrameKnowledge::AddItem(QTreeWidgetItem* AFolderNode, const TKnowledgeCommands::TContent& AContent) {
  // The paths are checked before the folder is settled, because GetSelectedFolderOrCreate may
  // write a new folder. In the other order a refused path would leave an empty folder behind.
  if (!FCommands.CheckPaths(OwnerHandle(), AContent)) return nullptr;
  QTreeWidgetItem* FolderNode = AFolderNode != nullptr ? AFolderNode : GetSelectedFolderOrCreate();
  const TFace_Folder* Face = FolderFace(FolderNode);
  if (Face == nullptr) return nullptr;
  const std::int32_t KnowledgeID = FCommands.AddItem(OwnerHandle(), Face->FFolderID, AContent);
  // As with folders, the new row is found by its ID, not made here; ItemPut is what adds it to the
  // tree.
  QTreeWidgetItem* Node = KnowledgeID > 0 ? FindNode_ByKnowledgeID(KnowledgeID) : nullptr;
  if (Node == nullptr) return nullptr;
  // The folder is opened first, so that the new row is visible when it becomes the current one.
  FolderNode->setExpanded(true);
  tvMain->setCurrentItem(Node);
  tvMain->scrollToItem(Node);
  return Node;
}

QTreeWidgetItem* TFrameKnowledge::Sub_Knowledge_AddPhrase(QTreeWidgetItem* AFolderNode) {
  std::string Text, Image;
  QWidget* Owner = DialogOwner();
  if (!TDlgPhrase_UI::Show_Add(Owner, FCommands, Text, Image)) return nullptr;
  // A text or a picture alone is enough for a reply; only when both are empty is nothing added.
  if (Text.empty() && Image.empty()) return nullptr;
  return AddItem(AFolderNode, {TKnowledgeContentType::ctPhrase, Text, Image, ""});
}

QTreeWidgetItem* TFrameKnowledge::Sub_Knowledge_AddImage(QTreeWidgetItem* AFolderNode) {
  const std::string Image = TProcedure_UI::OpenDialog_SelectImageFile(this, "");
  if (Image.empty()) return nullptr;
  // A picture reply has no content type of its own: it is a phrase with empty text and an image
  // path.
  return AddItem(AFolderNode, {TKnowledgeContentType::ctPhrase, "", Image, ""});
}

std::string TFrameKnowledge::ChooseAttachment() {
  // The start folder is worked out from three candidates: whether drive D exists, the documents
  // folder and the home folder.
  const std::string Start = AttachmentStartFolder(
      HasDriveD(), U(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)), U(QDir::homePath()));
  // When AskAttachmentPath is set, it answers in place of the file dialog. Either way an empty
  // path means that nothing was chosen, and the callers stop there.
  if (AskAttachmentPath) return AskAttachmentPath(Start);
  return U(
      QFileDialog::getOpenFileName(this, QStringLiteral("选择文件"), Q(Start), QStringLiteral("All Files(*.*) (*)")));
}

QTreeWidgetItem* TFrameKnowledge::Sub_Knowledge_AddAttachment(QTreeWidgetItem* AFolderNode) {
  const std::string Path = ChooseAttachment();
  if (Path.empty()) return nullptr;
  return AddItem(AFolderNode, {TKnowledgeContentType::ctAttachment, "", "", Path});
}

bool TFrameKnowledge::Sub_Knowledge_Modify(QTreeWidgetItem* ANode) {
  const TKnowledge* Item = ItemOf(ANode);
  if (Item == nullptr) return false;
  return Item->ContentTypeT() == TKnowledgeContentType::ctAttachment ? Sub_Knowledge_ModifyAttachment(ANode)
                                                                     : Sub_Knowledge_ModifyPhrase(ANode);
}

bool TFrameKnowledge::Sub_Knowledge_ModifyPhrase(QTreeWidgetItem* ANode) {
  const TKnowledge* Item = ItemOf(ANode);
  if (Item == nullptr) return false;
  // The ID and both texts are copied before the dialog opens, because the item in the list can
  // change or go while it is open.
  const std::int32_t KnowledgeID = Item->KnowledgeID;
  std::string Text = Item->Phrase;
  std::string Image = Item->ImageFilePath;
  QWidget* Owner = DialogOwner();
  // A picture renamed in the dialog is announced by the rename itself.
  if (!TDlgPhrase_UI::Show_Modify(Owner, FCommands, Text, Image)) return false;
  // The item is looked up again by its ID after the dialog, since the earlier pointer may no
  // longer hold. If the reply has been deleted meanwhile, nothing is written.
  Item = KnowledgeList->Find_ByKnowledgeID(KnowledgeID);
  if (Item == nullptr) return false;
  // Text and picture come from the dialog, while the attachment path is taken over from the fresh
  // item, so that the update does not blank it.
  return FCommands.UpdateItem(OwnerHandle(), KnowledgeID,
                              {TKnowledgeContentType::ctPhrase, Text, Image, Item->AttachmentFilePath});
}

bool TFrameKnowledge::Sub_Knowledge_ModifyAttachment(QTreeWidgetItem* ANode) {
  const TKnowledge* Item = ItemOf(ANode);
  if (Item == nullptr) return false;
  const std::int32_t KnowledgeID = Item->KnowledgeID;
  const std::string Path = ChooseAttachment();
  Item = ItemOf(ANode);
  if (Path.empty() || Item == nullptr) return false;
  // Phrase and picture are passed on as they are; only the attachment path is new.
  return FCommands.UpdateItem(OwnerHandle(), KnowledgeID,
                              {TKnowledgeContentType::ctAttachment, Item->Phrase, Item->ImageFilePath, Path});
}

bool TFrameKnowledge::Sub_Knowledge_Delete(QTreeWidgetItem* ANode) {
  const TKnowledge* Item = ItemOf(ANode);
  if (Item == nullptr) return false;
  const std::int32_t KnowledgeID = Item->KnowledgeID;
  return FCommands.DeleteItem(OwnerHandle(), KnowledgeID);
}

void TFrameKnowledge::Sub_Knowledge_DeleteAsked(QTreeWidgetItem* ANode) {
  // Any row that is not a reply gets a hint, while a reply row whose item is gone is passed over
  // in silence below.
  if (NodeKind(ANode) != TNodeKind::nkKnowledge) {
    ShowStopHint(HintSelectReply);
    return;
  }
  if (!IsLiveRow(ANode)) return;
  // With Ctrl held the first half is false, so the question is never shown and the deletion
  // follows at once.
  if (!IsCtrlDown() &&
      TProcedure::MsgBox(OwnerHandle(),
                         "真的要删除吗？#13#10#13#10提示：按住CTRL再点击鼠标，软件将不再询问，直接删除。", "删除确认",
                         MsgBoxFlag::YesNo | MsgBoxFlag::IconWarning) != MsgBoxResult::Yes)
    return;
  Sub_Knowledge_Delete(ANode);
}

// A row whose reply or folder is gone from the lists ("NotFound…") takes
// no command: its order would name nothing.
bool TFrameKnowledge::IsLiveRow(QTreeWidgetItem* ANode) {
  switch (NodeKind(ANode)) {
    case TNodeKind::nkKnowledge: return ItemOf(ANode) != nullptr;
    case TNodeKind::nkFolder: return FolderOf(ANode) != nullptr;
    // Splitter rows end up here: they stand for no record, so they can be neither moved nor
    // dragged.
    default: return false;
  }
}

void TFrameKnowledge::Sub_Node_MoveUp(QTreeWidgetItem* ANode) {
  if (!IsLiveRow(ANode) || RefusedOnTeamBoard()) return;
  const int Index = IndexInParent(ANode);
  // The first row has nothing above it to change places with.
  if (Index <= 0) return;
  // The send button is hidden before rows shift, so that it does not stay at a place where another
  // row now stands.
  FButtonSend->hide();
  MoveBefore(tvMain, ANode, ANode->parent(), SiblingAt(ANode, Index - 1));
  tvMain->setCurrentItem(ANode);
  // The order is saved from the tree, so this comes after the row has reached its new place.
  SaveSortText();
}

void TFrameKnowledge::Sub_Node_MoveDown(QTreeWidgetItem* ANode) {
  const QTreeWidgetItem* Next = ANode != nullptr ? NextSibling(ANode) : nullptr;
  // The kind of the next row matters because the row below the last reply is the folder's
  // splitter, not another reply.
  if (!IsLiveRow(ANode) || Next == nullptr || !CanMoveDown(NodeKind(ANode), NodeKind(Next))) return;
  if (RefusedOnTeamBoard()) return;
  FButtonSend->hide();
  // To get past the next row, the row goes before the one after that. Moving A in A, B, C from 0
  // uses the sibling at 2, which is C, and gives B, A, C. If there is no such sibling, MoveBefore
  // puts the row last.
  MoveBefore(tvMain, ANode, ANode->parent(), SiblingAt(ANode, IndexInParent(ANode) + 2));
  tvMain->setCurrentItem(ANode);
  SaveSortText();
}

bool TFrameKnowledge::RefusedOnTeamBoard() { return TKnowledgeCommands::RefusedForTeam(OwnerHandle(), {FBoardID}); }

bool TFrameKnowledge::Sub_Node_Drop(QTreeWidgetItem* ADragged, QTreeWidgetItem* ATarget) {
  if (!IsLiveRow(ADragged) || ATarget == nullptr) return false;
  const TNodeKind Dragged = NodeKind(ADragged);
  const TNodeKind Target = NodeKind(ATarget);
  // True when the target stands right below the dragged row under the same parent. With the
  // dragged row at 1 and the target at 2, a move before the target would leave the order as it is.
  const bool Follows = ADragged->parent() == ATarget->parent() && IndexInParent(ATarget) == IndexInParent(ADragged) + 1;
  const TDropAction Action = DecideDrop(Dragged, Target, ADragged == ATarget, Follows, ADragged->parent() == ATarget);
  // The team board is asked about only once the drop would do something, so a drop without effect
  // ends here without that call.
  if (Action == TDropAction::daNone || RefusedOnTeamBoard()) return false;
  FButtonSend->hide();
  if (Action == TDropAction::daFolderBefore) {
    // A folder dropped on a folder changes only the order of the top level, so no folder or item
    // record is written, just the sort text below.
    MoveBefore(tvMain, ADragged, nullptr, ATarget);
  } else {
    const TFace_Knowledge* Face = KnowledgeFace(ADragged);
    // For a drop at the folder's end the target is the folder row itself; otherwise it is a row
    // inside the folder, whose parent is wanted.
    QTreeWidgetItem* NewFolder = Action == TDropAction::daItemToFolderEnd ? ATarget : ATarget->parent();
    const TFace_Folder* FolderFaceOfTarget = FolderFace(NewFolder);
    if (Face == nullptr || FolderFaceOfTarget == nullptr) return false;
    // The database first: a refused write moves nothing.
    const TKnowledge* Item = KnowledgeList->Find_ByKnowledgeID(Face->FKnowledgeID);
    // The folder is written only when it really changes; a drop within the same folder needs
    // nothing but the new sort text.
    if (Item != nullptr && Item->FolderID != FolderFaceOfTarget->FFolderID &&
        !FCommands.SetItemFolder(OwnerHandle(), Face->FKnowledgeID, FolderFaceOfTarget->FFolderID))
      return false;
    if (Action == TDropAction::daItemToFolderEnd) {
      MoveBefore(tvMain, ADragged, NewFolder, nullptr);
      // Appending puts the row behind the folder's splitter, so the splitter has to be brought to
      // the bottom again. An insert before a target row, as below, does not need this.
      Sort_ForBottomSpliter();
    } else {
      // This gives the row its exact place even if ItemPut has already moved it to the end of the
      // new folder.
      MoveBefore(tvMain, ADragged, NewFolder, ATarget);
    }
    RefreshFolderNodes();
  }
  tvMain->setCurrentItem(ADragged);
  SaveSortText();
  return true;
}

void TFrameKnowledge::Sub_MoveOrCopyToOtherBoard(QAction* AMod, std::int32_t ATargetBoardID) {
  QTreeWidgetItem* Node = SelectedNode();
  if (ATargetBoardID <= 0 || Node == nullptr) return;
  const TWnd Owner = OwnerHandle();
  // At most one of the two IDs gets set; the one above 0 tells what to select on the target board
  // at the end.
  std::int32_t SelectKnowledge = 0;
  std::int32_t SelectFolder = 0;
  if (AMod == ActionKnowledge_MoveToOtherBoard || AMod == ActionKnowledge_CopyToOtherBoard) {
    const TFace_Knowledge* Face = KnowledgeFace(Node);
    if (Face == nullptr) return;
    const bool Move = AMod == ActionKnowledge_MoveToOtherBoard;
    SelectKnowledge = Move ? FCommands.MoveItemToBoard(Owner, Face->FKnowledgeID, ATargetBoardID)
                           : FCommands.CopyItemToBoard(Owner, Face->FKnowledgeID, ATargetBoardID);
    // An ID of 0 or less means that the move or copy failed, so this board stays in front.
    if (SelectKnowledge <= 0) return;
    // A move takes a row away from this board, so its saved order is written anew. A copy leaves
    // this board as it was.
    if (Move) SaveSortText();
  } else if (AMod == ActionFolder_MoveToOtherBoard || AMod == ActionFolder_CopyToOtherBoard) {
    // The folder commands are also offered in the menu of a reply, in which case the folder is the
    // parent of the selected row.
    QTreeWidgetItem* FolderNode = FolderNodeOf(Node);
    const TFace_Folder* Face = FolderFace(FolderNode);
    if (Face == nullptr) return;
    if (AMod == ActionFolder_MoveToOtherBoard) {
      SelectFolder = FCommands.MoveFolderToBoard(Owner, Face->FFolderID, ATargetBoardID);
      if (SelectFolder <= 0) return;
      SaveSortText();
    } else {
      std::vector<std::int32_t> Items;
      // The IDs are collected in the order the rows are shown, so the copy is given that order.
      // Rows without a reply, such as the splitter, have no knowledge face and are left out.
      for (int I = 0; I < FolderNode->childCount(); ++I)
        if (const TFace_Knowledge* Item = KnowledgeFace(FolderNode->child(I))) Items.push_back(Item->FKnowledgeID);
      SelectFolder = FCommands.CopyFolderToBoard(Owner, Face->FFolderID, ATargetBoardID, Items);
      if (SelectFolder <= 0) return;
    }
  } else {
    return;
  }
  // The target board's tree has followed the change (the new rows come
  // last); it comes to the front with them selected.
  if (!SetActiveButton(ATargetBoardID)) return;
  TFrameKnowledge* Target = FindFrame_ByOtherBoardID(ATargetBoardID);
  if (Target == nullptr) return;
  if (SelectKnowledge > 0) Target->SelectNode_ByKnowledgeID(SelectKnowledge);
  if (SelectFolder > 0) Target->SelectNode_ByFolderID(SelectFolder);
  // The target board has new rows now, so its order is saved as well, by its own frame.
  Target->SaveSortText();
}

// ------------------------------------------------------ following changes

void TFrameKnowledge::RemoveNode(QTreeWidgetItem* ANode) {
  // Null is allowed, so callers can pass the result of a row search without testing it.
  if (ANode == nullptr) return;
  FButtonSend->hide();
  // The walk goes from the dragged row up through its parents, because deleting a folder row
  // deletes its replies with it. A dragged reply inside a removed folder must be forgotten too, or
  // FDragging would point to a deleted row.
  for (QTreeWidgetItem* Node = FDragging; Node != nullptr; Node = Node->parent())
    if (Node == ANode) FDragging = nullptr;
  // The row noted at mouse down needs the same care, or a later mouse move could start a drag with
  // a deleted row.
  for (QTreeWidgetItem* Node = FMouseDownInfoForDrag.Node; Node != nullptr; Node = Node->parent())
    if (Node == ANode) FMouseDownInfoForDrag = {};
  if (FDragging == nullptr) tvMain->viewport()->unsetCursor();
  // Deleting the item also takes it out of the tree, together with its child rows.
  delete ANode;
  RefreshFolderNodes();
}

// Brings the tree in line with the lists for one reply, whether it is new, changed or moved. The
// row is added, moved, redrawn or removed depending on where the item's folder is now, so a
// repeated call does no harm.
void TFrameKnowledge::ItemPut(std::int32_t AKnowledgeID) {
  const TKnowledge* Item = KnowledgeList != nullptr ? KnowledgeList->Find_ByKnowledgeID(AKnowledgeID) : nullptr;
  const TFolder* Folder = Item != nullptr ? FolderList->Find_ByFolderID(Item->FolderID) : nullptr;
  QTreeWidgetItem* Node = FindNode_ByKnowledgeID(AKnowledgeID);
  // A folder not shown here yet brings its items when it comes.
  QTreeWidgetItem* FolderNode =
      Folder != nullptr && Folder->BoardID == FBoardID ? FindNode_ByFolderID(Folder->FolderID) : nullptr;
  if (FolderNode == nullptr) {
    // This covers a reply that is gone, one whose folder belongs to another board and one whose
    // folder has no row yet. If the reply has no row either, nothing happens.
    RemoveNode(Node);
    return;
  }
  if (Node == nullptr) {
    AddKnowledgeNode(FolderNode, AKnowledgeID);
    Sort_ForBottomSpliter();
  } else if (Node->parent() != FolderNode) {
    FButtonSend->hide();
    MoveBefore(tvMain, Node, FolderNode, nullptr);
    Sort_ForBottomSpliter();
    // The content may have changed along with the folder, so a moved row is redrawn too.
    KnowledgeFace(Node)->Display();
  } else {
    KnowledgeFace(Node)->Display();
  }
  RefreshFolderNodes();
}

void TFrameKnowledge::ItemRemoved(std::int32_t AKnowledgeID) { RemoveNode(FindNode_ByKnowledgeID(AKnowledgeID)); }

void TFrameKnowledge::FolderPut(std::int32_t AFolderID) {
  const TFolder* Folder = FolderList != nullptr ? FolderList->Find_ByFolderID(AFolderID) : nullptr;
  QTreeWidgetItem* Node = FindNode_ByFolderID(AFolderID);
  // A folder that has moved to another board loses its row here, and its replies go with it.
  if (Folder == nullptr || Folder->BoardID != FBoardID) {
    RemoveNode(Node);
    return;
  }
  if (Node != nullptr) {
    // For a folder already shown only its own row is redrawn; its replies are followed one by one
    // through ItemPut.
    FolderFace(Node)->Display();
    return;
  }
  Node = AddFolderNode(AFolderID);
  // A new folder row has to fetch all its replies itself, since ItemPut adds none while their
  // folder has no row.
  std::vector<TKnowledge*> Items;
  for (const auto& Item : KnowledgeList->Items())
    if (Item->FolderID == AFolderID) Items.push_back(Item.get());
  // The board's saved sort text gives the order. If the board is not found, the replies stay in
  // the order of the list.
  if (const TBoard* Board = BoardList != nullptr ? BoardList->Find_ByBoardID(FBoardID) : nullptr)
    SortByText(Items, Board->KnowledgeSortText, TSortTextVariant::stvKnowledge,
               [](TKnowledge* K) { return K->KnowledgeID; });
  for (TKnowledge* Item : Items) AddKnowledgeNode(Node, Item->KnowledgeID);
  // The splitter is added after the replies, which makes it the bottom row of the folder.
  AddOneSplitterNode(Node);
  Node->setExpanded(true);
  FolderFace(Node)->Display();
}

void TFrameKnowledge::FolderRemoved(std::int32_t AFolderID) { RemoveNode(FindNode_ByFolderID(AFolderID)); }
