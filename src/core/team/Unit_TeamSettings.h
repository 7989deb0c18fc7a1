#pragma once
#include <string>

#include "core/team/Unit_TeamServer.h"

class TSettingField;
class TSettingPart_Team;
class TTeamPassword;

// The "团队" page of the settings window, without its widgets.
namespace TTeamSettings {
struct TValues {
  std::string Host;
  int Port = 3050;
  std::string Database;
  std::string User;
  // "" keeps the stored password.
  std::string NewPassword;
};

TValues ValuesOf(const TSettingField& ASetting);

// The login the page's values make: a new password, or the stored one
// (AStored's token) revealed. Blocks on the secret store: not for the GUI
// thread.
TTeamLogin LoginOf(const TValues& AValues, const TSettingPart_Team& AStored, const TTeamPassword& APassword);

// Connects once and says in plain words how that went: as an agent, as a
// lead, or why not. Blocks on the server: not for the GUI thread.
std::string Check(const TTeamLogin& ALogin);

// OK: the values into the settings in memory, a new password as its token
// (ANewToken, made by TTeamPassword::Protect off the GUI thread); storing
// is the settings window's, with the other pages. Whether anything the
// team link uses changed.
bool SaveToMemory(const TValues& AValues, const std::string& ANewToken, TSettingField& ASetting);

inline constexpr const char* ConnectedAsAgent = "连接成功：以客服身份登录，团队回复只读。";
inline constexpr const char* ConnectedAsLead = "连接成功：以组长身份登录，可以修改团队回复。";
inline constexpr const char* Incomplete = "请填写服务器、数据库和用户名。";
inline constexpr const char* NoPassword = "没有保存密码，请输入密码。";
inline constexpr const char* PasswordNotKept = "密码没有保存：无法使用系统的密码库，也无法写入密钥文件。";
}  // namespace TTeamSettings
