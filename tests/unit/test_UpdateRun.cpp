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
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/platform/zUserDialogs.h"
#include "core/update/Unit_UpFiles.h"
#include "core/update/Unit_UpdateRules.h"
#include "core/update/xFlashUpdateForMaster.h"
#include "core/update/zDownload.h"
#include "core/update/zPackageSignature.h"
#include "core/update/zReleaseKey.h"
#include "core/update/zUpdateManifest.h"
#include "core/update/zUpdateZip.h"
#include "support/DesktopFixture.h"
#include "support/LocalHttpServer.h"
#include "support/ScriptedDialogs.h"
#include "support/TempDir.h"
#include "support/UpdatePackage.h"

namespace fs = std::filesystem;

namespace {

// The test packages are zipped with this password unless a test names another, and RunUpdate hands
// the same one to the update. A package therefore opens only when both sides agree, and the "wrong
// password" case works by zipping with a different one.
constexpr const char* Password = "PondWeaver417205";
// These paths have to match what TUpdateRules::VersionFileUrl and PackageUrl build from the
// server's base address. RunUpdate asks through those functions, so content stored under any other
// path would not be found.
constexpr const char* VersionPath = "/update/Quillet/exe/Quillet_Update.txt";
constexpr const char* PackagePath = "/update/Quillet/exe/Quillet_Update.zip";

// Both entries carry the same version because a file in which they differ is rejected as invalid
// (see the 1.3.0 and 1.3.1 case of the version check test). The text ends with a line break so
// that tests can append a line such as "Size=100" to the same section.
std::string VersionFile(const std::string& AVersion) {
  return "[Version]\r\nVersion1=" + AVersion + "\r\nVersion2=" + AVersion + "\r\n";
}

// Every file below a folder with its content ("<dir>" for folders, "<other>"
// for pipes and the like). The update's own folders ("temp", "_TempUpdate")
// are left out when asked.
std::map<std::string, std::string> Snapshot(const fs::path& AFolder, bool AWithoutUpdateFolders = false) {
  // Two equal maps mean the same names, the same kinds and the same bytes. Permissions and times
  // are not recorded, so tests that care about the execute bit check it separately.
  std::map<std::string, std::string> Files;
  for (auto It = fs::recursive_directory_iterator(AFolder); It != fs::recursive_directory_iterator(); ++It) {
    const std::string Name = fs::relative(It->path(), AFolder).string();
    // Only folders at the top level are left out, hence the depth test. Recursion has to be
    // switched off before going on, because the iterator would otherwise enter the folder and list
    // "_TempUpdate/_Main", which sits at depth 1 and no longer matches this condition.
    if (AWithoutUpdateFolders && It.depth() == 0 && (Name == "temp" || Name == "_TempUpdate")) {
      It.disable_recursion_pending();
      continue;
    }
    // The link itself is examined, not its target, so a symbolic link is recorded as "<other>". A
    // pipe must end up there too: opening it for reading would block while nobody writes to it.
    const fs::file_status Status = It->symlink_status();
    Files[Name] = fs::is_directory(Status)      ? "<dir>"
                  : fs::is_regular_file(Status) ? ReadFileBytes(It->path().string())
                                                : "<other>";
  }
  return Files;
}

void WriteFile(const fs::path& APath, const std::string& AContent, bool AExecutable = false) {
  fs::create_directories(APath.parent_path());
  // The stream is a temporary, destroyed at the end of this statement, so the content is flushed
  // and closed before the permissions change and before the caller reads the file.
  std::ofstream(APath, std::ios::binary | std::ios::trunc) << AContent;
  // The bit is added and the others stay as they are. Overwriting a file that is already
  // executable keeps its bit, so passing false does not clear one set earlier.
  if (AExecutable) fs::permissions(APath, fs::perms::owner_exec, fs::perm_options::add);
}

// Marks a file immutable for as long as the object lives: neither moved,
// written nor deleted, even by the superuser.
class TImmutable {
 public:
  // Setting the flag can fail, for lack of privilege or because the file system has no such flag.
  // The object then does nothing, so a test has to ask IsSet before relying on the lock.
  explicit TImmutable(const fs::path& APath) : FPath(APath) { FSet = SetFlag(true); }
  ~TImmutable() {
    // Only a flag that was set here is cleared. A file that stayed immutable could not be deleted
    // when the test tidies up.
    if (FSet) SetFlag(false);
  }
  bool IsSet() const { return FSet; }

 private:
  bool SetFlag(bool AOn) {
    // The flags are changed through a descriptor opened for reading, since an immutable file
    // cannot be opened for writing when the flag is to be cleared. O_NONBLOCK keeps the call from
    // waiting should the path be a pipe.
    const int File = open(FPath.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (File < 0) return false;
    int Flags = 0;
    bool Done = ioctl(File, FS_IOC_GETFLAGS, &Flags) == 0;
    // The current flags are read first so that only the immutable bit changes and the file's other
    // attributes survive. If reading them fails nothing is written, because the value in Flags
    // would then mean nothing.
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

// Two key pairs shared by the tests of one process: the maker's, whose public half the fixture
// trusts, and another that is just as well formed but not trusted. The function-local static in
// Get creates them on first use, so the signing tool runs twice per process rather than twice per
// test.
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
    // The public half is derived from the private key file, so this has to come after the keygen
    // run that writes it.
    PublicHex = TPackageSignature::PublicKeyHexOf(ReadFileBytes(KeyFile));
  }
  // The folder lives as long as the static object, which keeps the key file paths valid for later
  // tests. It is declared after the strings, but all members are constructed before the
  // constructor's body runs, so the body can already use it.
  TTempDir FDir;
};

class UpdateRunTest : public TDesktopFixture {
 protected:
  // Lays out an installed program together with data that an update must not touch. Before is
  // taken once these files exist and before anything else happens, as the state that refused or
  // rolled back updates are compared with. The record of accepted versions lies in "data" beside
  // the install folder, so writing it does not show up in a snapshot.
  UpdateRunTest() {
    Install = Dir.Path() / "install";
    WriteFile(Install / "quillet", "old program", true);
    WriteFile(Install / "libq.so", "old library", true);
    WriteFile(Install / "knowledge.fdb", "the agent's data");
    WriteFile(Install / "images" / "a.png", "the agent's picture");
    Before = Snapshot(Install);
    // Joining with an empty path appends the separator, giving ".../install/" rather than
    // ".../install".
    Env.ProgramDir = (Install / "").string();
    Env.ExeFileName = "quillet";
    Env.TrustedKeys = {TUpdateKeys::Get().PublicHex};
    Env.AcceptedVersionFile = (Dir.Path() / "data" / "accepted-update.txt").string();
    Server.Set(VersionPath, VersionFile("1.3.0"));
  }

