// The update on real files: a real HTTP server on 127.0.0.1, real
// password-protected packages signed with tools/sign-package, and the
// replacer working on a fake installed program.
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/platform/zUserDialogs.h"
#include "support/DesktopFixture.h"
#include "support/LocalHttpServer.h"
#include "support/ScriptedDialogs.h"
#include "support/TempDir.h"
#include "support/UpdatePackage.h"
#include "core/update/Unit_UpFiles.h"
#include "core/update/Unit_UpdateRules.h"
#include "core/update/xFlashUpdateForMaster.h"
#include "core/update/zDownload.h"
#include "core/update/zPackageSignature.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* Password = "PondWeaver417205";
constexpr const char* VersionPath = "/update/Quillet/exe/Quillet_Update.txt";
constexpr const char* PackagePath = "/update/Quillet/exe/Quillet_Update.zip";

std::string VersionFile(const std::string& AVersion) {
  return "[Version]\r\nVersion1=" + AVersion + "\r\nVersion2=" + AVersion + "\r\n";
}

// Every file below a folder with its content ("<dir>" for folders, "<other>"
// for pipes and the like). The update's own folders ("temp", "_TempUpdate")
// are left out when asked.
std::map<std::string, std::string> Snapshot(const fs::path& AFolder, bool AWithoutUpdateFolders = false) {
  std::map<std::string, std::string> Files;
  for (auto It = fs::recursive_directory_iterator(AFolder); It != fs::recursive_directory_iterator(); ++It) {
    const std::string Name = fs::relative(It->path(), AFolder).string();
    if (AWithoutUpdateFolders && It.depth() == 0 && (Name == "temp" || Name == "_TempUpdate")) {
      It.disable_recursion_pending();
      continue;
    }
    const fs::file_status Status = It->symlink_status();
    Files[Name] = fs::is_directory(Status)      ? "<dir>"
                  : fs::is_regular_file(Status) ? ReadFileBytes(It->path().string())
                                                : "<other>";
  }
  return Files;
}

void WriteFile(const fs::path& APath, const std::string& AContent, bool AExecutable = false) {
  fs::create_directories(APath.parent_path());
  std::ofstream(APath, std::ios::binary | std::ios::trunc) << AContent;
  if (AExecutable) fs::permissions(APath, fs::perms::owner_exec, fs::perm_options::add);
}

// Marks a file immutable for as long as the object lives: neither moved,
// written nor deleted, even by the superuser.
class TImmutable {
 public:
  explicit TImmutable(const fs::path& APath) : FPath(APath) { FSet = SetFlag(true); }
  ~TImmutable() {
    if (FSet) SetFlag(false);
  }
  bool IsSet() const { return FSet; }

 private:
  bool SetFlag(bool AOn) {
    const int File = open(FPath.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (File < 0) return false;
    int Flags = 0;
    bool Done = ioctl(File, FS_IOC_GETFLAGS, &Flags) == 0;
    if (Done) {
      Flags = AOn ? (Flags | FS_IMMUTABLE_FL) : (Flags & ~FS_IMMUTABLE_FL);
      Done = ioctl(File, FS_IOC_SETFLAGS, &Flags) == 0;
    }
    close(File);
    return Done;
  }
  fs::path FPath;
  bool FSet = false;
};

class TUpdateKeys {
 public:
  static const TUpdateKeys& Get() {
    static const TUpdateKeys Keys;
    return Keys;
  }
  std::string KeyFile;
  std::string PublicHex;
  std::string OtherKeyFile;

 private:
  TUpdateKeys() {
    KeyFile = FDir.FilePath("maker.pem");
    OtherKeyFile = FDir.FilePath("other.pem");
    RunProgram({QUILLET_SIGN_PACKAGE, "keygen", KeyFile});
    RunProgram({QUILLET_SIGN_PACKAGE, "keygen", OtherKeyFile});
    PublicHex = TPackageSignature::PublicKeyHexOf(ReadFileBytes(KeyFile));
  }
  TTempDir FDir;
};

class UpdateRunTest : public TDesktopFixture {
 protected:
  UpdateRunTest() {
    Install = Dir.Path() / "install";
    WriteFile(Install / "quillet", "old program", true);
    WriteFile(Install / "libq.so", "old library", true);
    WriteFile(Install / "knowledge.txt", "the agent's data");
    Before = Snapshot(Install);
    Env.ProgramDir = (Install / "").string();
    Env.ExeFileName = "quillet";
    Env.PublicKeyHex = TUpdateKeys::Get().PublicHex;
    Server.Set(VersionPath, VersionFile("1.3.0"));
  }

