/*
 * Edits a list of chat windows in memory and adds new ones by watching which window comes to the
 * foreground. FPage holds the rows; the list and the editor are views of it, tied together by the
 * row index. Choosing a row copies it into the editor, and each edit sends the whole row back to
 * FPage. FFilling is set while code writes to the widgets, so that their signals are not taken for
 * the user's edits. Adding runs from Sub_ChatWindow_Add through repeated PickTick calls to
 * EndPick. Nothing is stored here: the owner reads the result through Page().
 */
#include "gui/settings/FrameChatWindowsSetting_Unit.h"

#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "core/app/Unit_Procedure.h"
#include "core/app/zVarMan.h"
#include "core/detection/Unit_ForegroundWindowParams.h"
#include "core/platform/zPlatform.h"
#include "core/platform/zUserDialogs.h"
#include "core/platform/zWindowSystem.h"
#include "core/util/xWnd.h"
#include "gui/common/zQtText.h"
#include "gui/common/zWidgetHandle.h"

namespace {
constexpr int PickTickMs = 100;
// The order here is the order in the combo box. Entries are found by their data and not by
// position, so reordering them does not change the meaning of a row.
constexpr TCaptionMatch CaptionKinds[] = {TCaptionMatch::cmAny, TCaptionMatch::cmExact, TCaptionMatch::cmContains,
                                          TCaptionMatch::cmEndsWith};

// Returns the widget with its own type, so that a member can be created and named inside the
// initialiser list.
template <class T>
T* Named(T* AWidget, const char* AName) {
  AWidget->setObjectName(QString::fromUtf8(AName));
  return AWidget;
}
}  // namespace

// The notice must not take the focus: it would become the foreground window itself, just when
// PickTick is looking for the agent's. Both the window flag and WA_ShowWithoutActivating serve
// this.
TFormChatWindowPickNotice::TFormChatWindowPickNotice(QWidget* AOwner)
    : QWidget(AOwner, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus),
      lblPickText(Named(new QLabel(QString::fromUtf8(TChatWindowPick::NoticeText), this), "lblPickText")),
      lblPickSeconds(Named(new QLabel(this), "lblPickSeconds")) {
  setObjectName(QStringLiteral("FormChatWindowPickNotice"));
  setWindowTitle(QStringLiteral("添加聊天窗口"));
  setAttribute(Qt::WA_ShowWithoutActivating);
  auto* Layout = new QVBoxLayout(this);
  Layout->setContentsMargins(16, 12, 16, 12);
  QFont Big = lblPickSeconds->font();
  Big.setPointSize(Big.pointSize() + 6);
  Big.setBold(true);
  lblPickSeconds->setFont(Big);
  lblPickSeconds->setAlignment(Qt::AlignCenter);
  Layout->addWidget(lblPickText);
  Layout->addWidget(lblPickSeconds);
}

void TFormChatWindowPickNotice::ShowSeconds(const std::string& AText) { lblPickSeconds->setText(Q(AText)); }