  // A release signed with the real tool (with AKeyFile), zipped with the
  // password.
  std::string SignedPackage(const std::vector<TZipEntry>& AFiles, const std::string& AKeyFile = "",
                            const std::string& APassword = Password, const std::string& AVersion = "1.3.0") {
    // An empty key file name stands for the maker's key. The check below is an EXPECT because the
    // ASSERT macros return without a value and cannot be used in a function that returns a string.
    const std::string Package = SignedReleaseBytes(
        QUILLET_SIGN_PACKAGE, AFiles, AKeyFile.empty() ? TUpdateKeys::Get().KeyFile : AKeyFile, AVersion, APassword);
    EXPECT_FALSE(Package.empty());
    return Package;
  }

  // A package whose manifest is written here (and may break the rules the
  // signing tool keeps), signed with the maker's key.
  static std::string HandMadePackage(const std::string& AManifest, std::vector<TZipEntry> AEntries) {
    // The signature covers exactly the bytes stored as "manifest" below. A package built here is
    // therefore correctly signed, and when it is refused the reason lies in what the manifest says
    // or in entries that do not agree with it.
    const std::string Signature = TPackageSignature::Sign(AManifest, ReadFileBytes(TUpdateKeys::Get().KeyFile));
    AEntries.push_back({"manifest", AManifest});
    AEntries.push_back({"manifest.sig", Signature});
    return MakeZipBytes(AEntries, Password);
  }
  static std::string ManifestLine(const std::string& APackagePath, const std::string& AInstallPath,
                                  const std::string& AContent, bool AExecutable = false) {
    // Builds one line of tab-separated fields: package path, install path, decimal size, digest
    // and execute mark. The content "new library" gives size 11, for example. Size and digest
    // describe AContent, not what is later zipped, so a caller can make the two disagree on
    // purpose.
    TSha256 Sha;
    Sha.Add(AContent.data(), AContent.size());
    return "file\t" + APackagePath + "\t" + AInstallPath + "\t" + std::to_string(AContent.size()) + "\t" +
           Sha.HexDigest() + "\t" + (AExecutable ? "x" : "-") + "\n";
  }
  static std::string ManifestHead(const std::string& AVersion = "1.3.0") {
    // The head already lists _Main with the content "new program", 11 bytes. A package using it
    // has to bring _Main with exactly that content, or it is refused for that instead of for the
    // fault under test.
    return "quillet-update-manifest\t1\nproduct\tQuillet\nversion\t" + AVersion + "\n" +
           ManifestLine("_Main", "<program>", "new program", true);
  }

  std::vector<TZipEntry> GoodFiles() const {
    // The names cover three kinds: _Main, which is both the new program and its replacer, a
    // library whose outer underscores are dropped on installing, and a picture without
    // underscores, which the tests expect only in the unpacked folder.
    return {{"_Main", "new program", true}, {"_libq.so_", "new library"}, {"images/logo.png", "picture"}};
  }

  bool RunUpdate(TUpdateAskMode AMode = TUpdateAskMode::amWebAsk) {
    // The installed version is 1.2 in each run, which is why 1.3.0 counts as newer and 1.2.0 as
    // the same. The last argument has to be the password the package was zipped with.
    return TxFlashUpdateForMaster::Update(Env, AMode, TUpdateRules::VersionFileUrl(Server.BaseUrl()),
                                          TUpdateRules::PackageUrl(Server.BaseUrl()), 1.2, Password);
  }

  // The update's own folders are left out because they lie inside the install folder and may exist
  // after a run. What remains can be compared directly with Before.
  std::map<std::string, std::string> Installed() const { return Snapshot(Install, true); }

  std::vector<std::string> Starts() const {
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test. Other desktop actions are dropped and the starts keep their order.
    std::vector<std::string> Result;
    for (const std::string& Action : Desktop.Actions())
      if (Action.rfind("start ", 0) == 0) Result.push_back(Action);
    return Result;
  }

  std::vector<std::string> BoxTexts() const {
    // Texts are returned in the order shown. Comparing the whole list lets a test fail on an extra
    // box as well as on a missing one.
    std::vector<std::string> Texts;
    for (const TShownMessageBox& Box : Dialogs.MessageBoxes()) Texts.push_back(Box.Text);
    return Texts;
  }

