#pragma once
#include <cstdint>
#include <string>

// How an update run was started, and so how much it tells the agent.
enum class TUpdateAskMode { amManualClick, amWebAsk, amWebForce };

// The update's texts, as the agent sees them. "%s" marks the one value.
namespace UpdateText {
inline constexpr const char* FailedCaption = "升级失败";
inline constexpr const char* LocalFileLocked = "本地文件 %s 已经存在，并且写保护，无法删除，无法写入！";
inline constexpr const char* VersionDownloadFailed = "网络连接失败，无法下载配置文件！";
inline constexpr const char* VersionFileInvalid = "配置文件校验失败，无法读取升级信息！";
inline constexpr const char* NewVersionText =
    "新版本软件 V%s 已经发布，请立即升级到最新版本！\r\n\r\n升级会保留原有数据！";
inline constexpr const char* NewVersionCaption = "发现新版本 V%s";
inline constexpr const char* UpToDateText =
    "软件已经是最新版本，不需要升级！\r\n\r\n如果您对软件有任何意见或者建议，可以直接联系我们。";
inline constexpr const char* UpToDateCaption = "升级";
inline constexpr const char* PackageDownloadFailed = "下载失败，请检查网络是否连接！或者服务器繁忙，请稍后再试！";
inline constexpr const char* PackageIncomplete = "升级包下载不完整，请稍后再试！";
inline constexpr const char* CannotCreateFolder = "不能创建本地存储目录";
inline constexpr const char* DownloadFailedCode = "URLDownloadToFile失败%s，代码%d";

inline constexpr const char* ReplaceCaption = "软件升级，请稍候...";
inline constexpr const char* ReplaceStarting = "正在升级，请不要关闭软件...";
inline constexpr const char* ReplaceChecking = "正在检测升级包是否完整...";
inline constexpr const char* ReplaceReplacing = "正在替换文件...";
inline constexpr const char* ReplaceDoneCaption = "升级成功！";
inline constexpr const char* ReplaceDoneHint = "恭喜，升级成功！";
inline constexpr const char* ReplaceDoneBox = "恭喜，升级成功！按确定后打开新软件。";
inline constexpr const char* ReplaceMissingFile = "升级失败！升级包不完整。缺少文件%s";
inline constexpr const char* ReplaceFileInUse = "升级失败！旧文件%s正在使用中，无法升级替换。";
inline constexpr const char* PackageNotNewer = "升级包的版本 V%s 不比已安装或已接受过的版本新，已拒绝安装！";
inline constexpr const char* ReplaceDamaged = "升级失败！升级包已损坏（%s），没有替换任何文件。";
inline constexpr const char* ReplaceStartFailed = "升级失败！新版本无法启动，已恢复原来的版本。";
}  // namespace UpdateText

class TUpdateRules {
 public:
  // AFormat with its "%s" replaced by AValue.
  static std::string Format(const std::string& AFormat, const std::string& AValue);

  // The update server: the setting, or the maker's web site without one.
  static std::string ServerUrl(const std::string& ASetting, const std::string& AWebsite);
  // The update server's files below its scheme and host (a trailing "/" of
  // AServerUrl is dropped).
  static std::string VersionFileUrl(const std::string& AServerUrl);
  static std::string PackageUrl(const std::string& AServerUrl);

  // The newest version from a version file: section "Version", keys
  // "Version1" and "Version2" present, equal and not empty. False (and
  // AVersion untouched) otherwise.
  static bool ReadVersionFile(const std::string& AText, std::string& AVersion);
  // The package's size the version file announces (key "Size"), a hint
  // for the download's cap; 0 when it names none.
  static std::uint64_t ReadPackageSize(const std::string& AText);
  // No package is larger than this, whatever the version file says.
  static constexpr std::uint64_t MaxPackageBytes = std::uint64_t{512} << 20;
  // The download's cap: the announced size, within the overall cap.
  static std::uint64_t PackageCap(std::uint64_t AAnnounced);
  // An update is offered only for a strictly greater number.
  static bool IsNewer(double AServerVersion, double ACurrentVersion) { return AServerVersion > ACurrentVersion; }
  // A request that comes while a run is underway starts no second run; the
  // mode the run goes on with. A silent check takes on the newcomer's mode:
  // the agent's click is told the outcome, the page's force is kept.
  static TUpdateAskMode JoinRequest(TUpdateAskMode ARunning, TUpdateAskMode ARequested);
};