  // The package's files, signed with the tool (with AKeyFile) in a staging
  // folder, then zipped with the password.
  std::string SignedPackage(const std::vector<TZipEntry>& AFiles, const std::string& AKeyFile = "",
                            const std::string& APassword = Password) {
    TTempDir Stage;
    for (const TZipEntry& File : AFiles) WriteFile(Stage.Path() / File.Name, File.Content, File.Executable);
    EXPECT_EQ(RunProgram({QUILLET_SIGN_PACKAGE, "sign", AKeyFile.empty() ? TUpdateKeys::Get().KeyFile : AKeyFile,
                          Stage.Path().string()}),
              0);
    std::vector<TZipEntry> Entries;
    for (const auto& [Name, Content] : Snapshot(Stage.Path()))
      if (Content != "<dir>") Entries.push_back({Name, Content, Name == "_Main"});
    return MakeZipBytes(Entries, APassword);
  }

  std::vector<TZipEntry> GoodFiles() const {
    return {{"_Main", "new program", true}, {"_libq.so_", "new library"}, {"images/logo.png", "picture"}};
  }

  bool RunUpdate(TUpdateAskMode AMode = TUpdateAskMode::amWebAsk) {
    return TxFlashUpdateForMaster::Update(Env, AMode, TUpdateRules::VersionFileUrl(Server.BaseUrl()),
                                          TUpdateRules::PackageUrl(Server.BaseUrl()), 1.2, Password);
  }

  std::map<std::string, std::string> Installed() const { return Snapshot(Install, true); }

  std::vector<std::string> Starts() const {
    std::vector<std::string> Result;
    for (const std::string& Action : Desktop.Actions())
      if (Action.rfind("start ", 0) == 0) Result.push_back(Action);
    return Result;
  }

  std::vector<std::string> BoxTexts() const {
    std::vector<std::string> Texts;
    for (const TShownMessageBox& Box : Dialogs.MessageBoxes()) Texts.push_back(Box.Text);
    return Texts;
  }

