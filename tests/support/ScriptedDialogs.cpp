/*
 * Records each message box before running WhileShown and only then takes the oldest scripted
 * answer, so an answer added while the box is open can still serve it.
 */
#include "support/ScriptedDialogs.h"

#include "core/platform/zPlatform.h"

TScriptedDialogs::TScriptedDialogs() { TPlatform::SetUserDialogs(this); }

TScriptedDialogs::~TScriptedDialogs() { TPlatform::SetUserDialogs(nullptr); }

int TScriptedDialogs::MessageBox(TWnd AOwner, const std::string& AText, const std::string& ACaption,
                                 std::uint32_t AFlags) {
  FBoxes.push_back({AOwner, AText, ACaption, AFlags});
  if (WhileShown) WhileShown();
  if (FAnswers.empty()) return MsgBoxResult::Ok;
  const int Answer = FAnswers.front();
  FAnswers.pop_front();
  return Answer;
}
