#pragma once
#include <string>

#include "core/data/Unit_TeamKeys.h"

class TSettingPart_Team;

class TFbConnection;
class TFbError;

// Where the team database is and as whom to reach it.
struct TTeamLogin {
  std::string Host;
  int Port = 3050;
  // The database's path or alias on the server.
  std::string Database;
  std::string User;
  std::string Password;
  // The SQL role to take ("" for none): leads take the editor role.
  std::string Role;
  // Seconds before a server that does not answer is given up.
  int ConnectTimeout = 5;

  // "host/port:database", for messages.
  std::string Address() const;
  // Sets the connection's parameters (it is closed first).
  void Apply(TFbConnection& AConnection) const;
};

// The login the agent's settings name, with the password revealed.
TTeamLogin TeamLoginOf(const TSettingPart_Team& ASettings, std::string APassword);

// The team's texts, as the agent and the admin read them. "%s" marks the one
// value.
namespace TeamText {
inline constexpr const char* NotReachable = "无法连接团队服务器 %s：服务器没有运行、地址不对，或端口被防火墙挡住。";
inline constexpr const char* WrongLogin = "团队服务器拒绝登录：用户名或密码错误。";
inline constexpr const char* NoDatabase = "团队服务器上没有这个数据库：%s";
inline constexpr const char* AlreadyExists = "团队数据库已经存在：%s";
inline constexpr const char* NoRight = "没有权限：%s";
inline constexpr const char* NotEditor = TTeamKeys::ReadOnlyText;
inline constexpr const char* NotAdmin = "这个登录不能管理团队用户，请用服务器管理员（SYSDBA）登录。";
inline constexpr const char* BadUserName = "用户名只能由字母、数字和下划线组成，以字母开头，最多 31 个字符：%s";
inline constexpr const char* EmptyPassword = "密码不能为空。";
inline constexpr const char* NoSuchUser = "团队服务器上没有这个用户：%s";
inline constexpr const char* UserExists = "这个用户已经存在：%s";
inline constexpr const char* Failed = "团队数据库出错：%s";
inline constexpr const char* CannotReadOwnFile = "无法打开自己的数据文件 %s，请先退出程序再导入。";
// AFormat with its "%s" replaced by AValue.
std::string Format(const char* AFormat, const std::string& AValue);
}  // namespace TeamText

// An engine error in the team's words, for the login it happened on.
std::string DescribeTeamError(const TFbError& AError, const TTeamLogin& ALogin);