  TTempDir Dir;
  fs::path Install;
  std::map<std::string, std::string> Before;
  TUpdateEnv Env;
  TLocalHttpServer Server;
  TScriptedDialogs Dialogs;
};

TEST_F(UpdateRunTest, AcceptedUpdateUnpacksVerifiesAndStartsTheReplacer) {
  Server.Set(PackagePath, SignedPackage(GoodFiles()));
  Dialogs.ScriptAnswer(MsgBoxResult::Yes);
  ASSERT_TRUE(RunUpdate());

  ASSERT_EQ(Dialogs.MessageBoxes().size(), 1u);
  EXPECT_EQ(Dialogs.MessageBoxes()[0].Text,
            "新版本软件 V1.3.0 已经发布，请立即升级到最新版本！\r\n\r\n升级会保留原有数据！");
  EXPECT_EQ(Dialogs.MessageBoxes()[0].Caption, "发现新版本 V1.3.0");
  EXPECT_EQ(Dialogs.MessageBoxes()[0].Flags, MsgBoxFlag::YesNo | MsgBoxFlag::IconQuestion);
  const fs::path Update = Install / "_TempUpdate";
  EXPECT_EQ(Starts(), std::vector<std::string>{"start " + (Update / "_Main").string() + " [MasterExeName=quillet]"});
  EXPECT_EQ(ReadFileBytes((Update / "_Main").string()), "new program");
  EXPECT_EQ(ReadFileBytes((Update / "images/logo.png").string()), "picture");
  EXPECT_NE(fs::status(Update / "_Main").permissions() & fs::perms::owner_exec, fs::perms::none);
  EXPECT_FALSE(fs::exists(Update / "update.zip"));
  EXPECT_FALSE(fs::exists(Install / "temp" / "_temp_update.txt"));
  EXPECT_EQ(Snapshot(Install).count("quillet"), 1u);
  EXPECT_EQ(ReadFileBytes((Install / "quillet").string()), "old program");
  // Every address carries its cache breaker.
  for (const std::string& Request : Server.Requests()) EXPECT_NE(Request.find("?rand="), std::string::npos) << Request;
}

TEST_F(UpdateRunTest, RefusedPackagesLeaveTheInstalledProgramAsItWas) {
  struct TCase {
    const char* What;
    std::string Package;
  };
  std::string Truncated = SignedPackage(GoodFiles());
  Truncated.resize(Truncated.size() / 2);
  std::vector<TZipEntry> Unsigned = {{"_Main", "new program", true}};
  std::string UnsignedLibrary;
  {
    // Signed first, then a library added that carries no signature.
    TTempDir Stage;
    WriteFile(Stage.Path() / "_Main", "new program", true);
    RunProgram({QUILLET_SIGN_PACKAGE, "sign", TUpdateKeys::Get().KeyFile, Stage.Path().string()});
    UnsignedLibrary = MakeZipBytes({{"_Main", "new program", true},
                                    {"_Main.sig", ReadFileBytes((Stage.Path() / "_Main.sig").string())},
                                    {"_libq.so_", "new library"}},
                                   Password);
  }
  std::string Tampered;
  {
    TTempDir Stage;
    WriteFile(Stage.Path() / "_Main", "new program", true);
    RunProgram({QUILLET_SIGN_PACKAGE, "sign", TUpdateKeys::Get().KeyFile, Stage.Path().string()});
    Tampered = MakeZipBytes(
        {{"_Main", "evil program", true}, {"_Main.sig", ReadFileBytes((Stage.Path() / "_Main.sig").string())}},
        Password);
  }
  const std::vector<TCase> Cases = {
      {"wrong password", SignedPackage(GoodFiles(), "", "WrongWords123456")},
      {"signature over other bytes", Tampered},
      {"signed with another key", SignedPackage(GoodFiles(), TUpdateKeys::Get().OtherKeyFile)},
      {"unsigned replacer", MakeZipBytes(Unsigned, Password)},
      {"unsigned library", UnsignedLibrary},
      {"entry outside the folder", MakeZipBytes({{"_Main", "x", true}, {"../escaped", "x"}}, Password)},
      {"absolute entry", MakeZipBytes({{"_Main", "x", true}, {"/tmp/quillet-absolute-entry", "x"}}, Password)},
      {"no replacer", SignedPackage({{"_libq.so_", "new library"}})},
      {"truncated archive", Truncated},
      {"not an archive", "<html>busy</html>"},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.What);
    Dialogs.Clear();
    Desktop.ClearActions();
    Server.Set(PackagePath, C.Package);
    Dialogs.ScriptAnswer(MsgBoxResult::Yes);
    EXPECT_FALSE(RunUpdate());
    ASSERT_EQ(Dialogs.MessageBoxes().size(), 2u);
    EXPECT_EQ(Dialogs.MessageBoxes()[1].Text, "升级包下载不完整，请稍后再试！");
    EXPECT_EQ(Dialogs.MessageBoxes()[1].Caption, "升级失败");
    EXPECT_EQ(Dialogs.MessageBoxes()[1].Flags, MsgBoxFlag::IconWarning);
    EXPECT_FALSE(fs::exists(Install / "_TempUpdate"));
    EXPECT_FALSE(fs::exists(Dir.Path() / "escaped"));
    EXPECT_FALSE(fs::exists("/tmp/quillet-absolute-entry"));
    EXPECT_TRUE(Starts().empty());
    EXPECT_EQ(Installed(), Before);
  }
}

