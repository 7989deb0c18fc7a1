#pragma once
#include <string>

#include "gui/dialogs/BaseDlgOKCancel_Unit.h"

class QPlainTextEdit;

// The text of one public or quick phrase.
class TDlgInputText : public TBaseDlgOKCancel {
  Q_OBJECT
 public:
  static constexpr int MaxLength = 500;
  explicit TDlgInputText(QWidget* AOwner);
  // The memo's text with CR LF line breaks.
  std::string Text() const;
  void SetText(const std::string& AText);

 private:
  QPlainTextEdit* Memo1;
};

class TDlgInputText_UI {
 public:
  static bool Show_Add(QWidget* AOwner, std::string& AText);
  static bool Show_Modify(QWidget* AOwner, std::string& AText);
};