// pnlChatWindowEditor has to stay declared before the fields that take it as parent. FPage starts
// as an empty page, so Page() and ShowRow have something to work on before the first Display.
TFrameChatWindowsSetting::TFrameChatWindowsSetting(QWidget* AParent, TAssistantPanel* APanel)
    : TFrameBaseSetting(AParent),
      lvChatWindows(Named(new QTreeWidget(this), "lvChatWindows")),
      btnAddChatWindow(Named(new QPushButton(QStringLiteral("添加…"), this), "btnAddChatWindow")),
      btnDeleteChatWindow(Named(new QPushButton(QStringLiteral("删除"), this), "btnDeleteChatWindow")),
      btnTryChatWindow(Named(new QPushButton(QStringLiteral("试一下"), this), "btnTryChatWindow")),
      lblPickedWindow(Named(new QLabel(this), "lblPickedWindow")),
      pnlChatWindowEditor(Named(new QWidget(this), "pnlChatWindowEditor")),
      edtChatName(Named(new QLineEdit(pnlChatWindowEditor), "edtChatName")),
      edtChatProgram(Named(new QLineEdit(pnlChatWindowEditor), "edtChatProgram")),
      edtChatClass(Named(new QLineEdit(pnlChatWindowEditor), "edtChatClass")),
      cboCaptionMatch(Named(new QComboBox(pnlChatWindowEditor), "cboCaptionMatch")),
      edtChatCaption(Named(new QLineEdit(pnlChatWindowEditor), "edtChatCaption")),
      spnMinWidth(Named(new QSpinBox(pnlChatWindowEditor), "spnMinWidth")),
      spnMinHeight(Named(new QSpinBox(pnlChatWindowEditor), "spnMinHeight")),
      cbxNotOwned(Named(new QCheckBox(QStringLiteral("不是弹出窗口"), pnlChatWindowEditor), "cbxNotOwned")),
      cbxMustBeVisible(Named(new QCheckBox(QStringLiteral("必须可见"), pnlChatWindowEditor), "cbxMustBeVisible")),
      cboChatSendKey(Named(new QComboBox(pnlChatWindowEditor), "cboChatSendKey")),
      cbxPressSendKey(Named(new QCheckBox(QStringLiteral("粘贴后按发送键"), pnlChatWindowEditor), "cbxPressSendKey")),
      cbxCanSendFiles(Named(new QCheckBox(QStringLiteral("能发送文件"), pnlChatWindowEditor), "cbxCanSendFiles")),
      FPanel(APanel),
      FPage(std::make_unique<TChatWindowsPage>(std::vector<TStoredChatWindow>{})),
      FPickTimer(new QTimer(this)) {
  setObjectName(QStringLiteral("frmChatWindows"));
  lvChatWindows->setColumnCount(4);
  lvChatWindows->setHeaderLabels(
      {QStringLiteral("名称"), QStringLiteral("程序"), QStringLiteral("窗口"), QStringLiteral("发送")});
  lvChatWindows->setRootIsDecorated(false);
  lvChatWindows->setAllColumnsShowFocus(true);
  lvChatWindows->header()->setStretchLastSection(true);
  lvChatWindows->setColumnWidth(0, 110);
  lvChatWindows->setColumnWidth(1, 80);
  lvChatWindows->setColumnWidth(2, 150);
  lblPickedWindow->setWordWrap(true);
  lblPickedWindow->setTextInteractionFlags(Qt::TextSelectableByMouse);
  for (TCaptionMatch Kind : CaptionKinds)
    cboCaptionMatch->addItem(Q(TChatWindowsPage::CaptionMatchText(Kind)), static_cast<int>(Kind));
  for (TMessageKey Key : UserChatWindowKeys)
    cboChatSendKey->addItem(Q(TChatWindowsPage::SendKeyText(Key)), static_cast<int>(Key));
  // Qt shows the special text at the lowest value, so 0 reads as "不限" and stands for no minimum.
  for (QSpinBox* Size : {spnMinWidth, spnMinHeight}) {
    Size->setRange(0, 9999);
    Size->setSpecialValueText(QStringLiteral("不限"));
  }
  edtChatClass->setPlaceholderText(QStringLiteral("* 代表任意字符"));

  auto* Buttons = new QHBoxLayout;
  Buttons->addWidget(btnAddChatWindow);
  Buttons->addWidget(btnDeleteChatWindow);
  Buttons->addStretch(1);
  Buttons->addWidget(btnTryChatWindow);

  auto* Form = new QFormLayout(pnlChatWindowEditor);
  Form->setContentsMargins(0, 0, 0, 0);
  Form->setVerticalSpacing(3);
  Form->addRow(QStringLiteral("名称"), edtChatName);
  auto* Who = new QHBoxLayout;
  Who->addWidget(edtChatProgram, 2);
  Who->addWidget(new QLabel(QStringLiteral("窗口类"), pnlChatWindowEditor));
  Who->addWidget(edtChatClass, 3);
  Form->addRow(QStringLiteral("程序"), Who);
  auto* Caption = new QHBoxLayout;
  Caption->addWidget(cboCaptionMatch);
  Caption->addWidget(edtChatCaption, 1);
  Form->addRow(QStringLiteral("标题"), Caption);
  auto* Size = new QHBoxLayout;
  Size->addWidget(spnMinWidth);
  Size->addWidget(new QLabel(QStringLiteral("×"), pnlChatWindowEditor));
  Size->addWidget(spnMinHeight);
  Size->addWidget(cbxNotOwned);
  Size->addWidget(cbxMustBeVisible);
  Size->addStretch(1);
  Form->addRow(QStringLiteral("最小"), Size);
  auto* Send = new QHBoxLayout;
  Send->addWidget(cboChatSendKey);
  Send->addWidget(cbxPressSendKey);
  Send->addWidget(cbxCanSendFiles);
  Send->addStretch(1);
  Form->addRow(QStringLiteral("发送键"), Send);

  auto* Layout = new QVBoxLayout(this);
  Layout->setContentsMargins(8, 8, 8, 8);
  Layout->setSpacing(4);
  Layout->addWidget(lvChatWindows, 1);
  Layout->addLayout(Buttons);
  Layout->addWidget(lblPickedWindow);
  Layout->addWidget(pnlChatWindowEditor);

  connect(btnAddChatWindow, &QPushButton::clicked, this, &TFrameChatWindowsSetting::Sub_ChatWindow_Add);
  connect(btnDeleteChatWindow, &QPushButton::clicked, this, &TFrameChatWindowsSetting::Sub_ChatWindow_Delete);
  connect(btnTryChatWindow, &QPushButton::clicked, this, &TFrameChatWindowsSetting::Sub_ChatWindow_Try);
  connect(lvChatWindows, &QTreeWidget::currentItemChanged, this, [this] { ShowRow(SelectedIndex()); });
  connect(lvChatWindows, &QTreeWidget::itemChanged, this, &TFrameChatWindowsSetting::ListItemChanged);
  // textEdited comes only from typing, but the combo boxes, spin boxes and check boxes below also
  // signal when code sets them. For those EditorChanged depends on FFilling.
  for (QLineEdit* Edit : {edtChatName, edtChatProgram, edtChatClass, edtChatCaption})
    connect(Edit, &QLineEdit::textEdited, this, &TFrameChatWindowsSetting::EditorChanged);
  for (QComboBox* Box : {cboCaptionMatch, cboChatSendKey})
    connect(Box, &QComboBox::currentIndexChanged, this, &TFrameChatWindowsSetting::EditorChanged);
  for (QSpinBox* Box : {spnMinWidth, spnMinHeight})
    connect(Box, &QSpinBox::valueChanged, this, &TFrameChatWindowsSetting::EditorChanged);
  for (QCheckBox* Box : {cbxNotOwned, cbxMustBeVisible, cbxPressSendKey, cbxCanSendFiles})
    connect(Box, &QCheckBox::toggled, this, &TFrameChatWindowsSetting::EditorChanged);
  FPickTimer->setInterval(PickTickMs);
  connect(FPickTimer, &QTimer::timeout, this, &TFrameChatWindowsSetting::PickTick);

  // Trying needs a picked window, so the button stays off until PickTick has one. ShowRow(-1) then
  // leaves the editor blank and disabled.
  btnTryChatWindow->setEnabled(false);
  ShowRow(-1);
}