TEST_F(UpdateRunTest, FailedPackageDownloadsAreReportedAndLeaveNothing) {
  for (const auto Mode : {TLocalHttpServer::TMode::hmNotFound, TLocalHttpServer::TMode::hmDrop}) {
    Dialogs.Clear();
    Server.Set(PackagePath, SignedPackage(GoodFiles()), Mode);
    Dialogs.ScriptAnswer(MsgBoxResult::Yes);
    EXPECT_FALSE(RunUpdate());
    ASSERT_EQ(Dialogs.MessageBoxes().size(), 2u);
    EXPECT_EQ(Dialogs.MessageBoxes()[1].Text, "下载失败，请检查网络是否连接！或者服务器繁忙，请稍后再试！");
    EXPECT_EQ(Dialogs.MessageBoxes()[1].Caption, "");
    EXPECT_EQ(Dialogs.MessageBoxes()[1].Flags, MsgBoxFlag::IconStop);
    EXPECT_FALSE(fs::exists(Install / "_TempUpdate" / "update.zip"));
    EXPECT_FALSE(fs::exists(Install / "_TempUpdate" / "update.zip.part"));
    EXPECT_TRUE(Starts().empty());
    EXPECT_EQ(Snapshot(Install).count("quillet"), 1u);
  }
}

TEST_F(UpdateRunTest, VersionCheckSpeaksOnlyWhenAskedByHand) {
  struct TCase {
    const char* What;
    std::string Body;
    TLocalHttpServer::TMode Mode;
    int Answer;  // 0: no question expected
    std::vector<std::string> ManualBoxes;
  };
  const std::string UpToDate =
      "软件已经是最新版本，不需要升级！\r\n\r\n如果您对软件有任何意见或者建议，可以直接联系我们。";
  const std::string Question = "新版本软件 V1.3.0 已经发布，请立即升级到最新版本！\r\n\r\n升级会保留原有数据！";
  const std::vector<TCase> Cases = {
      {"missing", "", TLocalHttpServer::TMode::hmNotFound, 0, {"网络连接失败，无法下载配置文件！"}},
      {"dropped", VersionFile("1.3.0"), TLocalHttpServer::TMode::hmDrop, 0, {"网络连接失败，无法下载配置文件！"}},
      {"far too large",
       VersionFile("1.3.0") + std::string(100000, ';'),
       TLocalHttpServer::TMode::hmNormal,
       0,
       {"网络连接失败，无法下载配置文件！"}},
      {"invalid",
       "[Version]\nVersion1=1.3.0\nVersion2=1.3.1\n",
       TLocalHttpServer::TMode::hmNormal,
       0,
       {"配置文件校验失败，无法读取升级信息！"}},
      {"same version", VersionFile("1.2.0"), TLocalHttpServer::TMode::hmNormal, 0, {UpToDate}},
      {"1.10.0 is older", VersionFile("1.10.0"), TLocalHttpServer::TMode::hmNormal, 0, {UpToDate}},
      {"agent says no", VersionFile("1.3.0"), TLocalHttpServer::TMode::hmNormal, MsgBoxResult::No, {Question}},
  };
  for (const TCase& C : Cases) {
    for (const TUpdateAskMode Mode : {TUpdateAskMode::amManualClick, TUpdateAskMode::amWebAsk}) {
      SCOPED_TRACE(std::string(C.What) + (Mode == TUpdateAskMode::amManualClick ? " (manual)" : " (web ask)"));
      Dialogs.Clear();
      Server.Set(VersionPath, C.Body, C.Mode);
      if (C.Answer != 0) Dialogs.ScriptAnswer(C.Answer);
      EXPECT_FALSE(RunUpdate(Mode));
      std::vector<std::string> Expected = C.ManualBoxes;
      if (Mode != TUpdateAskMode::amManualClick && C.Answer == 0) Expected.clear();
      EXPECT_EQ(BoxTexts(), Expected);
      EXPECT_FALSE(fs::exists(Install / "temp" / "_temp_update.txt"));
    }
  }
  for (const std::string& Request : Server.Requests()) EXPECT_EQ(Request.find(PackagePath), std::string::npos);
}

TEST_F(UpdateRunTest, ForcedUpdateInformsAndGoesOn) {
  Server.Set(PackagePath, SignedPackage(GoodFiles()));
  EXPECT_TRUE(RunUpdate(TUpdateAskMode::amWebForce));
  ASSERT_EQ(BoxTexts().size(), 1u) << BoxTexts().back();
  EXPECT_EQ(Dialogs.MessageBoxes()[0].Flags, MsgBoxFlag::IconInformation);
  EXPECT_EQ(Starts().size(), 1u);
}

