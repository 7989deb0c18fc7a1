/*
 * Checks small rules of the program that need no window or fixture: version numbers, addresses,
 * titles, link names, disk checks, the order of freeing, and the name given to a damaged file.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/app/Unit_Copyright.h"
#include "core/app/Unit_Procedure.h"
#include "core/app/Unit_StartUp.h"
#include "core/app/zVarMan.h"
#include "core/util/xUrl.h"
#include "core/util/xVersion.h"

namespace {

TEST(VersionTest, DottedTextsBecomeNumbers) {
  struct TCase {
    const char* Text;
    double Value;
  };
  for (const TCase& C : {TCase{"1.2.0", 1.20}, TCase{"1.2.1", 1.21}, TCase{"1.10.0", 1.100}, TCase{"v2.0", 2.0},
                         TCase{"", 0.0}, TCase{"abc", 0.0}, TCase{".5", 0.5}})
    EXPECT_DOUBLE_EQ(VersionStrToFloat(C.Text), C.Value) << C.Text;
  // Dots after the first are dropped and the rest is read as decimals, so 1.10.0 is 1.100 and
  // sorts below 1.2.0, which is 1.20.
  EXPECT_LT(VersionStrToFloat("1.10.0"), VersionStrToFloat("1.2.0"));
}

TEST(UrlTest, AppendValueJoinsWithTheRightMarkAndNeverTwice) {
  EXPECT_EQ(TxUrl::AppendValue("http://a/b", "rand", "7"), "http://a/b?rand=7");
  EXPECT_EQ(TxUrl::AppendValue("http://a/b?x=1", "rand", "7"), "http://a/b?x=1&rand=7");
  // The name is compared without case. RAND is already there, so the address keeps its old value
  // 1.
  EXPECT_EQ(TxUrl::AppendValue("http://a/b?RAND=1", "rand", "7"), "http://a/b?RAND=1");
}

TEST(CopyrightTest, TitlesAndVersion) {
  const TCopyright Identity;
  EXPECT_EQ(TCopyright::VersionString(), "1.2.0");
  EXPECT_DOUBLE_EQ(TCopyright::VersionFloat(), 1.2);
  EXPECT_EQ(Identity.SoftwareNameAndVersion(), Identity.SoftwareName() + "V1.2.0");
  EXPECT_EQ(Identity.MakeSoftNameAndVersion(), Identity.SoftwareName() + " V1.2.0");
  EXPECT_EQ(Identity.MakeMainFormTitle(), Identity.SoftwareName() + " " + Identity.CompanyWebsite);
  EXPECT_EQ(Identity.CompanyWebsiteWithSlash(), Identity.CompanyWebsiteNoSlash() + "/");
}

TEST(ProcedureTest, SearchAddressEncodesEveryByteInLowerCaseHex) {
  // Letters are encoded as well: V is 56, a is 61, and 客 is the three UTF-8 bytes e5 ae a2.
  EXPECT_EQ(TProcedure::MakeBaiduSearchUrl("Va客"), "https://www.baidu.com/s?wd=%56%61%e5%ae%a2");
}

TEST(ProcedureTest, DesktopLinkNamesGetTheirEndingOnce) {
  EXPECT_EQ(TProcedure::DesktopLinkFileName("Vantorm客服聊天助手", true), "Vantorm客服聊天助手.lnk");
  // An ending that is already there counts in any case and keeps its spelling.
  EXPECT_EQ(TProcedure::DesktopLinkFileName("a.LNK", true), "a.LNK");
  EXPECT_EQ(TProcedure::DesktopLinkFileName("a", false), "a.desktop");
}

TEST(DiskChecksTest, DriveLettersCheckTheProgramsDriveThenC) {
  using V = std::vector<TDiskCheck>;
  const std::string Tail = "可用空间小于100MB，软件无法运行，请删除一些无用文件以腾出磁盘空间。";
  // The program's own drive is checked first, then C.
  EXPECT_EQ(MakeDiskChecks("D:\\Quillet\\", "D:\\Quillet\\", true, ""),
            (V{{"D:\\Quillet\\", "【D:盘】" + Tail}, {"C:\\", "【C:盘】" + Tail}}));
  // c: is the same drive as C:, so one check is left, with the letter as it was given.
  EXPECT_EQ(MakeDiskChecks("c:\\Quillet\\", "c:\\Quillet\\", true, ""), (V{{"c:\\Quillet\\", "【c:盘】" + Tail}}));
  // Without drive letters the data folder and the home folder are checked, and the program folder
  // /opt/q/ is not.
  EXPECT_EQ(MakeDiskChecks("/opt/q/", "/home/a/.local/share/quillet/", false, "/home/a"),
            (V{{"/home/a/.local/share/quillet/", "【/home/a/.local/share/quillet/】" + Tail},
               {"/home/a", "【/home/a】" + Tail}}));
}

TEST(DiskChecksTest, UnreadableSpaceCountsAsNone) {
  EXPECT_DOUBLE_EQ(FreeMegabytes(std::nullopt), 0.0);
  EXPECT_DOUBLE_EQ(FreeMegabytes(150ull * 1024 * 1024), 150.0);
}

TEST(VarManTest, FreesInReverseOrderAndClearsEachVariable) {
  struct TProbe {
    std::vector<int>* Log;
    int Id;
    ~TProbe() { Log->push_back(Id); }
  };
  std::vector<int> Freed;
  TProbe* A = nullptr;
  TProbe* B = nullptr;
  // A pointer that is not null and is not dereferenced. It shows that AddObject sets the variable
  // even when the object is null.
  TProbe* Nothing = reinterpret_cast<TProbe*>(1);
  {
    TVarMan Man;
    Man.AddObject(new TProbe{&Freed, 1}, A);
    Man.AddObject(static_cast<TProbe*>(nullptr), Nothing);
    Man.AddObject(new TProbe{&Freed, 2}, B, [&] { Freed.push_back(20); });
    EXPECT_EQ(Nothing, nullptr);
  }
  // The extra action runs before its object is deleted, hence 20 before 2. The object added first
  // goes last, and the null one logs nothing.
  EXPECT_EQ(Freed, (std::vector<int>{20, 2, 1}));
  EXPECT_EQ(A, nullptr);
  EXPECT_EQ(B, nullptr);
}

TEST(StartUpTest, DamagedFilesAreSetAsideUnderADatedName) {
  // tm_mon counts from 0 and tm_year from 1900, so 4 and 126 are May 2026.
  const std::tm Now{.tm_sec = 9, .tm_min = 8, .tm_hour = 7, .tm_mday = 6, .tm_mon = 4, .tm_year = 126};
  EXPECT_EQ(TStartUp::DamagedFileName("/d/knowledge.fdb", Now), "/d/knowledge_损坏_20260506-070809.fdb");
}

}  // namespace