// Replaces the whole page: edits not yet read through Page() are gone, and pointers got from the
// old page's Row() are no longer valid.
void TFrameChatWindowsSetting::Display(const std::vector<TStoredChatWindow>& AEntries) {
  FPage = std::make_unique<TChatWindowsPage>(AEntries);
  FillList();
  if (lvChatWindows->topLevelItemCount() > 0) lvChatWindows->setCurrentItem(lvChatWindows->topLevelItem(0));
  // Needed although setCurrentItem signals too: if FillList has already restored row 0, choosing
  // it again changes nothing and emits nothing, and the editor would keep the old page's values.
  ShowRow(SelectedIndex());
}

// Rebuilds the list and restores the selection by index. Because FFilling is on, the selection
// signals do not reach the editor, so callers must call ShowRow afterwards. With four rows,
// deleting row 2 selects the one that moved up to 2; deleting row 3 restores no selection, as 3 is
// past the end.
void TFrameChatWindowsSetting::FillList() {
  FFilling = true;
  const int Selected = SelectedIndex();
  lvChatWindows->clear();
  for (const auto& Row : FPage->ListRows()) {
    auto* Item = new QTreeWidgetItem(lvChatWindows, {Q(Row.Name), Q(Row.Program), Q(Row.Window), Q(Row.Sending)});
    // A malformed row is listed as well, which keeps list indexes equal to page indexes. It gets
    // no check state and so no box to tick.
    if (Row.IsMalformed) {
      Item->setForeground(0, QColor(160, 0, 0));
      Item->setToolTip(2, Q(Row.Window));
    } else {
      Item->setFlags(Item->flags() | Qt::ItemIsUserCheckable);
      Item->setCheckState(0, Row.IsUsed ? Qt::Checked : Qt::Unchecked);
    }
  }
  if (Selected >= 0 && Selected < lvChatWindows->topLevelItemCount())
    lvChatWindows->setCurrentItem(lvChatWindows->topLevelItem(Selected));
  FFilling = false;
}