TEST_F(UpdateRunTest, AStartUpCheckGivesUpOnADeadOrSilentServer) {
  Env.VersionFileTimeouts = {.ConnectMs = 500, .TotalMs = 500, .StallSeconds = 0};
  Server.Set(VersionPath, "", TLocalHttpServer::TMode::hmHang);
  EXPECT_FALSE(RunUpdate(TUpdateAskMode::amWebAsk));
  std::string Closed;
  {
    TLocalHttpServer Gone;
    Closed = Gone.BaseUrl();
  }
  double Version = 0;
  EXPECT_FALSE(
      TxFlashUpdateForMaster::ReadVersion_FromRemoteUrl(Env, TUpdateRules::VersionFileUrl(Closed), Version, false));
  EXPECT_TRUE(Dialogs.MessageBoxes().empty());
}

TEST_F(UpdateRunTest, AVersionCheckAskedToStopEndsWhileTheServerIsSilent) {
  // Only the stop can end it: the time limit is far away.
  Env.VersionFileTimeouts = {.ConnectMs = 60000, .TotalMs = 60000, .StallSeconds = 0, .MaxBytes = 65536};
  Server.Set(VersionPath, "", TLocalHttpServer::TMode::hmHang);
  std::atomic<bool> Stop{false};
  TVersionCheck Check;
  Check.Outcome = TVersionCheckOutcome::vcFound;
  std::thread Worker([&] {
    Check = TxFlashUpdateForMaster::FetchVersion(Env, TUpdateRules::VersionFileUrl(Server.BaseUrl()),
                                                 [&] { return Stop.load(); });
  });
  while (Server.Waiting() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  Stop = true;
  Worker.join();
  EXPECT_EQ(Check.Outcome, TVersionCheckOutcome::vcNoAnswer);
  EXPECT_FALSE(fs::exists(Install / "temp" / "_temp_update.txt"));
  EXPECT_FALSE(fs::exists(Install / "temp" / "_temp_update.txt.part"));
  EXPECT_TRUE(Dialogs.MessageBoxes().empty());
}

TEST_F(UpdateRunTest, DownloadReportsProgressAndAStoppedTransferLeavesNoFile) {
  const std::string Body(200000, 'q');
  Server.Set("/big.bin", Body, TLocalHttpServer::TMode::hmSlow);
  TDownload Download;
  std::vector<std::uint64_t> Seen;
  std::uint64_t Max = 0;
  Download.OnDownloading = [&](std::uint64_t AProgress, std::uint64_t AMax) {
    Seen.push_back(AProgress);
    Max = AMax;
    return true;
  };
  const std::string Local = Dir.FilePath("sub/big.bin");
  ASSERT_TRUE(Download.Download(Server.Url("/big.bin"), Local));
  EXPECT_EQ(ReadFileBytes(Local), Body);
  EXPECT_EQ(Max, Body.size());
  ASSERT_FALSE(Seen.empty());
  EXPECT_EQ(Seen.back(), Body.size());
  for (std::size_t I = 1; I < Seen.size(); ++I) EXPECT_LE(Seen[I - 1], Seen[I]);

  fs::remove(Local);
  Download.OnDownloading = [](std::uint64_t AProgress, std::uint64_t) { return AProgress == 0; };
  EXPECT_FALSE(Download.Download(Server.Url("/big.bin"), Local));
  EXPECT_FALSE(fs::exists(Local));
  EXPECT_FALSE(fs::exists(Local + ".part"));

  // A file where the folder should be.
  EXPECT_FALSE(Download.Download(Server.Url("/big.bin"), Dir.WriteFile("plain", "x") + "/big.bin"));
  EXPECT_EQ(Download.FErrorText, "不能创建本地存储目录");

  EXPECT_FALSE(Download.Download(Server.Url("/nothing"), Local));
  EXPECT_EQ(Download.FErrorCode, 404);
  EXPECT_EQ(Download.FErrorText, "URLDownloadToFile失败" + Local + "，代码404");
}

// The replacer on a fake installed program: quillet, libq.so, knowledge.txt
// and zconf.ini installed; the package brings _Main, _libq.so_, _new.txt_
// (not installed yet) and _zconf.ini_. The plan's order: quillet, libq.so,
// new.txt, zconf.ini.
class ReplacerTest : public UpdateRunTest {
 protected:
  ReplacerTest() {
    WriteFile(Install / "zconf.ini", "old settings");
    Before = Snapshot(Install);
    Update = Install / "_TempUpdate";
    WriteFile(Update / "_Main", "new program", true);
    WriteFile(Update / "_libq.so_", "new library");
    WriteFile(Update / "_new.txt_", "new file");
    WriteFile(Update / "_zconf.ini_", "new settings");
    WriteFile(Update / "plain.txt", "not installed");
  }
  void MakePipe(const std::string& AName) {
    fs::remove(Update / AName);
    ASSERT_EQ(mkfifo((Update / AName).c_str(), 0600), 0);
  }
  fs::path Update;
};

TEST_F(ReplacerTest, PlanFollowsTheNamingRule) {
  fs::create_directories(Update / "_.._");
  WriteFile(Update / "_..._", "not a plain name");
  WriteFile(Update / "__", "too short");
  TReplaceMaster Replacer((Update / "_Main").string(), "quillet");
  Replacer.BuildPlan();
  EXPECT_EQ(Replacer.FMasterDir, (Install / "").string());
  EXPECT_EQ(Replacer.FUpdateDir, (Update / "").string());
  std::vector<std::string> Plan;
  for (const TUpFile& File : Replacer.FFileList.Items)
    Plan.push_back(fs::path(File.MasterFilePath).filename().string() + " <- " +
                   fs::path(File.UpdateFilePath).filename().string());
  EXPECT_EQ(Plan, (std::vector<std::string>{"quillet <- _Main", "libq.so <- _libq.so_", "new.txt <- _new.txt_",
                                            "zconf.ini <- _zconf.ini_"}));
}

TEST_F(ReplacerTest, SuccessInstallsExactlyThePlannedFilesAndRestarts) {
  WriteFile(Install / "libq.so.bak", "leftover");
  TReplaceMaster Replacer((Update / "_Main").string(), "quillet");
  Replacer.BuildPlan();
  std::vector<std::string> Hints;
  Replacer.OnHint = [&](const std::string& AHint) { Hints.push_back(AHint); };
  ASSERT_TRUE(Replacer.Run());
  std::map<std::string, std::string> Expected = Before;
  Expected["quillet"] = "new program";
  Expected["libq.so"] = "new library";
  Expected["new.txt"] = "new file";
  Expected["zconf.ini"] = "new settings";
  EXPECT_EQ(Installed(), Expected);
  EXPECT_NE(fs::status(Install / "quillet").permissions() & fs::perms::owner_exec, fs::perms::none);
  EXPECT_EQ(Hints, (std::vector<std::string>{"正在检测升级包是否完整...", "正在替换文件...", "恭喜，升级成功！"}));
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{"恭喜，升级成功！按确定后打开新软件。"});
  EXPECT_EQ(Starts(), std::vector<std::string>{"start " + (Install / "quillet").string()});
  // The package's files went, the running replacer stays.
  EXPECT_TRUE(fs::exists(Update / "_Main"));
  EXPECT_FALSE(fs::exists(Update / "_libq.so_"));
  EXPECT_TRUE(fs::exists(Update / "plain.txt"));
}

