/*
 * Checks the rules an update passes through, from the version file to the files that get
 * installed. The version on the server is read and compared, addresses are built, and a second
 * request joins a running one. The replacer is recognised by its path and gets the program's name
 * as an argument. A manifest lists the package's files, and its paths, names and install targets
 * each have their own rule. Which release keys count depends on a certificate by the root key, and
 * the settings supply server and keys. The rules are tested as functions on texts and values,
 * without a download or an installation.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/settings/Unit_SettingField.h"
#include "core/update/Unit_UpdateRules.h"
#include "core/update/xFlashUpdateForCommon.h"
#include "core/update/xFlashUpdateForMain.h"
#include "core/update/zPackageSignature.h"
#include "core/update/zReleaseKey.h"
#include "core/update/zUpdateManifest.h"
#include "core/util/xUrl.h"
#include "core/util/xVersion.h"

namespace {

// Versions are compared as one number, with the dots after the first one ignored: 1.2.1 counts as
// 1.21 and is above 1.2. By the same reading 1.10.0 counts as 1.1 and is below 1.2.0, so it is not
// offered. A text without a number is not newer either.
TEST(UpdateRulesTest, OnlyAStrictlyGreaterNumberIsNewer) {
  struct TCase {
    const char* Server;
    const char* Current;
    bool Newer;
  };
  for (const TCase& C : {TCase{"1.2.0", "1.2.0", false}, TCase{"1.2.1", "1.2.0", true}, TCase{"1.10.0", "1.2.0", false},
                         TCase{"1.3", "1.2.0", true}, TCase{"2.0.0", "1.2.0", true}, TCase{"1.1.9", "1.2.0", false},
                         TCase{"abc", "1.2.0", false}})
    EXPECT_EQ(TUpdateRules::IsNewer(VersionStrToFloat(C.Server), VersionStrToFloat(C.Current)), C.Newer)
        << C.Server << " against " << C.Current;
}

TEST(UpdateRulesTest, VersionFileIsValidOnlyWithTwoEqualNonEmptyKeys) {
  struct TCase {
    const char* Text;
    bool Valid;
    const char* Version;
  };
  // The good cases differ in what may vary: line ends, a byte order mark in front, letter case and
  // blanks around the equals sign. In the bad ones a key is missing, empty, different from the
  // other or in another section. A server's error page in place of the file must fail as well.
  for (const TCase& C : {
           TCase{"[Version]\r\nVersion1=1.2.1\r\nVersion2=1.2.1\r\n", true, "1.2.1"},
           TCase{"\xEF\xBB\xBF[Version]\nVersion1=1.3.0\nVersion2=1.3.0\n", true, "1.3.0"},
           TCase{"[version]\nversion1 = 1.3.0 \nVERSION2=1.3.0", true, "1.3.0"},
           TCase{"[Version]\nVersion1=1.2.1\nVersion2=1.2.2\n", false, ""},
           TCase{"[Version]\nVersion1=1.2.1\n", false, ""},
           TCase{"[Version]\nVersion2=1.2.1\n", false, ""},
           TCase{"[Version]\nVersion1=\nVersion2=\n", false, ""},
           TCase{"[Other]\nVersion1=1.2.1\nVersion2=1.2.1\n", false, ""},
           TCase{"<html>502 Bad Gateway</html>", false, ""},
           TCase{"", false, ""},
       }) {
    // A marker that no case contains. If it is still there after a refusal, the function has left
    // the caller's variable alone.
    std::string Version = "unchanged";
    EXPECT_EQ(TUpdateRules::ReadVersionFile(C.Text, Version), C.Valid) << C.Text;
    EXPECT_EQ(Version, C.Valid ? C.Version : "unchanged") << C.Text;
  }
}

TEST(UpdateRulesTest, AddressesEndInTheServersFiles) {
  // Slashes and blanks at the end of the setting are cut before the path is added, so the three
  // spellings give the same two addresses.
  for (const std::string Server : {"https://u.example.com", "https://u.example.com/", "https://u.example.com// "}) {
    EXPECT_EQ(TUpdateRules::VersionFileUrl(Server), "https://u.example.com/update/Quillet/exe/Quillet_Update.txt");
    EXPECT_EQ(TUpdateRules::PackageUrl(Server), "https://u.example.com/update/Quillet/exe/Quillet_Update.zip");
  }
}

TEST(UpdateRulesTest, RandomIsAppendedOnceWithTheRightMark) {
  struct TCase {
    const char* Url;
    const char* Prefix;
  };
  for (const TCase& C :
       {TCase{"http://a/v.txt", "http://a/v.txt?rand="}, TCase{"http://a/v.txt?x=1", "http://a/v.txt?x=1&rand="}}) {
    // The number differs from call to call, so the test compares the part before it and then
    // checks that digits alone follow.
    const std::string Url = TxUrl::AppendRandom(C.Url);
    // rfind with position 0 asks whether the text starts with the prefix. The substr below relies
    // on it, hence the assertion that stops the test.
    ASSERT_EQ(Url.rfind(C.Prefix, 0), 0u) << Url;
    const std::string Digits = Url.substr(std::string(C.Prefix).size());
    EXPECT_FALSE(Digits.empty());
    EXPECT_EQ(Digits.find_first_not_of("0123456789"), std::string::npos) << Url;
  }
  // An address that already has the parameter, in whatever letter case, comes back unchanged, so a
  // repeated call does not add a second one.
  for (const char* Url : {"http://a/v.txt?rand=5", "http://a/v.txt?x=1&RAND=5"})
    EXPECT_EQ(TxUrl::AppendRandom(Url), Url);
}

TEST(UpdateRulesTest, ServerIsTheSettingOrElseTheMakersSite) {
  EXPECT_EQ(TUpdateRules::ServerUrl("", "https://site.example.com"), "https://site.example.com");
  // A setting that holds just a blank counts as not set.
  EXPECT_EQ(TUpdateRules::ServerUrl(" ", "https://site.example.com"), "https://site.example.com");
  EXPECT_EQ(TUpdateRules::ServerUrl("https://u.example.org", "https://site.example.com"), "https://u.example.org");
}

// A running amWebAsk takes on the mode of the request that joins it. A running amManualClick or
// amWebForce keeps its own, even when the other of the two comes in.
TEST(UpdateRulesTest, ARequestDuringARunJoinsItAndASilentCheckTakesOnItsMode) {
  using M = TUpdateAskMode;
  struct TCase {
    M Running;
    M Requested;
    M GoesOnAs;
  };
  for (const TCase& C :
       {TCase{M::amWebAsk, M::amManualClick, M::amManualClick}, TCase{M::amWebAsk, M::amWebAsk, M::amWebAsk},
        TCase{M::amWebAsk, M::amWebForce, M::amWebForce}, TCase{M::amManualClick, M::amWebAsk, M::amManualClick},
        TCase{M::amManualClick, M::amWebForce, M::amManualClick}, TCase{M::amWebForce, M::amManualClick, M::amWebForce},
        TCase{M::amWebForce, M::amWebAsk, M::amWebForce}})
    EXPECT_EQ(TUpdateRules::JoinRequest(C.Running, C.Requested), C.GoesOnAs)
        << static_cast<int>(C.Running) << " joined by " << static_cast<int>(C.Requested);
}

TEST(UpdateRulesTest, FormatFillsTheOneValue) {
  EXPECT_EQ(TUpdateRules::Format(UpdateText::NewVersionCaption, "1.3.0"), "发现新版本 V1.3.0");
  // The file name is put in as it is, with its underscore, after the fixed text.
  EXPECT_EQ(TUpdateRules::Format(UpdateText::ReplaceMissingFile, "_Main"), "升级失败！升级包不完整。缺少文件_Main");
}

// Two things must match, both without regard to case: the file name _Main and the name of the
// folder directly above it. A folder in between, a longer folder name or no folder at all fails.
TEST(UpdateRulesTest, OnlyTheUnpackedReplacerIsTheReplacer) {
  struct TCase {
    const char* Path;
    bool Replacer;
  };
  for (const TCase& C :
       {TCase{"/opt/q/_TempUpdate/_Main", true}, TCase{"/opt/q/_tempupdate/_MAIN", true}, TCase{"/opt/q/_Main", false},
        TCase{"/opt/q/_TempUpdate/quillet", false}, TCase{"/opt/q/_TempUpdate/sub/_Main", false},
        TCase{"/opt/_TempUpdate2/_Main", false}, TCase{"_Main", false}})
    EXPECT_EQ(TxFlashUpdateForCommon::Is_MainExe(C.Path), C.Replacer) << C.Path;
}

// Just the first argument is read, and the key may stand behind other characters in it, as in the
// case with the leading x. The key ignores case, while the name keeps its spelling. A slash, a
// backslash, a drive colon or a name made of dots gives no name at all, so the result cannot point
// to another folder.
TEST(UpdateRulesTest, MasterFileNameIsABareNameFromTheFirstArgument) {
  using V = std::vector<std::string>;
  struct TCase {
    V Arguments;
    const char* Name;
  };
  for (const TCase& C : {
           TCase{V{"MasterExeName=quillet"}, "quillet"},
           TCase{V{"masterexename=Quillet.exe"}, "Quillet.exe"},
           TCase{V{"xMasterExeName=quillet", "other"}, "quillet"},
           TCase{V{}, ""},
           TCase{V{"quillet"}, ""},
           TCase{V{"other", "MasterExeName=quillet"}, ""},
           TCase{V{"MasterExeName="}, ""},
           TCase{V{"MasterExeName=../quillet"}, ""},
           TCase{V{"MasterExeName=/usr/bin/quillet"}, ""},
           TCase{V{"MasterExeName=sub/quillet"}, ""},
           TCase{V{"MasterExeName=..\\quillet.exe"}, ""},
           TCase{V{"MasterExeName=C:quillet.exe"}, ""},
           TCase{V{"MasterExeName=.."}, ""},
           TCase{V{"MasterExeName=."}, ""},
       })
    EXPECT_EQ(TxFlashUpdateForMain::GetMasterFileName(C.Arguments), C.Name)
        << (C.Arguments.empty() ? std::string("(none)") : C.Arguments.front());
}

// The rules of Windows hold on each platform, so a package is judged the same wherever it is read.
// A device name is refused in any folder and with an extension, as in nul.txt and sub/com1.dll. It
// has to be the whole part before the dot, so console.txt and com10 pass. Windows drops a dot or
// blank at the end of a name, which would let two listed paths mean one file.
TEST(UpdateRulesTest, ReleasePathsArePortableAndStayInsideTheFolder) {
  struct TCase {
    const char* Path;
    bool Portable;
  };
  // Folders are parted by single forward slashes. Empty parts, a slash at the end and the parts
  // "." and ".." are refused, the last even where the path would not leave the folder, as in
  // "a/..".
  for (const TCase& C : {TCase{"_Main", true},         TCase{"_libq.so_", true},     TCase{"images/a.png", true},
                         TCase{"a/b/c.txt", true},     TCase{"版本/说明.txt", true}, TCase{"../evil", false},
                         TCase{"a/../../evil", false}, TCase{"a/..", false},         TCase{"/etc/passwd", false},
                         TCase{"\\evil", false},       TCase{"..\\evil", false},     TCase{"a\\b", false},
                         TCase{"C:/evil", false},      TCase{"C:evil", false},       TCase{"a//b", false},
                         TCase{"./a", false},          TCase{"images/", false},      TCase{"", false},
                         TCase{"version.dll.", false}, TCase{"version.dll ", false}, TCase{"a./b", false},
                         TCase{"CON", false},          TCase{"nul.txt", false},      TCase{"sub/com1.dll", false},
                         TCase{"Lpt9", false},         TCase{"console.txt", true},   TCase{"com10", true},
                         TCase{"a|b", false},          TCase{"a*b", false},          TCase{"a?b", false},
                         TCase{"a\"b", false},         TCase{"a<b", false},          TCase{"tab\there", false},
                         TCase{"line\nbreak", false}})
    EXPECT_EQ(TUpdateManifest::IsPortablePath(C.Path), C.Portable) << C.Path;
}

TEST(UpdateRulesTest, NamesCompareAsWindowsComparesThem) {
  // The key folds letter case and drops dots and blanks at the end. The next line adds the
  // backslash, which equals a slash, and a mixed tail of blanks and a dot.
  EXPECT_EQ(TUpdateManifest::NameKey("Version.DLL."), TUpdateManifest::NameKey("version.dll"));
  EXPECT_EQ(TUpdateManifest::NameKey("Sub\\Quillet.EXE . "), TUpdateManifest::NameKey("sub/quillet.exe"));
  // The separator stays in the key; without it a file in a folder could be taken for another file
  // beside it.
  EXPECT_NE(TUpdateManifest::NameKey("a/b"), TUpdateManifest::NameKey("ab"));
  struct TCase {
    const char* InstallPath;
    bool AgentData;
  };
  // A folder name counts just as the first part of the path: images/a.png is the agent's,
  // plugins/images.dll and doc/temp.txt are not. Letter case is ignored, and the database is
  // matched together with its .delta file. A new name for agent data needs a row here, or nothing
  // in this test would show that it is covered.
  for (const TCase& C : {TCase{"knowledge.fdb", true}, TCase{"KNOWLEDGE.FDB", true}, TCase{"knowledge.fdb.delta", true},
                         TCase{"备份_2026.fdb", true}, TCase{"images/a.png", true}, TCase{"Images/x/y.png", true},
                         TCase{"temp/_temp_update.txt", true}, TCase{"_TempUpdate/_Main", true},
                         TCase{"backup/x", true}, TCase{"accepted-update.txt", true}, TCase{"team.key", true},
                         TCase{"team-copy.fdb", true}, TCase{"quillet", false}, TCase{"libq.so", false},
                         TCase{"plugins/images.dll", false}, TCase{"doc/temp.txt", false}})
    EXPECT_EQ(TUpdateManifest::IsAgentData(C.InstallPath), C.AgentData) << C.InstallPath;
}

// Underscores around the first part of the path mark a file to install and are taken off, so
// _plugins_/p.so goes to plugins/p.so. They do not count in a deeper part, and between the two of
// "__" no name is left. _Main is the exception with a fixed target, and _Main.exe does not match
// it.
TEST(UpdateRulesTest, TheNamingRuleGivesEachPackageFileItsInstallPath) {
  struct TCase {
    const char* PackagePath;
    const char* InstallPath;
  };
  for (const TCase& C :
       {TCase{"_Main", "<program>"}, TCase{"_libq.so_", "libq.so"}, TCase{"_plugins_/p.so", "plugins/p.so"},
        TCase{"plain.txt", ""}, TCase{"sub/_x_", ""}, TCase{"__", ""}, TCase{"_Main.exe", ""}})
    EXPECT_EQ(TUpdateManifest::InstallPathFor(C.PackagePath), C.InstallPath) << C.PackagePath;
}

TEST(UpdateRulesTest, AManifestReadsBackAsWrittenAndRefusesWhatItMustNot) {
  TUpdateManifest Manifest;
  Manifest.ProductName = "Quillet";
  Manifest.Version = "1.3.0";
  // A digest has 64 characters. The letter a is a valid hex digit, so the entries pass on form
  // alone and no real file is needed.
  const std::string Digest(64, 'a');
  // One entry for each role: the program itself, a file to install and a file that just travels in
  // the package. A size of 0 is allowed.
  Manifest.Files = {{"_Main", "<program>", 10, Digest, true},
                    {"_libq.so_", "libq.so", 0, Digest, false},
                    {"plain.txt", "", 5, Digest, false}};
  TUpdateManifest Read;
  std::string Error;
  // Writing, reading and writing again must give the same text. The assertion stops the test
  // because the lines below dereference what Program and Find return.
  ASSERT_TRUE(TUpdateManifest::Parse(Manifest.Text(), Read, Error)) << Error;
  EXPECT_EQ(Read.Text(), Manifest.Text());
  // Program looks for the entry by its install target, Find by the path inside the package.
  EXPECT_EQ(Read.Program()->PackagePath, "_Main");
  EXPECT_EQ(Read.Find("plain.txt")->Size, 5u);

  // Head and Main together form a text in the accepted format, and the cases below depart from it.
  // When the format changes, these two must change with it, or the cases would be refused for the
  // wrong reason.
  const std::string Head = "quillet-update-manifest\t1\nproduct\tQuillet\nversion\t1.3.0\n";
  const std::string Main = "file\t_Main\t<program>\t10\t" + Digest + "\tx\n";
  struct TCase {
    const char* What;
    std::string Text;
  };
  // The first case cuts just the last line break, so a text that was broken off at the very end is
  // noticed. The size 1073741825 is one byte above 1 GiB. In the double install the targets differ
  // just in letter case, lib.so and LIB.SO, which are one file on Windows.
  const std::vector<TCase> Cases = {
      {"no final line break", Head + Main.substr(0, Main.size() - 1)},
      {"carriage returns", "quillet-update-manifest\t1\r\nproduct\tQuillet\r\nversion\t1.3.0\r\n" + Main},
      {"another format", "quillet-update-manifest\t2\nproduct\tQuillet\nversion\t1.3.0\n" + Main},
      {"no version", "quillet-update-manifest\t1\nproduct\tQuillet\nversion\t\n" + Main},
      {"a version of letters", "quillet-update-manifest\t1\nproduct\tQuillet\nversion\tnew\n" + Main},
      {"no program", Head},
      {"a program that is not executable", Head + "file\t_Main\t<program>\t10\t" + Digest + "\t-\n"},
      {"another program name", Head + "file\tquillet\t<program>\t10\t" + Digest + "\tx\n"},
      {"a short digest", Head + "file\t_Main\t<program>\t10\tabc\tx\n"},
      {"a negative size", Head + "file\t_Main\t<program>\t-1\t" + Digest + "\tx\n"},
      {"too large", Head + "file\t_Main\t<program>\t1073741825\t" + Digest + "\tx\n"},
      {"installed twice",
       Head + Main + "file\t_a_\tlib.so\t1\t" + Digest + "\t-\nfile\t_b_\tLIB.SO\t1\t" + Digest + "\t-\n"},
      {"a file and a folder of one name",
       Head + Main + "file\t_a_\tlib\t1\t" + Digest + "\t-\nfile\t_b_\tlib/x\t1\t" + Digest + "\t-\n"},
      {"the manifest listed", Head + Main + "file\tmanifest\t\t1\t" + Digest + "\t-\n"},
      {"an extra field", Head + "file\t_Main\t<program>\t10\t" + Digest + "\tx\textra\n"},
  };
  // Just the refusal is checked. Neither the wording of Error nor the state of Read after a
  // failure is laid down here.
  for (const TCase& C : Cases) EXPECT_FALSE(TUpdateManifest::Parse(C.Text, Read, Error)) << C.What;
}

TEST(UpdateRulesTest, AFurtherReleaseKeyIsTrustedOnlyWithTheRootsCertificate) {
  // Each pair is a private key in PEM form, used for signing, and the public key that goes into
  // the list. The pairs are made anew in each run, so no private key has to be kept with the
  // tests.
  std::string RootPem, Root, OtherPem, Other, ThirdPem, Third;
  ASSERT_TRUE(TPackageSignature::GenerateKeyPair(RootPem, Root));
  ASSERT_TRUE(TPackageSignature::GenerateKeyPair(OtherPem, Other));
  ASSERT_TRUE(TPackageSignature::GenerateKeyPair(ThirdPem, Third));
  // The root's private key signs the other public key. The certificate belongs to exactly this
  // pair, which the refusals below take apart one side at a time.
  const std::string Certificate = TPackageSignature::Certify(Other, RootPem);
  // The root comes first in the list, and the further key is added behind it.
  EXPECT_EQ(TReleaseKey::Trusted(Root, Other, Certificate), (std::vector<std::string>{Root, Other}));
  EXPECT_EQ(TReleaseKey::Trusted(Root, "", ""), std::vector<std::string>{Root});
  // A key with no certificate, another key's certificate, a certificate by
  // another root, or one by the key itself.
  EXPECT_EQ(TReleaseKey::Trusted(Root, Other, ""), std::vector<std::string>{Root});
  // The certificate is genuine but was made for Other, so it says nothing about Third.
  EXPECT_EQ(TReleaseKey::Trusted(Root, Third, Certificate), std::vector<std::string>{Root});
  EXPECT_EQ(TReleaseKey::Trusted(Root, Other, TPackageSignature::Certify(Other, ThirdPem)),
            std::vector<std::string>{Root});
  EXPECT_EQ(TReleaseKey::Trusted(Root, Other, TPackageSignature::Certify(Other, OtherPem)),
            std::vector<std::string>{Root});
  // No root, no trust, whatever the settings say.
  EXPECT_TRUE(TReleaseKey::Trusted("", Other, Certificate).empty());
}

TEST(UpdateRulesTest, TheVersionFileMayAnnounceThePackagesSize) {
  // The size is read from the same file as the version and is optional: versions without it remain
  // valid above.
  EXPECT_EQ(TUpdateRules::ReadPackageSize("[Version]\nVersion1=1.3.0\nVersion2=1.3.0\nSize=123456\n"), 123456u);
  // A size that is missing, negative, followed by letters, too large for 64 bits or in another
  // section reads as 0. That is the value for "not announced", so a damaged entry does not stop
  // the update by itself.
  for (const char* Text : {"[Version]\nVersion1=1.3.0\n", "[Version]\nSize=-5\n", "[Version]\nSize=12x\n",
                           "[Version]\nSize=99999999999999999999\n", "[Other]\nSize=5\n"})
    EXPECT_EQ(TUpdateRules::ReadPackageSize(Text), 0u) << Text;
  // 0 leads to the fixed maximum, not to a limit of no bytes. An announced size can lower the
  // limit but not raise it: 1000 gives 1000, twice the maximum gives the maximum.
  EXPECT_EQ(TUpdateRules::PackageCap(0), TUpdateRules::MaxPackageBytes);
  EXPECT_EQ(TUpdateRules::PackageCap(1000), 1000u);
  EXPECT_EQ(TUpdateRules::PackageCap(TUpdateRules::MaxPackageBytes * 2), TUpdateRules::MaxPackageBytes);
}

TEST(UpdateRulesTest, UpdateSettingsHaveDocumentedDefaultsAndRoundTrip) {
  TSettingField Setting;
  EXPECT_EQ(Setting.Update->ServerUrl, "");
  EXPECT_EQ(Setting.Update->ZipPassword, "PondWeaver417205");
  EXPECT_EQ(Setting.Update->PublicKey, "");
  EXPECT_EQ(Setting.Update->PublicKeyCertificate, "");
  // With defaults alone no section is written. A later change of a default therefore reaches users
  // who have not set the value themselves.
  EXPECT_EQ(Setting.BlobText().find("[Update]"), std::string::npos);
  Setting.Update->ServerUrl = "https://mirror.example.org";
  // Just the lengths matter here: the settings store both texts as given and do not check whether
  // they form a key or a certificate.
  Setting.Update->PublicKey = std::string(64, 'a');
  Setting.Update->PublicKeyCertificate = std::string(128, 'b');
  TSettingField Read;
  Read.SetBlobText(Setting.BlobText());
  EXPECT_EQ(Read.Update->ServerUrl, "https://mirror.example.org");
  // ZipPassword was not changed before writing, so reading must give the default beside the values
  // that were set.
  EXPECT_EQ(Read.Update->ZipPassword, "PondWeaver417205");
  EXPECT_EQ(Read.Update->PublicKey, std::string(64, 'a'));
  EXPECT_EQ(Read.Update->PublicKeyCertificate, std::string(128, 'b'));
  // Back to the defaults when the text no longer names them.
  Read.SetBlobText("");
  EXPECT_EQ(Read.Update->ServerUrl, "");
  EXPECT_EQ(Read.Update->PublicKey, TSettingPart_Update::DefaultPublicKey);
}

}  // namespace