  // Declared before the other members and so destroyed after them: the server and the dialogs are
  // gone before the folder is.
  TTempDir Dir;
  fs::path Install;
  std::map<std::string, std::string> Before;
  TUpdateEnv Env;
  TLocalHttpServer Server;
  TScriptedDialogs Dialogs;
};

TEST_F(UpdateRunTest, AcceptedUpdateUnpacksVerifiesAndStartsTheReplacer) {
  Server.Set(PackagePath, SignedPackage(GoodFiles()));
  // The answer has to be queued before the run, because the question is asked and answered inside
  // RunUpdate.
  Dialogs.ScriptAnswer(MsgBoxResult::Yes);
  ASSERT_TRUE(RunUpdate());

  ASSERT_EQ(Dialogs.MessageBoxes().size(), 1u);
  EXPECT_EQ(Dialogs.MessageBoxes()[0].Text,
            "新版本软件 V1.3.0 已经发布，请立即升级到最新版本！\r\n\r\n升级会保留原有数据！");
  EXPECT_EQ(Dialogs.MessageBoxes()[0].Caption, "发现新版本 V1.3.0");
  EXPECT_EQ(Dialogs.MessageBoxes()[0].Flags, MsgBoxFlag::YesNo | MsgBoxFlag::IconQuestion);
  const fs::path Update = Install / "_TempUpdate";
  // The replacer gets the installed program's name as an argument because its own file is called
  // _Main, which does not tell it what to replace.
  EXPECT_EQ(Starts(), std::vector<std::string>{"start " + (Update / "_Main").string() + " [MasterExeName=quillet]"});
  EXPECT_EQ(ReadFileBytes((Update / "_Main").string()), "new program");
  EXPECT_EQ(ReadFileBytes((Update / "images/logo.png").string()), "picture");
  EXPECT_TRUE(fs::exists(Update / "manifest"));
  EXPECT_NE(fs::status(Update / "_Main").permissions() & fs::perms::owner_exec, fs::perms::none);
  // The archive and the version file are only means and are gone afterwards, while the unpacked
  // files stay because the replacer still needs them.
  EXPECT_FALSE(fs::exists(Update / "update.zip"));
  EXPECT_FALSE(fs::exists(Install / "temp" / "_temp_update.txt"));
  // Update only prepares. The installed program keeps its old content until the replacer runs.
  EXPECT_EQ(ReadFileBytes((Install / "quillet").string()), "old program");
  // The release is remembered: its predecessors cannot come back.
  EXPECT_EQ(ReadFileBytes(Env.AcceptedVersionFile), "1.3.0\n");
  // Every address carries its cache breaker.
  for (const std::string& Request : Server.Requests()) EXPECT_NE(Request.find("?rand="), std::string::npos) << Request;
}

TEST_F(UpdateRunTest, RefusedPackagesLeaveTheInstalledProgramAsItWas) {
  struct TCase {
    const char* What;
    std::string Package;
  };
  // Half of a good package. A zip keeps its directory at the end, so the cut removes the list of
  // entries although the first bytes still look like an archive.
  std::string Truncated = SignedPackage(GoodFiles());
  Truncated.resize(Truncated.size() / 2);
  const std::string Head = ManifestHead();
  const std::string Main = "new program";
  const std::vector<TCase> Cases = {
      {"wrong password", SignedPackage(GoodFiles(), "", "WrongWords123456")},
      {"signed with another key", SignedPackage(GoodFiles(), TUpdateKeys::Get().OtherKeyFile)},
      {"no manifest", MakeZipBytes({{"_Main", Main, true}}, Password)},
      {"manifest changed after signing",
       [&] {
         // The signature is made over Head alone, while the manifest stored below has one more
         // line. The signature itself is valid, but not for the bytes it lies beside.
         const std::string Signature = TPackageSignature::Sign(Head, ReadFileBytes(TUpdateKeys::Get().KeyFile));
         return MakeZipBytes({{"_Main", "evil program", true},
                              {"manifest", ManifestHead() + ManifestLine("_x_", "x", "")},
                              {"manifest.sig", Signature}},
                             Password);
       }()},
      {"a file that differs from its digest", HandMadePackage(Head, {{"_Main", "evil program", true}})},
      {"a listed file missing",
       HandMadePackage(Head + ManifestLine("_libq.so_", "libq.so", "new library"), {{"_Main", Main, true}})},
      // The unsigned program beside the signed replacer.
      {"an unlisted entry", HandMadePackage(Head, {{"_Main", Main, true}, {"_quillet_", "evil program"}})},
      {"an unlisted folder", HandMadePackage(Head, {{"_Main", Main, true}, {"_images_/", ""}})},
      {"an entry outside the folder", HandMadePackage(Head, {{"_Main", Main, true}, {"../escaped", "x"}})},
      {"an absolute entry", HandMadePackage(Head, {{"_Main", Main, true}, {"/tmp/quillet-absolute-entry", "x"}})},
      {"a listed path outside the folder",
       HandMadePackage(Head + ManifestLine("../escaped", "", "x"), {{"_Main", Main, true}, {"../escaped", "x"}})},
      // Signed, and still not the program's to install: the agent's data.
      {"the database", HandMadePackage(Head + ManifestLine("_knowledge.fdb_", "knowledge.fdb", "evil"),
                                       {{"_Main", Main, true}, {"_knowledge.fdb_", "evil"}})},
      {"the database with another letter case",
       HandMadePackage(Head + ManifestLine("_Knowledge.FDB_", "Knowledge.FDB", "evil"),
                       {{"_Main", Main, true}, {"_Knowledge.FDB_", "evil"}})},
      {"a picture", HandMadePackage(Head + ManifestLine("_images_/a.png", "images/a.png", "evil"),
                                    {{"_Main", Main, true}, {"_images_/a.png", "evil"}})},
      {"the record of accepted versions",
       HandMadePackage(Head + ManifestLine("_accepted-update.txt_", "accepted-update.txt", "0.1"),
                       {{"_Main", Main, true}, {"_accepted-update.txt_", "0.1"}})},
      // A name Windows stores as another: "version.dll." is "version.dll".
      {"a trailing dot", HandMadePackage(Head + ManifestLine("_version.dll._", "version.dll.", "evil"),
                                         {{"_Main", Main, true}, {"_version.dll._", "evil"}})},
      {"a device name",
       HandMadePackage(Head + ManifestLine("_con.txt_", "con.txt", "x"), {{"_Main", Main, true}, {"_con.txt_", "x"}})},
      {"the program twice",
       HandMadePackage(Head + ManifestLine("_Main", "<program>", Main, true), {{"_Main", Main, true}})},
      {"no replacer", HandMadePackage("quillet-update-manifest\t1\nproduct\tQuillet\nversion\t1.3.0\n" +
                                          ManifestLine("_libq.so_", "libq.so", "new library"),
                                      {{"_libq.so_", "new library"}})},
      {"another product", HandMadePackage("quillet-update-manifest\t1\nproduct\tOther\nversion\t1.3.0\n" +
                                              ManifestLine("_Main", "<program>", Main, true),
                                          {{"_Main", Main, true}})},
      {"truncated archive", Truncated},
      {"not an archive", "<html>busy</html>"},
  };
  // The fixture is shared by all cases, so boxes and actions are cleared first and the counts
  // below belong to one case. The installed files are not restored: a case that changed them would
  // make the later comparisons with Before fail as well.
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.What);
    Dialogs.Clear();
    Desktop.ClearActions();
    Server.Set(PackagePath, C.Package);
    Dialogs.ScriptAnswer(MsgBoxResult::Yes);
    EXPECT_FALSE(RunUpdate());
    // The first box is the question and the second the refusal. This is an ASSERT because the next
    // lines index the second box. When it fails the whole test ends, not just this case.
    ASSERT_EQ(Dialogs.MessageBoxes().size(), 2u);
    EXPECT_EQ(Dialogs.MessageBoxes()[1].Text, "升级包下载不完整，请稍后再试！");
    EXPECT_EQ(Dialogs.MessageBoxes()[1].Caption, "升级失败");
    EXPECT_EQ(Dialogs.MessageBoxes()[1].Flags, MsgBoxFlag::IconWarning);
    EXPECT_FALSE(fs::exists(Install / "_TempUpdate"));
    // Both places are checked because "../escaped" would land in the install folder if resolved
    // from _TempUpdate, and one level higher if resolved from the install folder.
    EXPECT_FALSE(fs::exists(Dir.Path() / "escaped"));
    EXPECT_FALSE(fs::exists(Install / "escaped"));
    EXPECT_FALSE(fs::exists("/tmp/quillet-absolute-entry"));
    EXPECT_TRUE(Starts().empty());
    EXPECT_EQ(Installed(), Before);
    // A refused package must not count as accepted. If a refused 1.4.0 were recorded, a genuine
    // 1.3.0 would be turned away later.
    EXPECT_FALSE(fs::exists(Env.AcceptedVersionFile));
  }
}