TEST_F(ReplacerTest, MissingReplacerChangesNothing) {
  fs::remove(Update / "_Main");
  TReplaceMaster Replacer((Update / "_Main").string(), "quillet");
  Replacer.BuildPlan();
  EXPECT_FALSE(Replacer.Run());
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{"升级失败！升级包不完整。缺少文件_Main"});
  EXPECT_EQ(Installed(), Before);
  EXPECT_TRUE(Starts().empty());
}

TEST_F(ReplacerTest, EveryFaultRollsBackToTheOldFiles) {
  struct TCase {
    const char* What;
    const char* Immutable;  // installed file that can be neither moved nor deleted
    const char* Pipe;       // package entry that cannot be copied
    const char* Named;      // the file the message names
  };
  const std::vector<TCase> Cases = {
      {"leftover backup in use", "quillet_bak", nullptr, "quillet_bak"},
      {"first backup", "quillet", nullptr, "quillet"},
      {"second backup", "libq.so", nullptr, "libq.so"},
      {"last backup", "zconf.ini", nullptr, "zconf.ini"},
      {"first copy", nullptr, "_Main", "quillet"},
      {"second copy", nullptr, "_libq.so_", "libq.so"},
      {"third copy (a new file)", nullptr, "_new.txt_", "new.txt"},
      {"fourth copy (after a new file)", nullptr, "_zconf.ini_", "zconf.ini"},
  };
  int RolledBack = 0;
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.What);
    Dialogs.Clear();
    Desktop.ClearActions();
    // Each case starts from the same package.
    WriteFile(Update / "_Main", "new program", true);
    WriteFile(Update / "_libq.so_", "new library");
    WriteFile(Update / "_new.txt_", "new file");
    WriteFile(Update / "_zconf.ini_", "new settings");
    auto Expected = Before;
    std::unique_ptr<TImmutable> Lock;
    if (C.Immutable != nullptr) {
      if (std::string(C.Immutable) == "quillet_bak") {
        WriteFile(Install / "quillet_bak", "an earlier update's backup");
        Expected["quillet_bak"] = "an earlier update's backup";
      }
      Lock = std::make_unique<TImmutable>(Install / C.Immutable);
      if (!Lock->IsSet()) GTEST_SKIP() << "files cannot be made immutable here";
    }
    if (C.Pipe != nullptr) MakePipe(C.Pipe);

    TReplaceMaster Replacer((Update / "_Main").string(), "quillet");
    Replacer.BuildPlan();
    EXPECT_FALSE(Replacer.Run());
    EXPECT_EQ(BoxTexts(),
              std::vector<std::string>{std::string("升级失败！旧文件") + C.Named + "正在使用中，无法升级替换。"});
    EXPECT_EQ(Dialogs.MessageBoxes().at(0).Caption, "升级失败");
    EXPECT_TRUE(Starts().empty());
    Lock.reset();
    EXPECT_EQ(Installed(), Expected);
    if (Installed() == Expected) ++RolledBack;
    fs::remove(Install / "quillet_bak");
    if (C.Pipe != nullptr) fs::remove(Update / C.Pipe);
  }
  std::cout << "[ figures  ] rollback cases byte-identical afterwards: " << RolledBack << " of " << Cases.size()
            << "\n";
}

