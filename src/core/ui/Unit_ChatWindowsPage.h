#pragma once
#include <string>
#include <vector>

#include "core/settings/Unit_UserChatWindow.h"

// The settings page "其他聊天窗口": the agent's chat windows as a working
// copy that the settings window's OK stores.
class TChatWindowsPage {
 public:
  static constexpr const char* Caption = "其他聊天窗口";
  static constexpr const char* MalformedName = "（无法读取，保存时原样保留）";

  explicit TChatWindowsPage(std::vector<TStoredChatWindow> AEntries) : FEntries(std::move(AEntries)) {}

  struct TListRow {
    std::string Name;
    std::string Program;
    std::string Window;
    std::string Sending;
    bool IsUsed = false;
    bool IsMalformed = false;
  };
  std::vector<TListRow> ListRows() const;
  const std::vector<TStoredChatWindow>& Entries() const { return FEntries; }
  // The row at AIndex; nullptr for a malformed entry or a wrong index.
  const TUserChatWindow* Row(int AIndex) const;

  // Appends a row; returns its index.
  int Add(const TUserChatWindow& ARow);
  // False for a malformed entry or a wrong index: those are not edited.
  bool Update(int AIndex, const TUserChatWindow& ARow);
  bool SetUsed(int AIndex, bool AIsUsed);
  bool Delete(int AIndex);

  // What is wrong with a row, in the agent's words; empty when nothing.
  static std::string Check(const TUserChatWindow& ARow);
  // The first row that cannot be stored, with its position; empty when all can.
  std::string CheckAll() const;

  static std::string CaptionMatchText(TCaptionMatch AMatch);
  static std::string SendKeyText(TMessageKey AKey);

 private:
  bool IsRow(int AIndex) const;
  std::vector<TStoredChatWindow> FEntries;
};
