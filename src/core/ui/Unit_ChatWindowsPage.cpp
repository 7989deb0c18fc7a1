/*
 * Keeps the added chat windows as a list in FEntries, turns them into display text, and changes
 * and checks them by position. An entry without a Row is one that could not be read: it is listed
 * by its stored text and can be deleted, but Row, Update and SetUsed refuse it. Positions are
 * plain indexes and move up after a Delete.
 */
#include "core/ui/Unit_ChatWindowsPage.h"

#include "core/util/xStr.h"

std::string TChatWindowsPage::CaptionMatchText(TCaptionMatch AMatch) {
  switch (AMatch) {
    case TCaptionMatch::cmAny: return "任意标题";
    case TCaptionMatch::cmExact: return "标题等于";
    case TCaptionMatch::cmContains: return "标题包含";
    case TCaptionMatch::cmEndsWith: return "标题结尾是";
  }
  // Reached only by a value outside the enumeration.
  return "";
}

std::string TChatWindowsPage::SendKeyText(TMessageKey AKey) {
  switch (AKey) {
    case TMessageKey::mkEnter: return "Enter";
    case TMessageKey::mkCtrlEnter: return "Ctrl + Enter";
    case TMessageKey::mkAltS: return "Alt + S";
    case TMessageKey::mkCtrlS: return "Ctrl + S";
    default: return "";
  }
}

std::vector<TChatWindowsPage::TListRow> TChatWindowsPage::ListRows() const {
  std::vector<TListRow> Rows;
  for (const TStoredChatWindow& Entry : FEntries) {
    TListRow Row;
    // Unreadable entries get a line as well, so that line N of the list is always FEntries[N], the
    // index the other methods expect.
    if (!Entry.Row) {
      Row.Name = MalformedName;
      Row.Window = Entry.StoredText;
      Row.IsMalformed = true;
      Rows.push_back(Row);
      continue;
    }
    const TUserChatWindow& R = *Entry.Row;
    Row.Name = R.Name;
    Row.Program = R.ProcessName.empty() ? "任意程序" : R.ProcessName;
    Row.Window = (R.ClassName.empty() ? std::string("任意窗口类") : R.ClassName) + "，" +
                 CaptionMatchText(R.CaptionMatch) +
                 (R.CaptionMatch == TCaptionMatch::cmAny ? std::string() : "“" + R.CaptionText + "”");
    Row.Sending = R.PressSendKey ? SendKeyText(R.SendKey) : std::string("不按发送键");
    if (!R.CanSendFiles) Row.Sending += "，不发文件";
    Row.IsUsed = R.IsUsed;
    Rows.push_back(Row);
  }
  return Rows;
}

bool TChatWindowsPage::IsRow(int AIndex) const {
  // The range is tested first; the && keeps an index outside it from reaching FEntries.
  return AIndex >= 0 && AIndex < static_cast<int>(FEntries.size()) &&
         FEntries[static_cast<std::size_t>(AIndex)].Row.has_value();
}

const TUserChatWindow* TChatWindowsPage::Row(int AIndex) const {
  // The pointer leads into FEntries, so Add or Delete may leave it dangling; fetch it again after
  // either.
  return IsRow(AIndex) ? &*FEntries[static_cast<std::size_t>(AIndex)].Row : nullptr;
}

int TChatWindowsPage::Add(const TUserChatWindow& ARow) {
  FEntries.push_back({ARow, {}});
  return static_cast<int>(FEntries.size()) - 1;
}

bool TChatWindowsPage::Update(int AIndex, const TUserChatWindow& ARow) {
  if (!IsRow(AIndex)) return false;
  FEntries[static_cast<std::size_t>(AIndex)].Row = ARow;
  return true;
}

bool TChatWindowsPage::SetUsed(int AIndex, bool AIsUsed) {
  if (!IsRow(AIndex)) return false;
  FEntries[static_cast<std::size_t>(AIndex)].Row->IsUsed = AIsUsed;
  return true;
}

bool TChatWindowsPage::Delete(int AIndex) {
  // Tests the range alone rather than IsRow, so that an unreadable entry can be removed too.
  if (AIndex < 0 || AIndex >= static_cast<int>(FEntries.size())) return false;
  FEntries.erase(FEntries.begin() + AIndex);
  return true;
}

// Gives the first problem found, "" when there is none; the row need not be in the list yet.
std::string TChatWindowsPage::Check(const TUserChatWindow& ARow) {
  if (TxStr::Trim(ARow.Name).empty()) return "请填写名称。";
  if (!NamesSomeWindows(ARow)) return "请填写程序或窗口类，否则每个窗口都会被当成聊天窗口。";
  // The text is not trimmed here, so blanks alone count as a caption text.
  if (ARow.CaptionMatch != TCaptionMatch::cmAny && ARow.CaptionText.empty())
    return "请填写标题里的文字，或选“任意标题”。";
  if (ARow.MinWidth < 0 || ARow.MinHeight < 0) return "最小宽度和高度不能是负数。";
  return {};
}

std::string TChatWindowsPage::CheckAll() const {
  for (std::size_t I = 0; I < FEntries.size(); ++I) {
    // Unreadable entries are passed over but still counted: a fault at index 2 is reported as
    // number 3, its place in the list.
    if (!FEntries[I].Row) continue;
    const std::string Why = Check(*FEntries[I].Row);
    if (!Why.empty()) return "第 " + std::to_string(I + 1) + " 个聊天窗口（" + FEntries[I].Row->Name + "）：" + Why;
  }
  return {};
}
