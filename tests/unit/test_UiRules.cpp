/*
 * Checks the decisions behind windows and dialogs without opening one: sizes and places, name
 * checks, picture targets, and which addresses the bottom page may load or open. The rules are
 * plain functions that get what they need as arguments, such as rectangles, a time or a function
 * that says whether a file exists. That lets each test fix the surroundings and compare exact
 * results. Most of the cases sit at a limit, where one pixel, character or letter case changes the
 * answer.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/ui/Unit_BottomPage.h"
#include "core/ui/Unit_DialogRules.h"
#include "core/ui/Unit_HintPanelLayout.h"
#include "core/ui/Unit_PictureChooser.h"
#include "core/ui/Unit_WindowPlacement.h"

namespace {

// The first three fields go into HintTextSize, the last two are the expected result. The height is
// missing because the test expects 70 for every row.
struct THintCase {
  int Characters;
  int BaseWidth;
  std::uint32_t Time;
  int Width;
  std::uint32_t ShownTime;
};

// Empty, since it just carries the parameter into the test body.
class HintTextSizeTest : public ::testing::TestWithParam<THintCase> {};

TEST_P(HintTextSizeTest, WidthAndTimeFollowTextLengthAndControlWidth) {
  const THintCase& C = GetParam();
  std::string Text;
  // The character takes three bytes in UTF-8, so 20 of them make 60 bytes and 21 make 63.
  for (int I = 0; I < C.Characters; ++I) Text += "字";
  const THintTextSize Size = HintTextSize(Text, C.BaseWidth, C.Time);
  EXPECT_EQ(Size.Width, C.Width);
  EXPECT_EQ(Size.Height, 70);
  EXPECT_EQ(Size.MilliSeconds, C.ShownTime);
}

// The step lies between 20 and 21 characters: at base width 650 the width goes from 350 to 450 and
// the time from 1500 to 2000. For longer texts the base width matters too, with 500 giving 350,
// 501 giving 400, 650 giving 450 and 701 giving 500. The times 1000 and 0 stay as they are even
// for a long text.
INSTANTIATE_TEST_SUITE_P(Cases, HintTextSizeTest,
                         ::testing::Values(THintCase{21, 650, 1500, 450, 2000}, THintCase{20, 650, 1500, 350, 1500},
                                           THintCase{21, 500, 1500, 350, 2000}, THintCase{21, 501, 1500, 400, 2000},
                                           THintCase{21, 701, 1500, 500, 2000}, THintCase{30, 900, 1000, 500, 1000},
                                           THintCase{21, 650, 0, 450, 0}));

TEST(HintPanelRectTest, OverAControlInItsParentAndInsideAControlWithoutParent) {
  // 300 x 80 at 30,40 in its parent: the box is cut to 260 x 60.
  EXPECT_EQ(HintPanelRect({30, 40, 330, 120}, true, 350, 70, 0, 0), (TRect{45, 50, 305, 110}));
  // A form without parent: its OK/Cancel strip is left free.
  EXPECT_EQ(HintPanelRect({0, 0, 500, 348}, false, 350, 70, 48, 0), (TRect{70, 105, 420, 175}));
  // A report list with 200 pixels of columns inside 600.
  EXPECT_EQ(HintPanelRect({0, 0, 600, 300}, true, 350, 70, 0, 200), (TRect{15, 115, 175, 185}));
}

TEST(HintPanelIconTest, FlagsPickTheirPicturesAndOthersNone) {
  EXPECT_EQ(HintPanelIconResource(16), "HintPanel_Stop_BMP");
  EXPECT_EQ(HintPanelIconResource(48), "HintPanel_Warning_BMP");
  EXPECT_EQ(HintPanelIconResource(64), "HintPanel_Information_BMP");
  EXPECT_EQ(HintPanelIconResource(900), "HintPanel_Waiting_BMP");
  // 32 lies between two flags that have a picture, so the match has to be exact and not by range.
  EXPECT_EQ(HintPanelIconResource(32), "");
}

// Rounding matters in these numbers. A half goes up for the free panel, where rounding to the even
// number would turn 200.5 into 200. The dialog's left edge is cut down instead: (1920 - 361) / 2 =
// 779.5 becomes 779.
TEST(WindowPlacementTest, WindowsGoWhereTheWorkAreaLeavesRoom) {
  const TRect Work{0, 0, 1920, 1040};
  // One pixel stays free at the right and two at the bottom: 1920 - 400 - 1 = 1519 and 1040 - 300
  // - 2 = 738.
  EXPECT_EQ(TWindowPlacement::MainForm(Work, 400, 300), (TPoint{1519, 738}));
  // The panel keeps 100 pixels from the right edge, 1920 - 307 - 100 = 1513, and is centred in
  // height, (1040 - 640) / 2 = 200.
  EXPECT_EQ(TWindowPlacement::PanelAtCreation(Work, 307, 640), (TPoint{1513, 200}));
  // 0.7 x 1613 = 1129.1 and 0.5 x 401 = 200.5, rounded.
  EXPECT_EQ(TWindowPlacement::PanelFree(Work, 307, 639), (TPoint{1129, 201}));
  // The dialog sits above the middle: centred, its top would be near 424. In the next case the
  // work area is as wide but starts at 60, so the left edge moves to 60 + 779 = 839.
  EXPECT_EQ(TWindowPlacement::Dialog(Work, 361, 191), (TPoint{779, 340}));
  // A work area beside a taskbar at the left.
  EXPECT_EQ(TWindowPlacement::Dialog({60, 0, 1980, 1040}, 361, 191), (TPoint{839, 340}));
}

TEST(DialogRulesTest, BoardAndFolderNames) {
  EXPECT_EQ(CheckBoardName(" \t "), TNameCheck::ncEmpty);
  // The results fit a limit of 8 with a Chinese character counted as two: four make 8 and pass,
  // five make 10, and nine Latin letters make 9. A long name is still accepted, just with a
  // different answer.
  EXPECT_EQ(CheckBoardName("四个汉字"), TNameCheck::ncAccept);
  EXPECT_EQ(CheckBoardName("五个汉字啊"), TNameCheck::ncAcceptLong);
  EXPECT_EQ(CheckBoardName("abcdefghi"), TNameCheck::ncAcceptLong);
  EXPECT_EQ(CheckFolderName(""), TNameCheck::ncEmpty);
  // Twelve Chinese characters pass here without the long answer that a board name gets.
  EXPECT_EQ(CheckFolderName("很长很长很长的文件夹名字"), TNameCheck::ncAccept);
}

// Answers the check for an existing file without touching the disk.
bool OnlyOtherExists(const std::string& APath) { return APath == "/img/other.png"; }

TEST(DialogRulesTest, RenameKeepsTheExtensionAndRefusesAnotherFilesName) {
  // The cut is at the last dot, so an earlier dot stays part of the stem.
  const TRenameParts Parts = SplitForRename("/img/smile.face.png");
  EXPECT_EQ(Parts.Folder, "/img/");
  EXPECT_EQ(Parts.Stem, "smile.face");
  EXPECT_EQ(Parts.Extension, ".png");
  // Blanks around the typed name are dropped and the old extension is put back.
  EXPECT_EQ(RenamedFileName(Parts, "  laugh "), "laugh.png");
  EXPECT_EQ(CheckRename(Parts, "  ", &OnlyOtherExists), TRenameCheck::rcEmpty);
  EXPECT_EQ(CheckRename(Parts, "other", &OnlyOtherExists), TRenameCheck::rcExists);
  EXPECT_EQ(CheckRename(Parts, "SMILE.FACE", &OnlyOtherExists), TRenameCheck::rcAccept);
  EXPECT_EQ(SplitForRename("/img/noext").Extension, "");
  // A separator would move the file to another folder instead of renaming it. The backslash is
  // refused on each platform, as this check has no condition around it.
  for (const char* Bad : {"../smile", "sub/smile", "a\\b"})
    EXPECT_EQ(CheckRename(Parts, Bad, &OnlyOtherExists), TRenameCheck::rcBadName) << Bad;
}

// Reports both spellings as present, as on a disk that keeps two files whose names differ just in
// case.
bool OtherCaseExists(const std::string& APath) { return APath == "/img/Smile.png" || APath == "/img/smile.png"; }

TEST(DialogRulesTest, ACaseOnlyRenameOntoAnotherFileIsRefusedWhereNamesKeepTheirCase) {
  const TRenameParts Parts = SplitForRename("/img/smile.png");
#ifdef _WIN32
  // Windows takes both spellings for one file, so the hit is the file being renamed and no
  // obstacle.
  EXPECT_EQ(CheckRename(Parts, "Smile", &OtherCaseExists), TRenameCheck::rcAccept);
#else
  // Here the other spelling is a separate file, which the rename would replace.
  EXPECT_EQ(CheckRename(Parts, "Smile", &OtherCaseExists), TRenameCheck::rcExists);
#endif
  // An unchanged name is accepted although the file exists, because it is the same file.
  EXPECT_EQ(CheckRename(Parts, "smile", &OtherCaseExists), TRenameCheck::rcAccept);
}

// Just the plain name is taken. The name with a time stamp is free, so one stamp is enough.
bool NameTaken(const std::string& APath) { return APath == "/data/images/a.png"; }
bool NothingTaken(const std::string&) { return false; }

TEST(PictureChooserTest, OutsidePicturesAreCopiedWithATimeStampWhenTheNameIsTaken) {
  // tm_mon counts from 0 and tm_year from 1900, so 0 and 126 stand for January 2026 and the stamp
  // starts with 202601. Designated initializers must keep the order of the members.
  const std::tm Now{.tm_sec = 5, .tm_min = 4, .tm_hour = 3, .tm_mday = 2, .tm_mon = 0, .tm_year = 126};
  EXPECT_EQ(PictureTargetPath("/home/a/a.png", "/data/images/", &NothingTaken, Now), "/data/images/a.png");
  EXPECT_EQ(PictureTargetPath("/home/a/a.png", "/data/images/", &NameTaken, Now), "/data/images/a_20260102030405.png");
  // The picture already lies in the target folder, compared without regard to case. Its path comes
  // back unchanged, in its own spelling.
  EXPECT_EQ(PictureTargetPath("/DATA/IMAGES/b.gif", "/data/images/", &NameTaken, Now), "/DATA/IMAGES/b.gif");
}

TEST(BottomPageTest, AddressCarriesTheVersionAndPagesCanAskForAnUpdate) {
  // The version is sent as a decimal number: the first dot stays, later ones go, and zeros at the
  // end fall away. So 1.2.0 becomes 1.2 and 1.10.3 becomes 1.103.
  EXPECT_EQ(BottomPageUrl("https://v.example", "1.2.0"),
            "https://v.example/_Client/Client_Quillet/bottom.aspx?Version=1.2");
  EXPECT_EQ(BottomPageUrl("https://v.example", "1.10.3"),
            "https://v.example/_Client/Client_Quillet/bottom.aspx?Version=1.103");
  // Neither the parameter's name nor its value depends on letter case, and an unknown value asks
  // for nothing.
  EXPECT_EQ(UpdateRequestOfPage("https://v.example/p?UPDATEACTION=Ask"), TPageUpdateRequest::purAsk);
  EXPECT_EQ(UpdateRequestOfPage("https://v.example/p?updateaction=force"), TPageUpdateRequest::purForce);
  EXPECT_EQ(UpdateRequestOfPage("https://v.example/p?updateaction=later"), TPageUpdateRequest::purNone);
}

TEST(BottomPageTest, PicturesComeOnlyFromThePagesOwnServer) {
  const std::string Page = "http://127.0.0.1:8080/_Client/Client_Quillet/bottom.aspx?Version=1.2";
  // The page's address without file name and query, the base for relative names.
  const std::string Dir = "http://127.0.0.1:8080/_Client/Client_Quillet/";
  struct TCase {
    std::string Page;
    std::string Source;
    std::string Fetched;  // "" refused
  };
  // The result is a full address in normal form: the part after # is cut, the query stays, and
  // scheme and host become lower case. Steps upward stop at the root, so four of them from a
  // folder two levels deep still give a file at the top. Port 443 written out equals https without
  // a port. A name starting with a colon has no scheme and counts as relative. Bytes outside ASCII
  // pass just when percent-encoded, and 99999 is above the highest port, 65535.
  for (const TCase& C : std::vector<TCase>{
           // Relative addresses, resolved as a browser does.
           {Page, "/img/a.png", "http://127.0.0.1:8080/img/a.png"},
           {Page, "a.png", Dir + "a.png"},
           {Page, "img/a.png?v=2#top", Dir + "img/a.png?v=2"},
           {Page, "../a.png", "http://127.0.0.1:8080/_Client/a.png"},
           {Page, "../../../../a.png", "http://127.0.0.1:8080/a.png"},
           {Page, "./x/./y/../a.png", Dir + "x/a.png"},
           {Page, "?v=3", "http://127.0.0.1:8080/_Client/Client_Quillet/bottom.aspx?v=3"},
           {Page, "//127.0.0.1:8080/a.png", "http://127.0.0.1:8080/a.png"},
           {Page, "  a.png ", Dir + "a.png"},
           {Page, "%E5%9B%BE.png", Dir + "%E5%9B%BE.png"},
           {"https://v.example", "a.png", "https://v.example/a.png"},
           {"https://v.example/p/", "a.png", "https://v.example/p/a.png"},
           // The page's server, however it is written.
           {Page, "http://127.0.0.1:8080/a.png", "http://127.0.0.1:8080/a.png"},
           {Page, "HTTP://127.0.0.1:8080/a.png", "http://127.0.0.1:8080/a.png"},
           {"https://V.Example/bottom.aspx", "https://v.example:443/a.png", "https://v.example:443/a.png"},
           {"http://v.example/bottom.aspx", "http://V.EXAMPLE/a.png", "http://v.example/a.png"},
           {"http://[::1]:8080/p", "/a.png", "http://[::1]:8080/a.png"},
           // A local path on the page is a path on its server.
           {Page, "/dev/zero", "http://127.0.0.1:8080/dev/zero"},
           // Another server, scheme or port.
           {Page, "http://127.0.0.1:80/a.png", ""},
           {Page, "http://127.0.0.1/a.png", ""},
           {Page, "https://127.0.0.1:8080/a.png", ""},
           {Page, "http://other.example/a.png", ""},
           {Page, "//other.example/a.png", ""},
           {Page, "http://localhost:8080/a.png", ""},
           // Never a local file or anything that is not the web.
           {Page, "file:///etc/hostname", ""},
           {Page, "FILE:/etc/hostname", ""},
           {Page, "file://server/share/a.png", ""},
           {Page, "C:\\Windows\\a.png", ""},
           {Page, "C:/Windows/a.png", ""},
           {Page, "\\\\server\\share\\a.png", ""},
           {Page, "qrc:/a.png", ""},
           {Page, ":/a.png", Dir + ":/a.png"},
           {Page, "data:image/png;base64,iVBORw0KGgo=", ""},
           {Page, "javascript:alert(1)", ""},
           {Page, "ftp://127.0.0.1:8080/a.png", ""},
           // Addresses not taken plainly.
           {Page, "", ""},
           {Page, "http://user@127.0.0.1:8080/a.png", ""},
           {Page, "a b.png", ""},
           {Page, "a%zz.png", ""},
           {Page, "\xE5\x9B\xBE.png", ""},
           {Page, "http://127.0.0.1:99999/a.png", ""},
           {Page, "http://127.0.0.1:/a.png", ""},
           {Page, "http:///a.png", ""},
           // No page on the web: nothing to resolve against.
           {"", "/a.png", ""},
           {"file:///tmp/bottom.html", "a.png", ""},
           {"file:///tmp/bottom.html", "file:///tmp/a.png", ""},
       })
    EXPECT_EQ(BottomPagePictureUrl(C.Page, C.Source), C.Fetched) << C.Page << " + " << C.Source;
}

// Links are looser than pictures: another server is allowed, but the scheme must still be http or
// https.
TEST(BottomPageTest, LinksOpenInTheBrowserOnlyForWebAddresses) {
  const std::string Page = "http://127.0.0.1:8080/_Client/Client_Quillet/bottom.aspx?Version=1.2";
  struct TCase {
    std::string Href;
    std::string Opened;  // "" stays closed
  };
  // Unlike a picture's address, a link keeps the part after #, and "#top" alone keeps the page's
  // query as well. A server without a path gets a closing slash. What looks like a local path
  // turns into a path on the page's server.
  for (const TCase& C : std::vector<TCase>{
           {"https://www.example.com/news?id=1#top", "https://www.example.com/news?id=1#top"},
           {"http://other.example", "http://other.example/"},
           {"/news.aspx", "http://127.0.0.1:8080/news.aspx"},
           {"#top", Page + "#top"},
           {"file:///etc/passwd", ""},
           {"/etc/passwd", "http://127.0.0.1:8080/etc/passwd"},
           {"javascript:alert(1)", ""},
           {"mailto:agent@example.com", ""},
           {"C:\\Windows\\notepad.exe", ""},
           {"\\\\server\\share", ""},
           {"ftp://example.com/a", ""},
           {"", ""},
       })
    EXPECT_EQ(BottomPageLinkUrl(Page, C.Href), C.Opened) << C.Href;
  // An absolute web address opens even when the page's own address is odd.
  EXPECT_EQ(BottomPageLinkUrl("", "https://www.example.com/"), "https://www.example.com/");
  // A relative link needs the page's address to be resolved, and here there is none.
  EXPECT_EQ(BottomPageLinkUrl("", "/news.aspx"), "");
}

}  // namespace
