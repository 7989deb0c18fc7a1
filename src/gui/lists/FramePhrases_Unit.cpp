/*
 * Edits a list of phrases: rows come in as one text through BuildAllItems and leave as one text
 * through StringsText, with FEdit holding them in between. Adding, inserting and modifying by
 * button first ask for the text in a dialog, then change FEdit and redraw. Deleting, moving and
 * separator rows use the base class's commands.
 */
#include "gui/lists/FramePhrases_Unit.h"

#include <QPushButton>
#include <QTreeWidget>

#include "gui/lists/DlgInputText_Unit.h"
#include "gui/lists/zFaceForListItem.h"

TFramePhrases::TFramePhrases(QWidget* AParent) : TFrameListBase(AParent) {
  setObjectName(QStringLiteral("frmPhrases"));
  lvMain->setHeaderLabels({QStringLiteral("短语内容")});
  lvMain->setColumnWidth(0, 560);
  lvMain->setFrameShape(QFrame::NoFrame);
  lvMain->setStyleSheet(QStringLiteral("QTreeView::item { border-bottom: 1px solid #d8d8d8; }"));
  btnAdd1 = AddButton("btnAdd1", QStringLiteral("添加"), [this] { Sub_Add(); });
  btnAdd2 = AddButton(
      "btnAdd2", QStringLiteral("插入回复"), [this] { Sub_Insert(); }, false);
  btnModify = AddButton("btnModify", QStringLiteral("修改"), [this] { Sub_Modify(); });
  btnDelete = AddButton("btnDelete", QStringLiteral("删除"), [this] { Sub_Delete(); });
  btnMoveUp = AddButton("btnMoveUp", QStringLiteral("上移"), [this] { Sub_MoveUp(); });
  btnMoveDown = AddButton("btnMoveDown", QStringLiteral("下移"), [this] { Sub_MoveDown(); });
  btnInsertSpliter = AddButton("btnInsertSpliter", QStringLiteral("插入分隔行"), [this] { Sub_InsertSpliter(); });
  btnMore = AddButton(
      "btnMore", QStringLiteral("更多..."), [] {}, false);
  // A double click edits the row; on a separator Sub_Modify returns at once.
  connect(lvMain, &QTreeWidget::itemDoubleClicked, this, [this] { Sub_Modify(); });
}

std::unique_ptr<TFaceForListItem> TFramePhrases::MakeFace(const TListRow& ARow) const {
  return std::make_unique<TFace_Phrase>(ARow.Text);
}

std::string TFramePhrases::StringsText() const { return TListTexts::PhraseTextFromRows(FEdit.Rows); }

void TFramePhrases::SetStringsText(const std::string& AText) { BuildAllItems(AText); }

bool TFramePhrases::BuildAllItems(const std::string& AStringsText) {
  FEdit.Load(TListTexts::PhraseRowsFromText(AStringsText));
  Render();
  // No path leads to false, so the result tells a caller nothing about the text.
  return true;
}

void TFramePhrases::AddOne(const std::string& AText) {
  // false marks a phrase row, as opposed to a separator.
  FEdit.Add({{false, AText}});
  Render();
}

void TFramePhrases::InsertOne(const std::string& AText) {
  FEdit.Insert({{false, AText}});
  Render();
}

void TFramePhrases::Sub_Add() {
  std::string Text;
  if (TDlgInputText_UI::Show_Add(window(), Text)) AddOne(Text);
}

void TFramePhrases::Sub_Insert() {
  std::string Text;
  if (TDlgInputText_UI::Show_Add(window(), Text)) InsertOne(Text);
}

void TFramePhrases::Sub_Modify() {
  if (!FEdit.SelectedIsEntry()) return;
  // A copy, so that the dialog works on its own text and a cancel leaves the row as it was.
  std::string Text = FEdit.SelectedRow()->Text;
  if (!TDlgInputText_UI::Show_Modify(window(), Text)) return;
  FEdit.ModifySelected(Text);
  Render();
}