// The maker's recipe: the signing tool over a staged folder, then Debian's
// zip with the password.
TEST_F(UpdateRunTest, APackageZippedByTheMakersZipToolIsAccepted) {
  if (!fs::exists("/usr/bin/zip")) GTEST_SKIP() << "zip is not installed";
  TTempDir Work;
  const fs::path Stage = Work.Path() / "stage";
  WriteFile(Stage / "_Main", "new program", true);
  WriteFile(Stage / "_plugins_" / "x.so", "plug-in");
  // Signing works on the staged folder and has to come before zipping, so that the manifest and
  // its signature are in the archive.
  ASSERT_EQ(RunProgram({QUILLET_SIGN_PACKAGE, "sign", TUpdateKeys::Get().KeyFile, Stage.string(), "1.3.0"}), 0);
  const std::string Zip = (Work.Path() / "Quillet_Update.zip").string();
  // The shell changes into the stage first so that entries are named "_Main" and not by their full
  // path. With -r, zip also stores an entry for the folder _plugins_ itself. The package still has
  // to pass, unlike the one above with the folder _images_, in which no listed file lies.
  ASSERT_EQ(
      RunProgram({"/bin/sh", "-c", "cd '" + Stage.string() + "' && zip -q -r -P " + Password + " '" + Zip + "' ."}), 0);
  TUpdateManifest Manifest;
  std::string Error;
  ASSERT_TRUE(
      TUpdateZip::UnpackPackage(Zip, Password, Env.TrustedKeys, (Work.Path() / "out").string(), Manifest, Error))
      << Error;
  EXPECT_EQ(ReadFileBytes((Work.Path() / "out" / "_plugins_" / "x.so").string()), "plug-in");
  // The underscores around a folder name are enough to have its files installed: x.so carries none
  // of its own, and only the folder part of the path changes.
  EXPECT_EQ(Manifest.Find("_plugins_/x.so")->InstallPath, "plugins/x.so");
}

// A genuine signed release is refused when it is not newer than the
// installed one, whatever the version file announces, and when it is older
// than one accepted before (a replay after a newer release).
TEST_F(UpdateRunTest, AnOlderSignedReleaseNeverComesBack) {
  struct TCase {
    const char* What;
    std::string Accepted;  // recorded before the run; "" for none
    std::string Release;
    bool Installs;
  };
  const std::vector<TCase> Cases = {
      {"the old release announced as new", "", "1.1.0", false},
      {"the installed release again", "", "1.2.0", false},
      {"older than one accepted before", "1.4.0", "1.3.0", false},
      {"the accepted release after a failed replacement", "1.3.0", "1.3.0", true},
      {"newer than everything", "1.3.0", "1.4.0", true},
  };
  // In both modes a refused release leads to two boxes, since the forced mode announces the update
  // as well. That is why the checks below are shared and only the scripted answer differs.
  for (const TUpdateAskMode Mode : {TUpdateAskMode::amWebAsk, TUpdateAskMode::amWebForce}) {
    for (const TCase& C : Cases) {
      SCOPED_TRACE(std::string(C.What) + (Mode == TUpdateAskMode::amWebForce ? " (forced)" : " (asked)"));
      Dialogs.Clear();
      Desktop.ClearActions();
      // A successful case writes this record. Without removing it, the 1.4.0 left by the last case
      // of the first mode would decide the first cases of the second.
      fs::remove(Env.AcceptedVersionFile);
      if (!C.Accepted.empty()) {
        ASSERT_TRUE(TReleaseKey::WriteAcceptedVersion(Env.AcceptedVersionFile, C.Accepted));
      }
      // The version file announces 1.9.0 for each case, so the update always goes as far as
      // downloading. What is refused or accepted then depends on the version in the signed
      // manifest, which is C.Release.
      Server.Set(VersionPath, VersionFile("1.9.0"));
      Server.Set(PackagePath, SignedPackage(GoodFiles(), "", Password, C.Release));
      if (Mode == TUpdateAskMode::amWebAsk) Dialogs.ScriptAnswer(MsgBoxResult::Yes);
      EXPECT_EQ(RunUpdate(Mode), C.Installs);
      if (C.Installs) {
        EXPECT_EQ(Starts().size(), 1u);
        // The record moves to the installed release. The unpacked folder is left for the replacer,
        // so the next case starts with one already there.
        EXPECT_EQ(TReleaseKey::ReadAcceptedVersion(Env.AcceptedVersionFile), C.Release);
        continue;
      }
      ASSERT_EQ(Dialogs.MessageBoxes().size(), 2u);
      EXPECT_EQ(Dialogs.MessageBoxes()[1].Text,
                "升级包的版本 V" + C.Release + " 不比已安装或已接受过的版本新，已拒绝安装！");
      EXPECT_EQ(Dialogs.MessageBoxes()[1].Caption, "升级失败");
      EXPECT_TRUE(Starts().empty());
      // The first forced case follows a successful one, so a refusal also has to clear away a
      // folder left by an earlier run.
      EXPECT_FALSE(fs::exists(Install / "_TempUpdate"));
      // A refusal leaves the record as it was. Where nothing was accepted before, reading the
      // absent file gives an empty string, which equals the empty C.Accepted.
      EXPECT_EQ(TReleaseKey::ReadAcceptedVersion(Env.AcceptedVersionFile), C.Accepted);
    }
  }
}