// Used while the agent types. The item itself stays, so the selection does not move and the editor
// is not refilled under the cursor, as a call of FillList and ShowRow would do.
void TFrameChatWindowsSetting::RefreshRow(int AIndex) {
  QTreeWidgetItem* Item = lvChatWindows->topLevelItem(AIndex);
  const auto Rows = FPage->ListRows();
  if (Item == nullptr || AIndex >= static_cast<int>(Rows.size())) return;
  const auto& Row = Rows[static_cast<std::size_t>(AIndex)];
  FFilling = true;
  Item->setText(0, Q(Row.Name));
  Item->setText(1, Q(Row.Program));
  Item->setText(2, Q(Row.Window));
  Item->setText(3, Q(Row.Sending));
  FFilling = false;
}

int TFrameChatWindowsSetting::SelectedIndex() const {
  QTreeWidgetItem* Item = lvChatWindows->currentItem();
  return Item == nullptr ? -1 : lvChatWindows->indexOfTopLevelItem(Item);
}

// Copies one row into the editor. When FPage has no row for the index, the fields show the
// defaults of TUserChatWindow and the editor is disabled.
void TFrameChatWindowsSetting::ShowRow(int AIndex) {
  if (FFilling) return;
  const TUserChatWindow* Row = FPage->Row(AIndex);
  // Without this the first setter that signals would send a half-filled editor back to FPage as an
  // edit of the row.
  FFilling = true;
  pnlChatWindowEditor->setEnabled(Row != nullptr);
  // Deleting depends on the index alone, so a line can be removed even when Row gives nothing to
  // edit.
  btnDeleteChatWindow->setEnabled(AIndex >= 0);
  const TUserChatWindow Shown = Row != nullptr ? *Row : TUserChatWindow{};
  edtChatName->setText(Q(Shown.Name));
  edtChatProgram->setText(Q(Shown.ProcessName));
  edtChatClass->setText(Q(Shown.ClassName));
  cboCaptionMatch->setCurrentIndex(cboCaptionMatch->findData(static_cast<int>(Shown.CaptionMatch)));
  edtChatCaption->setText(Q(Shown.CaptionText));
  spnMinWidth->setValue(Shown.MinWidth);
  spnMinHeight->setValue(Shown.MinHeight);
  cbxNotOwned->setChecked(Shown.ExcludeOwned);
  cbxMustBeVisible->setChecked(Shown.MustBeVisible);
  // findData gives -1 for a key that is not offered, and max turns that into the first entry. The
  // row keeps its own key until the next edit, which writes back the one shown.
  cboChatSendKey->setCurrentIndex(std::max(0, cboChatSendKey->findData(static_cast<int>(Shown.SendKey))));
  cbxPressSendKey->setChecked(Shown.PressSendKey);
  cbxCanSendFiles->setChecked(Shown.CanSendFiles);
  FFilling = false;
}

// Builds a complete row from the fields. IsUsed has no field in the editor, only the box in the
// list, so it is carried over from the old row; otherwise any edit would reset it to the default.
TUserChatWindow TFrameChatWindowsSetting::RowFromEditor() const {
  TUserChatWindow Row;
  if (const TUserChatWindow* Old = FPage->Row(SelectedIndex())) Row.IsUsed = Old->IsUsed;
  Row.Name = U(edtChatName->text());
  Row.ProcessName = U(edtChatProgram->text());
  Row.ClassName = U(edtChatClass->text());
  Row.CaptionMatch = static_cast<TCaptionMatch>(cboCaptionMatch->currentData().toInt());
  Row.CaptionText = U(edtChatCaption->text());
  Row.MinWidth = spnMinWidth->value();
  Row.MinHeight = spnMinHeight->value();
  Row.ExcludeOwned = cbxNotOwned->isChecked();
  Row.MustBeVisible = cbxMustBeVisible->isChecked();
  Row.SendKey = static_cast<TMessageKey>(cboChatSendKey->currentData().toInt());
  Row.PressSendKey = cbxPressSendKey->isChecked();
  Row.CanSendFiles = cbxCanSendFiles->isChecked();
  return Row;
}

void TFrameChatWindowsSetting::EditorChanged() {
  if (FFilling) return;
  const int Index = SelectedIndex();
  // The list is touched only when Update accepts the row, and then only the texts of that one
  // line.
  if (FPage->Update(Index, RowFromEditor())) RefreshRow(Index);
}

void TFrameChatWindowsSetting::ListItemChanged(QTreeWidgetItem* AItem) {
  if (FFilling || AItem == nullptr) return;
  // The item shows its new state already; the list is not rebuilt under the
  // click that changed it.
  FPage->SetUsed(lvChatWindows->indexOfTopLevelItem(AItem), AItem->checkState(0) == Qt::Checked);
}