// The whole chain on real files: the server offers 1.3.0, the package is
// downloaded, verified and unpacked, the replacer replaces the installed
// files and starts the new program.
TEST_F(UpdateRunTest, EndToEndFromServerToRestartedProgram) {
  Server.Set(PackagePath, SignedPackage({{"_Main", "program 1.3.0", true}, {"_libq.so_", "library 1.3.0"}}));
  Dialogs.ScriptAnswer(MsgBoxResult::Yes);
  ASSERT_TRUE(RunUpdate());
  const fs::path Replacer = Install / "_TempUpdate" / "_Main";
  ASSERT_EQ(Starts(), std::vector<std::string>{"start " + Replacer.string() + " [MasterExeName=quillet]"});

  Desktop.ClearActions();
  TReplaceMaster Replace(Replacer.string(), "quillet");
  Replace.BuildPlan();
  ASSERT_TRUE(Replace.Run());
  EXPECT_EQ(ReadFileBytes((Install / "quillet").string()), "program 1.3.0");
  EXPECT_EQ(ReadFileBytes((Install / "libq.so").string()), "library 1.3.0");
  EXPECT_EQ(ReadFileBytes((Install / "knowledge.txt").string()), "the agent's data");
  EXPECT_FALSE(fs::exists(Install / "quillet_bak"));
  EXPECT_EQ(Starts(), std::vector<std::string>{"start " + (Install / "quillet").string()});
}

}  // namespace
