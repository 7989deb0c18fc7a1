/*
 * Keeps a list of rows in FEdit and shows it in a tree widget with a column of command buttons
 * beside it. A command changes FEdit first and then calls Render, which rebuilds the whole view
 * from it; in the other direction a user's selection goes through TakeSelection into
 * FEdit.Selected. The second class puts file paths in the rows and adds file drops, locating a
 * file and clearing the list. Its constructor leaves the headers and buttons to MakeButtons, which
 * a derived class has to run.
 */
#include "gui/lists/FrameListBase_Unit.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>
#include <filesystem>

#include "core/app/Unit_Procedure.h"
#include "gui/common/Unit_Procedure_UI.h"
#include "gui/common/zQtText.h"
#include "gui/common/zWidgetHandle.h"
#include "gui/lists/zFaceForListItem.h"
#include "core/platform/zPlatform.h"
#include "core/platform/zSystemServices.h"
#include "core/platform/zUserDialogs.h"
#include "core/util/xFile.h"

TFrameListBase::TFrameListBase(QWidget* AParent)
    : QWidget(AParent), lvMain(new QTreeWidget(this)), FButtons(new QVBoxLayout) {
  lvMain->setObjectName(QStringLiteral("lvMain"));
  lvMain->setRootIsDecorated(false);
  lvMain->setSelectionMode(QAbstractItemView::SingleSelection);
  lvMain->setSelectionBehavior(QAbstractItemView::SelectRows);
  lvMain->setEditTriggers(QAbstractItemView::NoEditTriggers);
  lvMain->setUniformRowHeights(true);
  auto* Layout = new QHBoxLayout(this);
  Layout->setContentsMargins(8, 8, 8, 0);
  Layout->addWidget(lvMain, 1);
  FButtons->setSpacing(6);
  Layout->addLayout(FButtons);
  connect(lvMain, &QTreeWidget::itemSelectionChanged, this, &TFrameListBase::TakeSelection);
}

QPushButton* TFrameListBase::AddButton(const char* AName, const QString& ACaption, std::function<void()> AAction,
                                       bool AVisible) {
  auto* Button = new QPushButton(ACaption, this);
  Button->setObjectName(QString::fromUtf8(AName));
  Button->setFixedSize(90, 27);
  Button->setVisible(AVisible);
  connect(Button, &QPushButton::clicked, this, [Action = std::move(AAction)] { Action(); });
  // Buttons stack from the top; the stretch below them keeps them there.
  if (FButtons->count() > 0) delete FButtons->takeAt(FButtons->count() - 1);
  // The old stretch, the last entry until now, has just been removed, so the new button lands
  // right under the previous one.
  FButtons->addWidget(Button);
  FButtons->addStretch(1);
  return Button;
}

void TFrameListBase::TakeSelection() {
  // clear() and setCurrentItem() in Render also emit the selection signal; without this test the
  // emptied view would set FEdit.Selected to -1 before Render could restore it.
  if (FRendering) return;
  const QList<QTreeWidgetItem*> Selected = lvMain->selectedItems();
  // The tree is flat, so a top-level index is also the index in FEdit.Rows.
  FEdit.Selected = Selected.isEmpty() ? -1 : lvMain->indexOfTopLevelItem(Selected.front());
}

void TFrameListBase::Render() {
  FRendering = true;
  lvMain->clear();
  for (const TListRow& Row : FEdit.Rows) {
    std::unique_ptr<TFaceForListItem> Face = Row.IsSeparator ? nullptr : MakeFace(Row);
    // The item's constructor links the face back to the item, and Display writes through that
    // link, so the face is handed over before it is displayed.
    auto* Item = new TListRowItem(std::move(Face));
    lvMain->addTopLevelItem(Item);
    if (Item->Face() != nullptr) Item->Face()->Display();
  }
  if (FEdit.HasSelection()) {
    QTreeWidgetItem* Item = lvMain->topLevelItem(FEdit.Selected);
    lvMain->setCurrentItem(Item);
    Item->setSelected(true);
    lvMain->scrollToItem(Item);
  } else if (lvMain->topLevelItemCount() > 0) {
    lvMain->scrollToItem(lvMain->topLevelItem(0));
  }
  FRendering = false;
}

void TFrameListBase::Sub_Delete() {
  // The view is rebuilt only if FEdit reports true; the two moves work the same way.
  if (FEdit.Delete()) Render();
}

void TFrameListBase::Sub_MoveUp() {
  if (FEdit.MoveUp()) Render();
}

void TFrameListBase::Sub_MoveDown() {
  if (FEdit.MoveDown()) Render();
}

void TFrameListBase::Sub_InsertSpliter() {
  FEdit.InsertSeparator();
  Render();
}

void TFrameListBase::ShowHint(const char* AText) {
  TProcedure_UI::ShowHintText(lvMain, QString::fromUtf8(AText), 48, 1500);
}

TFrameFileListBase::TFrameFileListBase(QWidget* AParent)
    : TFrameListBase(AParent), btnMore(nullptr), MenuMore(new QMenu(this)) {
  MenuMore->setObjectName(QStringLiteral("MenuMore"));
  lvMain->setColumnCount(2);
  connect(lvMain, &QTreeWidget::itemDoubleClicked, this, [this] { Sub_LocateFile(); });
}