// The new program with the library of an older release: each file is
// checked against the manifest of the release it came with.
TEST_F(UpdateRunTest, FilesOfTwoReleasesDoNotMix) {
  // Both releases are unpacked on their own first, which shows that each is valid and that the
  // later failure comes from mixing them. Release 1.1.0 passes although 1.2 is installed:
  // UnpackPackage does not compare versions, that happens in Update.
  const std::string Older =
      SignedPackage({{"_Main", "program 1.1.0", true}, {"_libq.so_", "library 1.1.0"}}, "", Password, "1.1.0");
  TTempDir Unpacked;
  TUpdateManifest Ignored;
  std::string Error;
  const std::string OlderZip = Unpacked.WriteFile("older.zip", Older);
  ASSERT_TRUE(TUpdateZip::UnpackPackage(OlderZip, Password, Env.TrustedKeys, (Unpacked.Path() / "older").string(),
                                        Ignored, Error))
      << Error;
  const std::string Newer = SignedPackage({{"_Main", "program 1.3.0", true}, {"_libq.so_", "library 1.3.0"}});
  const std::string NewerZip = Unpacked.WriteFile("newer.zip", Newer);
  ASSERT_TRUE(TUpdateZip::UnpackPackage(NewerZip, Password, Env.TrustedKeys, (Unpacked.Path() / "newer").string(),
                                        Ignored, Error));
  // The newer manifest with the older library.
  const std::string Mixed =
      MakeZipBytes({{"_Main", "program 1.3.0", true},
                    {"_libq.so_", "library 1.1.0"},
                    {"manifest", ReadFileBytes((Unpacked.Path() / "newer" / "manifest").string())},
                    {"manifest.sig", ReadFileBytes((Unpacked.Path() / "newer" / "manifest.sig").string())}},
                   Password);
  EXPECT_FALSE(TUpdateZip::UnpackPackage(Unpacked.WriteFile("mixed.zip", Mixed), Password, Env.TrustedKeys,
                                         (Unpacked.Path() / "mixed").string(), Ignored, Error));
  // Both libraries are 13 bytes long, so the size cannot reveal the exchange and only the digest
  // can. The exact text makes sure that this check, and no earlier one, refused the package.
  EXPECT_EQ(Error, "entry _libq.so_ differs from its digest");
}

// Sizes are what the manifest lists, not what the archive declares; the
// entry count and the download are capped.
TEST_F(UpdateRunTest, OversizedPackagesAreRefusedWithoutFillingTheDisk) {
  TTempDir Work;
  TUpdateManifest Manifest;
  std::string Error;
  // 64 MiB where 1 KiB is listed (it packs into a few KiB).
  const std::string Big(64u << 20, '\0');
  // The manifest describes the first 1024 bytes of the entry, and those bytes are exactly what the
  // entry begins with. Only going on past the listed size shows that something is wrong.
  const std::string Bomb = HandMadePackage(ManifestHead() + ManifestLine("_data.bin_", "data.bin", Big.substr(0, 1024)),
                                           {{"_Main", "new program", true}, {"_data.bin_", Big}});
  const fs::path Out = Work.Path() / "bomb";
  EXPECT_FALSE(TUpdateZip::UnpackPackage(Work.WriteFile("bomb.zip", Bomb), Password, Env.TrustedKeys, Out.string(),
                                         Manifest, Error));
  EXPECT_EQ(Error, "entry _data.bin_ is larger than listed");
  // Allows 64 KiB beyond the listed size, for data written before the excess is noticed: 66560
  // bytes at most, against 67108864 in the entry. Called directly, UnpackPackage leaves the
  // partial file behind, and file_size would throw if it were not there.
  EXPECT_LE(fs::file_size(Out / "_data.bin_"), 1024u + 64u * 1024u);

  std::vector<TZipEntry> Many = {{"_Main", "new program", true}};
  // The loop includes the limit, so it adds MaxEntries + 1 empty files. With _Main, the manifest
  // and its signature the archive holds MaxEntries + 4 entries.
  for (int I = 0; I <= static_cast<int>(TUpdateZip::MaxEntries); ++I) Many.push_back({"f" + std::to_string(I), ""});
  EXPECT_FALSE(TUpdateZip::UnpackPackage(Work.WriteFile("many.zip", HandMadePackage(ManifestHead(), Many)), Password,
                                         Env.TrustedKeys, (Work.Path() / "many").string(), Manifest, Error));
  EXPECT_EQ(Error, "the archive has too many entries");
  // The missing folder shows that the entries are counted before anything is unpacked.
  EXPECT_FALSE(fs::exists(Work.Path() / "many"));

  // The zip's own execute mark counts for nothing: the manifest's does.
  const std::string Marked = HandMadePackage(ManifestHead() + ManifestLine("_tool.sig_", "tool.sig", "#!/bin/sh"),
                                             {{"_Main", "new program", true}, {"_tool.sig_", "#!/bin/sh", true}});
  ASSERT_TRUE(TUpdateZip::UnpackPackage(Work.WriteFile("marked.zip", Marked), Password, Env.TrustedKeys,
                                        (Work.Path() / "marked").string(), Manifest, Error))
      << Error;
  // The mask covers owner, group and others, and none of the three may be set, since the manifest
  // line for this file ends in "-". _Main gets its bit from the "x" that ManifestHead writes.
  EXPECT_EQ(fs::status(Work.Path() / "marked" / "_tool.sig_").permissions() & fs::perms(0111), fs::perms::none);
  EXPECT_NE(fs::status(Work.Path() / "marked" / "_Main").permissions() & fs::perms::owner_exec, fs::perms::none);
}

TEST_F(UpdateRunTest, ThePackageDownloadStaysWithinTheAnnouncedSizeAndTime) {
  struct TCase {
    const char* What;
    std::string VersionText;
    TLocalHttpServer::TMode Mode;
    long TotalMs;
  };
  // One valid package serves all runs of this test, so a failure can only come from the announced
  // size or from the time the transfer takes.
  const std::string Package = SignedPackage(GoodFiles());
  const std::vector<TCase> Cases = {
      {"larger than announced", VersionFile("1.3.0") + "Size=100\r\n", TLocalHttpServer::TMode::hmNormal, 0},
      {"a trickle past the time limit", VersionFile("1.3.0"), TLocalHttpServer::TMode::hmTrickle, 1000},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.What);
    Dialogs.Clear();
    Env.PackageTimeouts.TotalMs = C.TotalMs;
    Server.Set(VersionPath, C.VersionText);
    Server.Set(PackagePath, Package, C.Mode);
    Dialogs.ScriptAnswer(MsgBoxResult::Yes);
    EXPECT_FALSE(RunUpdate());
    ASSERT_EQ(Dialogs.MessageBoxes().size(), 2u);
    EXPECT_EQ(Dialogs.MessageBoxes()[1].Text, "下载失败，请检查网络是否连接！或者服务器繁忙，请稍后再试！");
    // A transfer that is broken off may leave neither the finished archive nor the ".part" file.
    EXPECT_FALSE(fs::exists(Install / "_TempUpdate" / "update.zip"));
    EXPECT_FALSE(fs::exists(Install / "_TempUpdate" / "update.zip.part"));
  }
  // The announced size, when right, is no obstacle.
  Dialogs.Clear();
  // The trickle case left a limit of 1000 ms in the shared environment. It is put back to 0, with
  // which this ordinary download has to go through.
  Env.PackageTimeouts.TotalMs = 0;
  Server.Set(VersionPath, VersionFile("1.3.0") + "Size=" + std::to_string(Package.size()) + "\r\n");
  Server.Set(PackagePath, Package);
  Dialogs.ScriptAnswer(MsgBoxResult::Yes);
  EXPECT_TRUE(RunUpdate());
}

