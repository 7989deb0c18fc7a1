#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/settings/Unit_SettingField.h"
#include "core/update/Unit_UpdateRules.h"
#include "core/update/xFlashUpdateForCommon.h"
#include "core/update/xFlashUpdateForMain.h"
#include "core/update/zPackageSignature.h"
#include "core/update/zUpdateZip.h"
#include "core/util/xUrl.h"
#include "core/util/xVersion.h"

namespace {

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
    std::string Version = "unchanged";
    EXPECT_EQ(TUpdateRules::ReadVersionFile(C.Text, Version), C.Valid) << C.Text;
    EXPECT_EQ(Version, C.Valid ? C.Version : "unchanged") << C.Text;
  }
}

TEST(UpdateRulesTest, AddressesEndInTheServersFiles) {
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
    const std::string Url = TxUrl::AppendRandom(C.Url);
    ASSERT_EQ(Url.rfind(C.Prefix, 0), 0u) << Url;
    const std::string Digits = Url.substr(std::string(C.Prefix).size());
    EXPECT_FALSE(Digits.empty());
    EXPECT_EQ(Digits.find_first_not_of("0123456789"), std::string::npos) << Url;
  }
  for (const char* Url : {"http://a/v.txt?rand=5", "http://a/v.txt?x=1&RAND=5"})
    EXPECT_EQ(TxUrl::AppendRandom(Url), Url);
}

TEST(UpdateRulesTest, ServerIsTheSettingOrElseTheMakersSite) {
  EXPECT_EQ(TUpdateRules::ServerUrl("", "https://site.example.com"), "https://site.example.com");
  EXPECT_EQ(TUpdateRules::ServerUrl(" ", "https://site.example.com"), "https://site.example.com");
  EXPECT_EQ(TUpdateRules::ServerUrl("https://u.example.org", "https://site.example.com"), "https://u.example.org");
}

TEST(UpdateRulesTest, ARequestDuringARunJoinsItAndASilentCheckTakesOnItsMode) {
  using M = TUpdateAskMode;
  struct TCase {
    M Running;
    M Requested;
    M GoesOnAs;
  };
  for (const TCase& C : {TCase{M::amWebAsk, M::amManualClick, M::amManualClick},
                         TCase{M::amWebAsk, M::amWebAsk, M::amWebAsk}, TCase{M::amWebAsk, M::amWebForce, M::amWebForce},
                         TCase{M::amManualClick, M::amWebAsk, M::amManualClick},
                         TCase{M::amManualClick, M::amWebForce, M::amManualClick},
                         TCase{M::amWebForce, M::amManualClick, M::amWebForce},
                         TCase{M::amWebForce, M::amWebAsk, M::amWebForce}})
    EXPECT_EQ(TUpdateRules::JoinRequest(C.Running, C.Requested), C.GoesOnAs)
        << static_cast<int>(C.Running) << " joined by " << static_cast<int>(C.Requested);
}

TEST(UpdateRulesTest, FormatFillsTheOneValue) {
  EXPECT_EQ(TUpdateRules::Format(UpdateText::NewVersionCaption, "1.3.0"), "发现新版本 V1.3.0");
  EXPECT_EQ(TUpdateRules::Format(UpdateText::ReplaceMissingFile, "_Main"), "升级失败！升级包不完整。缺少文件_Main");
}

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

TEST(UpdateRulesTest, PackageEntryNamesMustStayInsideTheFolder) {
  struct TCase {
    const char* Name;
    bool Safe;
  };
  for (const TCase& C :
       {TCase{"_Main", true}, TCase{"_libq.so_", true}, TCase{"images/a.png", true}, TCase{"images/", true},
        TCase{"a/b/c.txt", true}, TCase{"../evil", false}, TCase{"a/../../evil", false}, TCase{"a/..", false},
        TCase{"/etc/passwd", false}, TCase{"\\evil", false}, TCase{"..\\evil", false}, TCase{"C:/evil", false},
        TCase{"C:evil", false}, TCase{"a//b", false}, TCase{"./a", false}, TCase{"", false}})
    EXPECT_EQ(TUpdateZip::IsSafeEntryName(C.Name), C.Safe) << C.Name;
}

TEST(UpdateRulesTest, ExecutableNamesNeedASignature) {
  struct TCase {
    const char* Name;
    bool Executable;
  };
  for (const TCase& C : {TCase{"_Main", true}, TCase{"_Main.exe", true}, TCase{"_MAIN.EXE", true},
                         TCase{"_quillet_", false}, TCase{"_libq.so_", true}, TCase{"_libq.so.1_", true},
                         TCase{"_Q.DLL_", true}, TCase{"tool.exe", true}, TCase{"_Main.sig", false},
                         TCase{"_libq.so_.sig", false}, TCase{"readme.txt", false}, TCase{"_knowledge.sql_", false}})
    EXPECT_EQ(TPackageSignature::IsExecutableName(C.Name), C.Executable) << C.Name;
}

TEST(UpdateRulesTest, UpdateSettingsHaveDocumentedDefaultsAndRoundTrip) {
  TSettingField Setting;
  EXPECT_EQ(Setting.Update->ServerUrl, "");
  EXPECT_EQ(Setting.Update->ZipPassword, "PondWeaver417205");
  EXPECT_EQ(Setting.Update->PublicKey.size(), 64u);
  EXPECT_EQ(Setting.BlobText().find("[Update]"), std::string::npos);
  Setting.Update->ServerUrl = "https://mirror.example.org";
  Setting.Update->PublicKey = std::string(64, 'a');
  TSettingField Read;
  Read.SetBlobText(Setting.BlobText());
  EXPECT_EQ(Read.Update->ServerUrl, "https://mirror.example.org");
  EXPECT_EQ(Read.Update->ZipPassword, "PondWeaver417205");
  EXPECT_EQ(Read.Update->PublicKey, std::string(64, 'a'));
  // Back to the defaults when the text no longer names them.
  Read.SetBlobText("");
  EXPECT_EQ(Read.Update->ServerUrl, "");
  EXPECT_EQ(Read.Update->PublicKey, TSettingPart_Update::DefaultPublicKey);
}

}  // namespace