// FillList runs with the signals ignored, so ShowRow has to bring the editor to whichever row is
// selected now, or blank it if there is none.
void TFrameChatWindowsSetting::Sub_ChatWindow_Delete() {
  if (!FPage->Delete(SelectedIndex())) return;
  FillList();
  ShowRow(SelectedIndex());
}

void TFrameChatWindowsSetting::Sub_ChatWindow_Add() {
  // FPick exists exactly as long as a pick is under way, so a second call changes nothing.
  if (FPick) return;
  FPick = std::make_unique<TChatWindowPick>();
  FNotice = new TFormChatWindowPickNotice(window());
  // The text is set before adjustSize, so that the notice is measured with the seconds in it.
  FNotice->ShowSeconds(TChatWindowPick::SecondsText(0));
  FNotice->adjustSize();
  const QRect Ours = window()->frameGeometry();
  // Puts the notice's centre on the window's. With a centre of (500, 400) and a notice of 200 x
  // 80, whose rect centre is (99, 39), it goes to (401, 361).
  FNotice->move(Ours.center() - FNotice->rect().center());
  FNotice->show();
  btnAddChatWindow->setEnabled(false);
  lblPickedWindow->clear();
  FPickClock.start();
  FPickTimer->start();
}

// Looks at the foreground window on each timer tick and lets FPick decide. FPick is also told
// whether that window is one of our own widgets. While it is counting only the seconds change; any
// other state ends the pick, with or without a window.
void TFrameChatWindowsSetting::PickTick() {
  if (!FPick) return;
  const std::int64_t Elapsed = FPickClock.elapsed();
  const TWnd Front = TPlatform::Windows().GetForegroundWindow();
  const auto State = FPick->Tick(Elapsed, Front, FindWidgetByHandle(Front) != nullptr);
  if (FNotice != nullptr) FNotice->ShowSeconds(TChatWindowPick::SecondsText(Elapsed));
  if (State == TChatWindowPick::TState::psCounting) return;

  if (State == TChatWindowPick::TState::psPicked) {
    // Copied out because EndPick destroys FPick, while Sub_ChatWindow_Try needs the window later.
    FPickedWnd = FPick->Picked();
    TForegroundWindowParams Window;
    Window.Init_By(FPickedWnd);
    const std::string Program = TxWnd::GetWindowProcessFileName(FPickedWnd);
    // Add gives the index of the new row. The list must be rebuilt before that index can be
    // selected.
    const int Index = FPage->Add(ProposeUserChatWindow(Window, Program));
    FillList();
    lvChatWindows->setCurrentItem(lvChatWindows->topLevelItem(Index));
    ShowRow(Index);
    lblPickedWindow->setText(Q(PickedWindowText(Window, Program)));
    // A successful pick is not enough: docking also needs a panel and the list of assistants.
    btnTryChatWindow->setEnabled(FPanel != nullptr && ChatAssistantList != nullptr);
  } else {
    lblPickedWindow->setText(QString::fromUtf8(TChatWindowPick::NothingPickedText));
  }
  EndPick();
  // The agent edits the proposal next: our window comes back to the front.
  window()->raise();
  window()->activateWindow();
}

// Ends a pick whatever its outcome. The timer stops first, and FNotice is cleared because the
// notice is deleted only later, when control is back in the event loop. Resetting FPick and
// enabling the button allow the next pick.
void TFrameChatWindowsSetting::EndPick() {
  FPickTimer->stop();
  FPick.reset();
  if (FNotice != nullptr) {
    FNotice->close();
    FNotice->deleteLater();
    FNotice = nullptr;
  }
  btnAddChatWindow->setEnabled(true);
}

// Tries the selected row, with its edits, on the window picked last, even if that row came from
// another pick. A rule can therefore be changed and tried again without picking anew. The pointers
// are tested again here, since they may have changed since the button was enabled.
void TFrameChatWindowsSetting::Sub_ChatWindow_Try() {
  const TUserChatWindow* Row = FPage->Row(SelectedIndex());
  if (Row == nullptr || FPanel == nullptr || ChatAssistantList == nullptr) return;
  std::string Why;
  if (!DockForTrial(*ChatAssistantList, *FPanel, *Row, FPickedWnd, Why))
    TProcedure::MsgBox(WidgetHandle(this), Why, TChatWindowsPage::Caption, MsgBoxFlag::IconWarning);
}