TEST_F(UpdateRunTest, FailedPackageDownloadsAreReportedAndLeaveNothing) {
  for (const auto Mode : {TLocalHttpServer::TMode::hmNotFound, TLocalHttpServer::TMode::hmDrop}) {
    Dialogs.Clear();
    Server.Set(PackagePath, SignedPackage(GoodFiles()), Mode);
    Dialogs.ScriptAnswer(MsgBoxResult::Yes);
    EXPECT_FALSE(RunUpdate());
    ASSERT_EQ(Dialogs.MessageBoxes().size(), 2u);
    EXPECT_EQ(Dialogs.MessageBoxes()[1].Text, "下载失败，请检查网络是否连接！或者服务器繁忙，请稍后再试！");
    // A failed download is told apart from a refused package: it has no caption and a stop icon,
    // where a refusal has the failure caption and a warning icon.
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
  // The oversized body begins with a valid version file, yet it is reported as a failed download
  // and not as an invalid file, because its length alone decides. 1.10.0 counts as older than the
  // installed 1.2: read as a decimal number, 1.10 is less than 1.2.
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
      // Without a click by hand, failures and "up to date" stay silent. The question is shown in
      // both modes, so the expected boxes are dropped only where no answer was scripted.
      if (Mode != TUpdateAskMode::amManualClick && C.Answer == 0) Expected.clear();
      EXPECT_EQ(BoxTexts(), Expected);
      EXPECT_FALSE(fs::exists(Install / "temp" / "_temp_update.txt"));
    }
  }
  // The server's list of requests covers all cases, so one look at the end is enough. The path is
  // searched for rather than compared, because the addresses carry a random part.
  for (const std::string& Request : Server.Requests()) EXPECT_EQ(Request.find(PackagePath), std::string::npos);
}

TEST_F(UpdateRunTest, ForcedUpdateInformsAndGoesOn) {
  Server.Set(PackagePath, SignedPackage(GoodFiles()));
  // No answer is scripted: the box in this mode only informs, and the update goes on after it.
  EXPECT_TRUE(RunUpdate(TUpdateAskMode::amWebForce));
  ASSERT_EQ(BoxTexts().size(), 1u) << BoxTexts().back();
  EXPECT_EQ(Dialogs.MessageBoxes()[0].Flags, MsgBoxFlag::IconInformation);
  EXPECT_EQ(Starts().size(), 1u);
}

TEST_F(UpdateRunTest, AStartUpCheckGivesUpOnADeadOrSilentServer) {
  // The server below takes the request and stays silent, so the total limit of half a second is
  // what ends the first check.
  Env.VersionFileTimeouts = {.ConnectMs = 500, .TotalMs = 500, .StallSeconds = 0};
  Server.Set(VersionPath, "", TLocalHttpServer::TMode::hmHang);
  EXPECT_FALSE(RunUpdate(TUpdateAskMode::amWebAsk));
  std::string Closed;
  {
    // The block ends the server's life at once. What remains is a well-formed address that was in
    // use a moment ago and where nobody listens any more.
    TLocalHttpServer Gone;
    Closed = Gone.BaseUrl();
  }
  double Version = 0;
  EXPECT_FALSE(
      TxFlashUpdateForMaster::ReadVersion_FromRemoteUrl(Env, TUpdateRules::VersionFileUrl(Closed), Version, false));
  // Covers both attempts above: neither the silent server nor the dead one may bring up a box
  // while the program starts.
  EXPECT_TRUE(Dialogs.MessageBoxes().empty());
}