// Buttons appear from top to bottom in the order of these calls, and AAfterInsert runs in the
// middle so that a derived class's buttons land between insert and delete.
void TFrameFileListBase::MakeButtons(const TCaptions& ACaptions, const std::function<void()>& AAfterInsert) {
  lvMain->setHeaderLabels({ACaptions.NameColumn, QStringLiteral("所在目录")});
  lvMain->setColumnWidth(0, 250);
  lvMain->setColumnWidth(1, 500);
  btnAdd1 = AddButton("btnAdd1", ACaptions.Add, [this] { Sub_Add(); });
  btnAdd2 = AddButton(
      "btnAdd2", ACaptions.Insert, [this] { Sub_Insert(); }, false);
  if (AAfterInsert) AAfterInsert();
  btnDelete = AddButton("btnDelete", ACaptions.Delete, [this] { Sub_Delete(); });
  btnUp = AddButton("btnUp", QStringLiteral("上移"), [this] { Sub_MoveUp(); });
  btnDown = AddButton("btnDown", QStringLiteral("下移"), [this] { Sub_MoveDown(); });
  btnInsertSpliter = AddButton("btnInsertSpliter", QStringLiteral("插入分隔行"), [this] { Sub_InsertSpliter(); });
  // Pops up with its corner at the button's lower left. btnMore is read at the click, when this
  // assignment has long been made.
  btnMore = AddButton("btnMore", QStringLiteral("更多..."),
                      [this] { MenuMore->popup(btnMore->mapToGlobal(QPoint(0, btnMore->height()))); });
  btnDeleteAll = AddButton(
      "btnDeleteAll", QStringLiteral("删除全部"), [this] { Sub_DeleteAll(); }, false);
  btnLocateFile = AddButton(
      "btnLocateFile", QStringLiteral("定位文件"), [this] { Sub_LocateFile(); }, false);
  MenuMore->addAction(ACaptions.LocateMenu, this, &TFrameFileListBase::Sub_LocateFile)
      ->setObjectName(QStringLiteral("popLocateFile"));
  MenuMore->addAction(ACaptions.DeleteAllMenu, this, &TFrameFileListBase::Sub_DeleteAll)
      ->setObjectName(QStringLiteral("popDeleteAll"));
}

std::string TFrameFileListBase::StringsText() const { return TListTexts::FileTextFromRows(FEdit.Rows); }

void TFrameFileListBase::SetStringsText(const std::string& AText) {
  FEdit.Load(TListTexts::FileRowsFromText(AText));
  Render();
}

namespace {
TListRows FileRows(const std::vector<std::string>& APaths) {
  TListRows Rows;
  for (const std::string& Path : APaths) Rows.push_back({false, Path});
  return Rows;
}
}  // namespace

void TFrameFileListBase::AddFiles(const std::vector<std::string>& APaths) {
  // Nothing to add means no redraw, for example after a drop that yields no files.
  if (APaths.empty()) return;
  FEdit.Add(FileRows(APaths));
  Render();
}

void TFrameFileListBase::InsertFiles(const std::vector<std::string>& APaths) {
  if (APaths.empty()) return;
  FEdit.Insert(FileRows(APaths));
  Render();
}

void TFrameFileListBase::Init_ForDragFiles() {
  lvMain->setAcceptDrops(true);
  lvMain->viewport()->setAcceptDrops(true);
  // A scroll area's drag events arrive at its viewport, so the filter sits there and not on
  // lvMain.
  lvMain->viewport()->installEventFilter(this);
}

void TFrameFileListBase::DropFiles(const std::vector<std::string>& APaths) {
  AddFiles(DroppedFilesToAdd(APaths, &ResolveShortcut, &TxFile::FileExists));
}

bool TFrameFileListBase::eventFilter(QObject* AWatched, QEvent* AEvent) {
  if (AWatched != lvMain->viewport()) return TFrameListBase::eventFilter(AWatched, AEvent);
  switch (AEvent->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
      // QDragEnterEvent and QDragMoveEvent both derive from QDropEvent, so one cast serves the two
      // cases.
      auto* Drag = static_cast<QDropEvent*>(AEvent);
      // Returning false lets the viewport handle a drag without URLs as usual.
      if (!Drag->mimeData()->hasUrls()) return false;
      Drag->acceptProposedAction();
      return true;
    }
    case QEvent::Drop: {
      auto* Drop = static_cast<QDropEvent*>(AEvent);
      if (!Drop->mimeData()->hasUrls()) return false;
      std::vector<std::string> Paths;
      for (const QUrl& Url : Drop->mimeData()->urls())
        if (Url.isLocalFile()) Paths.push_back(U(Url.toLocalFile()));
      // URLs that are not local files were left out above, yet the drop counts as taken.
      Drop->acceptProposedAction();
      DropFiles(Paths);
      return true;
    }
    default: return false;
  }
}

void TFrameFileListBase::Sub_LocateFile() {
  if (!FEdit.SelectedIsEntry()) {
    ShowHint(NoSelectionHint());
    return;
  }
  // A file that is gone still leads somewhere: for /home/pics/a.png the folder /home/pics is
  // opened instead.
  const std::string& Path = FEdit.SelectedRow()->Text;
  if (TxFile::FileExists(Path))
    TPlatform::System().ShowFileInFolder(Path);
  else
    TPlatform::System().OpenFolder(TxFile::PathToUtf8(TxFile::PathFromUtf8(Path).parent_path()));
}

void TFrameFileListBase::Sub_DeleteAll() {
  // Any answer but Yes leaves the rows untouched.
  if (TProcedure::MsgBox(WidgetHandle(window()), DeleteAllQuestion(), "",
                         MsgBoxFlag::YesNo | MsgBoxFlag::IconQuestion) != MsgBoxResult::Yes)
    return;
  FEdit.Clear();
  Render();
}