TEST_F(UpdateRunTest, AVersionCheckAskedToStopEndsWhileTheServerIsSilent) {
  // Only the stop can end it: the time limit is far away.
  Env.VersionFileTimeouts = {.ConnectMs = 60000, .TotalMs = 60000, .StallSeconds = 0, .MaxBytes = 65536};
  Server.Set(VersionPath, "", TLocalHttpServer::TMode::hmHang);
  std::atomic<bool> Stop{false};
  TVersionCheck Check;
  // Preset to the opposite of what is expected, so that vcNoAnswer below can only have come from
  // FetchVersion.
  Check.Outcome = TVersionCheckOutcome::vcFound;
  // The worker writes Check and the test reads it only after the join, so the result needs no
  // lock. The stop flag is read while both threads run and therefore has to be atomic.
  std::thread Worker([&] {
    Check = TxFlashUpdateForMaster::FetchVersion(Env, TUpdateRules::VersionFileUrl(Server.BaseUrl()),
                                                 [&] { return Stop.load(); });
  });
  while (Server.Waiting() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  // Set only once the server holds a waiting request. Stopping earlier could end the check before
  // it connected, and the wait for a silent server would go untested.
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
  // Returning true lets the transfer go on and false breaks it off. The second download in this
  // test uses the latter.
  Download.OnDownloading = [&](std::uint64_t AProgress, std::uint64_t AMax) {
    Seen.push_back(AProgress);
    Max = AMax;
    return true;
  };
  // The folder "sub" does not exist yet, so the download has to create it.
  const std::string Local = Dir.FilePath("sub/big.bin");
  ASSERT_TRUE(Download.Download(Server.Url("/big.bin"), Local));
  EXPECT_EQ(ReadFileBytes(Local), Body);
  EXPECT_EQ(Max, Body.size());
  ASSERT_FALSE(Seen.empty());
  EXPECT_EQ(Seen.back(), Body.size());
  // Progress may repeat a value but not fall back.
  for (std::size_t I = 1; I < Seen.size(); ++I) EXPECT_LE(Seen[I - 1], Seen[I]);

  // The finished file of the first download has to go, or the check for a left-over file below
  // would find it.
  fs::remove(Local);
  // A report of 0 bytes is let through and the first one with data ends the transfer, so it stops
  // after it has begun and not before.
  Download.OnDownloading = [](std::uint64_t AProgress, std::uint64_t) { return AProgress == 0; };
  EXPECT_FALSE(Download.Download(Server.Url("/big.bin"), Local));
  EXPECT_FALSE(fs::exists(Local));
  EXPECT_FALSE(fs::exists(Local + ".part"));

  // A file where the folder should be.
  EXPECT_FALSE(Download.Download(Server.Url("/big.bin"), Dir.WriteFile("plain", "x") + "/big.bin"));
  EXPECT_EQ(Download.FErrorText, "不能创建本地存储目录");

  EXPECT_FALSE(Download.Download(Server.Url("/nothing"), Local));
  // The server has nothing under this path. Its HTTP status is kept as the error code and also
  // ends the error text, after the local file name.
  EXPECT_EQ(Download.FErrorCode, 404);
  EXPECT_EQ(Download.FErrorText, "URLDownloadToFile失败" + Local + "，代码404");
}

// The replacer on a fake installed program: quillet, libq.so, zconf.ini and
// the agent's data installed; the unpacked package brings _Main, _libq.so_,
// _new.txt_ (not installed yet), _plugins_/p.so (in a folder not there yet)
// and _zconf.ini_, plain.txt that is unpacked but not installed, and
// _stray.txt_ that its manifest does not list.
class ReplacerTest : public UpdateRunTest {
 protected:
  // The base class took its snapshot before zconf.ini existed, so it is taken again. That has to
  // happen before the package is written, because this snapshot includes _TempUpdate while
  // Installed leaves it out. Package is declared further down but already filled when this body
  // runs.
  ReplacerTest() {
    WriteFile(Install / "zconf.ini", "old settings");
    Before = Snapshot(Install);
    Update = Install / "_TempUpdate";
    for (const auto& [Name, Content] : Package) WriteFile(Update / Name, Content, Name == "_Main");
    WriteFile(Update / "_stray.txt_", "not listed");
    WriteManifest();
  }
  void WriteManifest(const std::string& AExtraLines = "") {
    std::string Text = "quillet-update-manifest\t1\nproduct\tQuillet\nversion\t1.3.0\n";
    // InstallPathFor turns package names into targets: "_libq.so_" becomes "libq.so" and
    // "_plugins_/p.so" becomes "plugins/p.so". plain.txt is listed as well, but the plan test
    // shows that it is not installed.
    for (const auto& [Name, Content] : Package)
      Text += ManifestLine(Name, TUpdateManifest::InstallPathFor(Name), Content, Name == "_Main");
    WriteFile(Update / "manifest", Text + AExtraLines);
  }
  // Puts the package back as it was unpacked.
  void RestorePackage() {
    // Each entry is removed before it is written, since a test may have put a pipe or an empty
    // folder in its place. Opening a pipe for writing would block without a reader, and a folder
    // cannot be opened for writing at all. Extra files such as _quillet_ stay, but the fresh
    // manifest no longer lists them.
    for (const auto& [Name, Content] : Package) {
      fs::remove(Update / Name);
      WriteFile(Update / Name, Content, Name == "_Main");
    }
    WriteManifest();
  }
  void MakePipe(const std::string& AName) {
    // mkfifo fails when the name already exists, so the regular file has to go first.
    fs::remove(Update / AName);
    ASSERT_EQ(mkfifo((Update / AName).c_str(), 0600), 0);
  }
  // Paths are given relative to the two folders, so the expected plan does not depend on where the
  // temporary folder lies.
  std::vector<std::string> PlanOf(const TReplaceMaster& AReplacer) const {
    std::vector<std::string> Plan;
    for (const TUpFile& File : AReplacer.FFileList.Items)
      Plan.push_back(fs::relative(File.MasterFilePath, Install).string() + " <- " +
                     fs::relative(File.UpdateFilePath, Update).string());
    return Plan;
  }
  // The order matters: the manifest lists the files in it, the plan follows it, and the fault
  // cases below count on it when they speak of the first, second or last file.
  const std::vector<std::pair<std::string, std::string>> Package = {
      {"_Main", "new program"},      {"_libq.so_", "new library"},    {"_new.txt_", "new file"},
      {"_plugins_/p.so", "plug-in"}, {"_zconf.ini_", "new settings"}, {"plain.txt", "not installed"}};
  fs::path Update;
};

TEST_F(ReplacerTest, PlanFollowsTheManifest) {
  TReplaceMaster Replacer((Update / "_Main").string(), "quillet");
  Replacer.BuildPlan();
  // Both folders come from the replacer's own path: the package lies in the folder of _Main, and
  // the installed program one level above.
  EXPECT_EQ(Replacer.FMasterDir, (Install / "").string());
  EXPECT_EQ(Replacer.FUpdateDir, (Update / "").string());
  EXPECT_EQ(PlanOf(Replacer),
            (std::vector<std::string>{"quillet <- _Main", "libq.so <- _libq.so_", "new.txt <- _new.txt_",
                                      "plugins/p.so <- _plugins_/p.so", "zconf.ini <- _zconf.ini_"}));
}

TEST_F(ReplacerTest, SuccessInstallsExactlyThePlannedFilesAndRestarts) {
  // A backup name left by an earlier run. Expected is built from Before, which does not contain
  // it, so the comparison passes only if the replacer removes it.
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
  Expected["plugins"] = "<dir>";
  Expected["plugins/p.so"] = "plug-in";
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

TEST_F(ReplacerTest, MissingOrDamagedPackagesAreToldAsSuchAndChangeNothing) {
  struct TCase {
    const char* What;
    std::function<void()> Break;
    std::string Message;
  };
  // Each entry breaks one thing in a fresh package. "other library" has 13 bytes where the
  // manifest lists 11. The two _quillet_ entries aim at the file that _Main already replaces, and
  // the message names them. For the database the manifest itself is turned down, so the message
  // names the manifest.
  const std::vector<TCase> Cases = {
      {"no replacer", [&] { fs::remove(Update / "_Main"); }, "升级失败！升级包不完整。缺少文件_Main"},
      {"no manifest", [&] { fs::remove(Update / "manifest"); }, "升级失败！升级包不完整。缺少文件manifest"},
      {"a file of another size", [&] { WriteFile(Update / "_libq.so_", "other library"); },
       "升级失败！升级包已损坏（_libq.so_），没有替换任何文件。"},
      {"a folder where a file should be",
       [&] {
         fs::remove(Update / "_new.txt_");
         fs::create_directories(Update / "_new.txt_");
       },
       "升级失败！升级包已损坏（_new.txt_），没有替换任何文件。"},
      {"an unreadable manifest", [&] { WriteFile(Update / "manifest", "garbage"); },
       "升级失败！升级包已损坏（manifest），没有替换任何文件。"},
      // Signed or not, nothing installs over the program under another name
      // or over the agent's data.
      {"the program under another name",
       [&] {
         WriteFile(Update / "_quillet_", "evil program");
         WriteManifest(ManifestLine("_quillet_", "quillet", "evil program"));
       },
       "升级失败！升级包已损坏（_quillet_），没有替换任何文件。"},
      {"the program in another letter case",
       [&] {
         WriteFile(Update / "_QUILLET_", "evil program");
         WriteManifest(ManifestLine("_QUILLET_", "QUILLET", "evil program"));
       },
       "升级失败！升级包已损坏（_QUILLET_），没有替换任何文件。"},
      {"the agent's database",
       [&] {
         WriteFile(Update / "_knowledge.fdb_", "evil");
         WriteManifest(ManifestLine("_knowledge.fdb_", "knowledge.fdb", "evil"));
       },
       "升级失败！升级包已损坏（manifest），没有替换任何文件。"},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.What);
    Dialogs.Clear();
    Desktop.ClearActions();
    // The order is fixed: restore the package, break it, then build the plan, so that the replacer
    // sees the damaged state from the start. BuildPlan reports nothing itself, and the failure
    // shows in Run.
    RestorePackage();
    C.Break();
    TReplaceMaster Replacer((Update / "_Main").string(), "quillet");
    Replacer.BuildPlan();
    EXPECT_FALSE(Replacer.Run());
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{C.Message});
    EXPECT_EQ(Installed(), Before);
    EXPECT_TRUE(Starts().empty());
    fs::remove_all(Update / "_new.txt_");
  }
}

TEST_F(ReplacerTest, EveryFaultRollsBackToTheOldFiles) {
  struct TCase {
    const char* What;
    const char* Immutable;  // installed file that can be neither moved nor deleted
    const char* Pipe;       // package entry that cannot be copied once the replacement began
    const char* Named;      // the file the message names
  };
  // The cases go through the replacement step by step: the backups in plan order, then the copies.
  // The message names the installed file even when the package entry is at fault, and for
  // plugins/p.so it gives only the last part of the path.
  const std::vector<TCase> Cases = {
      {"leftover backup in use", "quillet_bak", nullptr, "quillet_bak"},
      {"first backup", "quillet", nullptr, "quillet"},
      {"second backup", "libq.so", nullptr, "libq.so"},
      {"last backup", "zconf.ini", nullptr, "zconf.ini"},
      {"first copy", nullptr, "_Main", "quillet"},
      {"second copy", nullptr, "_libq.so_", "libq.so"},
      {"third copy (a new file)", nullptr, "_new.txt_", "new.txt"},
      {"a new file in a new folder", nullptr, "_plugins_/p.so", "p.so"},
      {"last copy (after a new folder)", nullptr, "_zconf.ini_", "zconf.ini"},
  };
  int RolledBack = 0;
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.What);
    Dialogs.Clear();
    Desktop.ClearActions();
    RestorePackage();
    auto Expected = Before;
    std::unique_ptr<TImmutable> Lock;
    if (C.Immutable != nullptr) {
      if (std::string(C.Immutable) == "quillet_bak") {
        WriteFile(Install / "quillet_bak", "an earlier update's backup");
        // This backup can be neither deleted nor overwritten, so it is still there after the run
        // and belongs to the expected state.
        Expected["quillet_bak"] = "an earlier update's backup";
      }
      // The lock needs privileges and a file system that knows the flag. Without them the whole
      // test is skipped, including the cases that only use a pipe.
      Lock = std::make_unique<TImmutable>(Install / C.Immutable);
      if (!Lock->IsSet()) GTEST_SKIP() << "files cannot be made immutable here";
    }

    TReplaceMaster Replacer((Update / "_Main").string(), "quillet");
    Replacer.BuildPlan();
    // The file goes bad after the check, as a disk or another program may
    // make it.
    Replacer.OnHint = [&](const std::string& AHint) {
      // This hint comes after the package was checked and before the files are replaced. A pipe
      // put there earlier would be reported as a damaged package, and the rollback would not be
      // reached.
      if (C.Pipe != nullptr && AHint == "正在替换文件...") MakePipe(C.Pipe);
    };
    EXPECT_FALSE(Replacer.Run());
    EXPECT_EQ(BoxTexts(),
              std::vector<std::string>{std::string("升级失败！旧文件") + C.Named + "正在使用中，无法升级替换。"});
    EXPECT_EQ(Dialogs.MessageBoxes().at(0).Caption, "升级失败");
    EXPECT_TRUE(Starts().empty());
    // The lock goes before the clean-up below, since an immutable quillet_bak could not be
    // removed.
    Lock.reset();
    // Expected contains no "plugins", so a folder created during the replacement has to disappear
    // again too.
    EXPECT_EQ(Installed(), Expected);
    if (Installed() == Expected) ++RolledBack;
    fs::remove(Install / "quillet_bak");
    if (C.Pipe != nullptr) fs::remove(Update / C.Pipe);
  }
  std::cout << "[ figures  ] rollback cases byte-identical afterwards: " << RolledBack << " of " << Cases.size()
            << "\n";
}

// A new program that cannot be started is no success: the old version
// comes back and the agent is told.
TEST_F(ReplacerTest, ARestartThatFailsRollsBackAndSaysSo) {
  Desktop.StartsRefused = true;
  TReplaceMaster Replacer((Update / "_Main").string(), "quillet");
  Replacer.BuildPlan();
  EXPECT_FALSE(Replacer.Run());
  // The success box comes before the new program is started, so the agent sees both texts, the
  // failure second.
  EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"恭喜，升级成功！按确定后打开新软件。",
                                                  "升级失败！新版本无法启动，已恢复原来的版本。"}));
  EXPECT_EQ(Dialogs.MessageBoxes().at(1).Caption, "升级失败");
  // The old files can come back only if the backups are kept until the start has succeeded.
  EXPECT_EQ(Installed(), Before);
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

  // Forgets the start of the replacer, so that the last check sees only the start of the new
  // program.
  Desktop.ClearActions();
  // The start was only recorded, so the test does the replacer's work itself, with the path and
  // the program name that the recorded command carries.
  TReplaceMaster Replace(Replacer.string(), "quillet");
  Replace.BuildPlan();
  ASSERT_TRUE(Replace.Run());
  EXPECT_EQ(ReadFileBytes((Install / "quillet").string()), "program 1.3.0");
  EXPECT_EQ(ReadFileBytes((Install / "libq.so").string()), "library 1.3.0");
  EXPECT_EQ(ReadFileBytes((Install / "knowledge.fdb").string()), "the agent's data");
  // After a success the backup of the old program is gone, so nothing is left in the way of the
  // next update.
  EXPECT_FALSE(fs::exists(Install / "quillet_bak"));
  EXPECT_EQ(Starts(), std::vector<std::string>{"start " + (Install / "quillet").string()});
}

}  // namespace
