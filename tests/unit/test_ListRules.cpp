/*
 * Checks the rules behind the phrase and file list editors, the quick-phrase bar and the settings
 * window by calling them directly, with no window open. A list is kept as one stored text: it is
 * split into rows, the rows are edited together with a selection index, and saving joins them into
 * text again. Phrase lists are tidied while loading and file lists are not, and the bar and its
 * menu work straight from the stored phrase text. Where storing can fail, the store is a callback
 * that the tests make fail, to see the old state come back.
 */
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "core/settings/Unit_SettingField.h"
#include "support/TempDir.h"
#include "core/ui/Unit_ListTexts.h"
#include "core/ui/Unit_QuickPhraseBar.h"
#include "core/ui/Unit_SettingsRules.h"
#include "core/util/xFile.h"
#include "core/util/xStr.h"

namespace {

// The text of a row holds real line breaks; the #13#10 marks belong to the stored form, where one
// line has to hold one whole phrase.
TListRow P(const std::string& AText) { return {false, AText}; }
const TListRow Sep{true, ""};

// Phrase lists: stored text, the rows it loads as, the text saved from them.
struct TPhraseCase {
  // Used as the last part of the generated test name, so GoogleTest needs it to be unique in the
  // suite and made of letters, digits and underscores.
  const char* Name;
  std::string Stored;
  TListRows Rows;
  // Differs from Stored where loading tidies something. Loading Saved must give the same rows
  // again, so a second save changes nothing more.
  std::string Saved;
};

// A plain TEST further down uses the same suite name. The two don't clash, because the
// parameterised suite is registered with the instantiation's prefix, as Cases/PhraseListTextTest.
class PhraseListTextTest : public ::testing::TestWithParam<TPhraseCase> {};

TEST_P(PhraseListTextTest, LoadsAsRowsAndSavesBack) {
  const TPhraseCase& C = GetParam();
  const TListRows Rows = TListTexts::PhraseRowsFromText(C.Stored);
  EXPECT_EQ(Rows, C.Rows);
  EXPECT_EQ(TListTexts::PhraseTextFromRows(Rows), C.Saved);
  // What was saved loads as the same rows.
  EXPECT_EQ(TListTexts::PhraseRowsFromText(C.Saved), C.Rows);
}

// In the first case the two leading blank lines and the one at the end vanish, while the three
// between 你好 and 在 shrink to a single separator. That gives four rows, saved with a break between
// rows but none after the last. Blanks around a phrase are part of it, as in " a ", yet a line of
// nothing but blanks counts as empty and is saved without them.
INSTANTIATE_TEST_SUITE_P(
    Cases, PhraseListTextTest,
    ::testing::Values(
        TPhraseCase{"BlankEndsAndARunOfThree",
                    "\r\n\r\n你好\r\n\r\n\r\n\r\n在\r\n在的\r\n\r\n",
                    {P("你好"), Sep, P("在"), P("在的")},
                    "你好\r\n\r\n在\r\n在的"},
        TPhraseCase{
            "LineBreakMarks", "第一行#13#10第二行\r\n好", {P("第一行\r\n第二行"), P("好")}, "第一行#13#10第二行\r\n好"},
        TPhraseCase{"DuplicatesStay", "a\r\na", {P("a"), P("a")}, "a\r\na"},
        TPhraseCase{"BlanksInsideAPhraseStay", "x\r\n a \r\ny", {P("x"), P(" a "), P("y")}, "x\r\n a \r\ny"},
        TPhraseCase{"BlankOnlyLineIsASeparator", "x\r\n   \r\ny", {P("x"), Sep, P("y")}, "x\r\n\r\ny"},
        TPhraseCase{"LoneLineFeeds", "x\ny", {P("x"), P("y")}, "x\r\ny"}, TPhraseCase{"Empty", "", {}, ""}),
    [](const auto& AInfo) { return std::string(AInfo.param.Name); });

// Rows can come from typing as well as from loading, so a text may hold any of the three break
// styles. Each is written as the same mark, which means that a lone line feed comes back as CR LF
// after the next load.
TEST(PhraseListTextTest, EveryLineBreakInsideAPhraseIsKeptOnItsLine) {
  // A phrase typed with bare line feeds must not break the list apart.
  EXPECT_EQ(TListTexts::PhraseTextFromRows({P("a\nb"), P("c\rd"), P("e\r\nf")}), "a#13#10b\r\nc#13#10d\r\ne#13#10f");
  // An empty phrase is written as an empty line: a separator next time.
  EXPECT_EQ(TListTexts::PhraseTextFromRows({P("a"), P(""), P("b")}), "a\r\n\r\nb");
  // For display a break becomes one blank, and CR LF counts as one break: otherwise "a" and "b"
  // would stand two blanks apart.
  EXPECT_EQ(TListTexts::PhraseDisplayText("a\r\nb\nc"), "a b c");
}

struct TFileCase {
  const char* Name;
  std::string Stored;
  TListRows Rows;
  // Each row is written with a CR LF of its own, the last one too, so a stored text without a
  // final break gains one.
  std::string Saved;
};

class FileListTextTest : public ::testing::TestWithParam<TFileCase> {};

TEST_P(FileListTextTest, LoadsUncleanedAndSavesEveryLineWithItsBreak) {
  const TFileCase& C = GetParam();
  const TListRows Rows = TListTexts::FileRowsFromText(C.Stored);
  EXPECT_EQ(Rows, C.Rows);
  EXPECT_EQ(TListTexts::FileTextFromRows(Rows), C.Saved);
}

// Nothing is tidied here: the blank after "/c d/e.png " stays because it may belong to the file
// name, and two leading empty lines stay two separators. The empty text has to give no rows at
// all; a single empty row would be saved as a line break.
INSTANTIATE_TEST_SUITE_P(Cases, FileListTextTest,
                         ::testing::Values(TFileCase{"UntrimmedPaths",
                                                     "/a/b.png\r\n\r\n/c d/e.png \r\n",
                                                     {P("/a/b.png"), Sep, P("/c d/e.png ")},
                                                     "/a/b.png\r\n\r\n/c d/e.png \r\n"},
                                           TFileCase{"NoFinalBreak", "/a\r\n/b", {P("/a"), P("/b")}, "/a\r\n/b\r\n"},
                                           TFileCase{"BlankRunsAndDuplicatesStay",
                                                     "\r\n\r\n/a\r\n/a",
                                                     {Sep, Sep, P("/a"), P("/a")},
                                                     "\r\n\r\n/a\r\n/a\r\n"},
                                           TFileCase{"Empty", "", {}, ""}),
                         [](const auto& AInfo) { return std::string(AInfo.param.Name); });

// The second argument says whether the file exists, so the function itself needs no disk and the
// paths here are made up. A missing file keeps its name, with the marker put in front.
TEST(FileListTextTest, RowsShowTheNameOrMissingAndTheFolderWithoutSeparator) {
  const auto Here = TListTexts::FileRowColumns("/home/a/图片/笑脸.png", true);
  EXPECT_EQ(Here.Name, "笑脸.png");
  EXPECT_EQ(Here.Folder, "/home/a/图片");
  EXPECT_EQ(TListTexts::FileRowColumns("/home/a/笑脸.png", false).Name, "[失效的文件]笑脸.png");
}

// StoreListText puts the new text into the column first and then runs the save, because the save
// reads the column. A save that returns false therefore has to be followed by putting "old" back,
// or memory and storage would disagree.
TEST(ListStoreTest, AFailedWriteGivesTheColumnItsOldTextBack) {
  std::string Column = "old";
  EXPECT_FALSE(TListTexts::StoreListText(Column, "new", [&] {
    EXPECT_EQ(Column, "new");  // the save writes what is in the column
    return false;
  }));
  EXPECT_EQ(Column, "old");
  EXPECT_TRUE(TListTexts::StoreListText(Column, "new", [] { return true; }));
  EXPECT_EQ(Column, "new");
}

// Flattens the rows to make the expectations short. A separator shows as "-", so no entry in the
// test below may have that text.
std::vector<std::string> Texts(const TListRowsEdit& AEdit) {
  std::vector<std::string> Out;
  for (const TListRow& Row : AEdit.Rows) Out.push_back(Row.IsSeparator ? "-" : Row.Text);
  return Out;
}

// One editor object goes through all the steps, so each expectation builds on the rows and the
// selection left by the step before. A step put in between shifts the indexes of those that
// follow.
TEST(ListRowsEditTest, CommandsMoveRowsAndTheSelectionAsTheEditorsDo) {
  TListRowsEdit E;
  E.Load({P("a"), P("b"), P("c")});
  // Loading selects nothing; -1 stands for no selection, and the commands have to check for it
  // before they use it as an index.
  EXPECT_EQ(E.Selected, -1);
  // Without a selection: separator appended, nothing moves or goes.
  E.InsertSeparator();
  EXPECT_EQ(Texts(E), (std::vector<std::string>{"a", "b", "c", "-"}));
  // The appended separator is selected, at index 3 of now four rows, which is why the selection is
  // taken away by hand before the next checks.
  EXPECT_EQ(E.Selected, 3);
  E.Selected = -1;
  EXPECT_FALSE(E.MoveUp());
  EXPECT_FALSE(E.Delete());
  // Move at the ends does nothing; in between the row keeps its selection.
  E.Selected = 0;
  EXPECT_FALSE(E.MoveUp());
  EXPECT_TRUE(E.MoveDown());
  EXPECT_EQ(Texts(E), (std::vector<std::string>{"b", "a", "c", "-"}));
  // "a" went from index 0 to 1 and the selection went with it, so repeated calls carry the same
  // row on down.
  EXPECT_EQ(E.Selected, 1);
  E.Selected = 3;
  EXPECT_FALSE(E.MoveDown());
  // Insert goes before the selected row; the last new one is selected.
  E.Selected = 1;
  E.Insert({P("x"), P("y")});
  EXPECT_EQ(Texts(E), (std::vector<std::string>{"b", "x", "y", "a", "c", "-"}));
  // The new rows take indexes 1 and 2 and push "a" to 3. The selection ends on "y", the last one
  // put in, not on the row it was on before.
  EXPECT_EQ(E.Selected, 2);
  E.InsertSeparator();
  EXPECT_EQ(Texts(E), (std::vector<std::string>{"b", "x", "-", "y", "a", "c", "-"}));
  // The separator goes in at index 2, before "y". The selection keeps its number but now means the
  // separator, which the following Delete removes.
  EXPECT_EQ(E.Selected, 2);
  // Delete: the row now at its place is selected, or the new last one.
  EXPECT_TRUE(E.Delete());
  // With the separator gone "y" moves back to index 2, so the unchanged number selects the next
  // row.
  EXPECT_EQ(E.Selected, 2);
  EXPECT_EQ(E.SelectedRow()->Text, "y");
  E.Selected = 5;
  EXPECT_TRUE(E.Delete());
  // Index 5 was the last of six rows. After its removal the number would point past the end, so it
  // drops to 4, the row "c".
  EXPECT_EQ(E.Selected, 4);
  // Only an entry can be modified.
  EXPECT_TRUE(E.ModifySelected("C"));
  // Adding has to take the selection away from "C": if it stayed there, the next call would find
  // an entry and change it to "z".
  E.Add({Sep});
  EXPECT_FALSE(E.ModifySelected("z"));
  EXPECT_EQ(Texts(E), (std::vector<std::string>{"b", "x", "y", "a", "C", "-"}));
  E.Clear();
  // An index of 0 is not enough to make a row exist. The list is empty now, so Delete must compare
  // the selection with the row count too.
  E.Selected = 0;
  EXPECT_FALSE(E.Delete());
}

// The link files are empty, as their targets come from the Resolve callback rather than from their
// contents. The order of the drop is kept and duplicates are not removed: File arrives once
// through the link and once by itself, so it is expected twice.
TEST(DroppedFilesTest, LinksCountAsTheirTargetsAndWhatIsNoFileIsSkipped) {
  TTempDir Dir;
  const std::string File = Dir.WriteFile("报价单.xls", "x");
  const std::string Other = Dir.WriteFile("b.png", "x");
  std::filesystem::create_directories(Dir.Path() / "folder");
  const std::string Folder = Dir.FilePath("folder");
  // The upper-case extension must be recognised too. Otherwise this existing file would be added
  // under its own name instead of its target's.
  const std::string Link = Dir.WriteFile("快捷方式.LNK", "");
  // Exists as a file, but Resolve has no target for it. It must be skipped, not added as the link
  // file itself.
  const std::string Broken = Dir.WriteFile("broken.lnk", "");
  const std::string ToFolder = Dir.WriteFile("folder.lnk", "");
  const auto Resolve = [&](const std::string& APath) -> std::optional<std::string> {
    if (APath == Link) return File;
    if (APath == ToFolder) return Folder;
    return std::nullopt;
  };
  const std::vector<std::string> Dropped{Other,  Folder,   Dir.FilePath("missing.png"),  Link,
                                         Broken, ToFolder, "/" + std::string(1100, 'a'), File};
  EXPECT_EQ(DroppedFilesToAdd(Dropped, Resolve, &TxFile::FileExists), (std::vector<std::string>{Other, File, File}));

  // The limit counts characters: a path of fewer than 1024 Chinese
  // characters is longer than 1024 bytes and still taken.
  std::filesystem::path Deep = Dir.Path();
  // Six folders of 60 characters make the path long while each name stays at 180 bytes, as 汉 takes
  // three bytes in UTF-8; a single name that long would be refused by common file systems. Six
  // times 181 bytes with the separators is 1086, though it is only 366 characters.
  std::string Chinese;
  for (int I = 0; I < 60; ++I) Chinese += "汉";
  for (int I = 0; I < 6; ++I) Deep /= TxFile::PathFromUtf8(Chinese);
  std::filesystem::create_directories(Deep);
  const std::string DeepFile = TxFile::PathToUtf8(Deep / "a.png");
  std::ofstream(Deep / "a.png") << "x";
  // Guards the point of the test: with a path of 1024 bytes or fewer, a limit counted in bytes
  // would pass unnoticed.
  ASSERT_GT(DeepFile.size(), 1024u);
  EXPECT_EQ(DroppedFilesToAdd({DeepFile}, Resolve, &TxFile::FileExists), (std::vector<std::string>{DeepFile}));
}

// The target is found only if the group is [Desktop Entry] and the type is Link. Percent escapes
// are decoded as UTF-8 bytes, so %E6%8A%A5%E4%BB%B7 gives 报价, while an unescaped blank is taken as
// it is. The host may be empty or localhost; another host or scheme names no local file and gives
// nullopt.
TEST(DroppedFilesTest, ADesktopLinkNamesItsLocalFile) {
  EXPECT_EQ(DesktopLinkTarget("[Desktop Entry]\nType=Link\nName=报价\nURL=file:///home/a/%E6%8A%A5%E4%BB%B7 1.xls\n"),
            std::optional<std::string>("/home/a/报价 1.xls"));
  EXPECT_EQ(DesktopLinkTarget("[Desktop Entry]\nType=Link\nURL=file://localhost/tmp/a.png\n"),
            std::optional<std::string>("/tmp/a.png"));
  EXPECT_EQ(DesktopLinkTarget("[Desktop Entry]\nType=Link\nURL=https://example.com/a.png\n"), std::nullopt);
  EXPECT_EQ(DesktopLinkTarget("[Desktop Entry]\nType=Application\nExec=/usr/bin/a\n"), std::nullopt);
  EXPECT_EQ(DesktopLinkTarget("[Other]\nType=Link\nURL=file:///tmp/a\n"), std::nullopt);
  EXPECT_EQ(DesktopLinkTarget("[Desktop Entry]\nType=Link\nURL=file://otherhost/tmp/a\n"), std::nullopt);

  TTempDir Dir;
  const std::string Target = Dir.WriteFile("a.png", "x");
  // Target starts with a slash, which makes the third one after "file:"; without it the first
  // folder would be read as a host name.
  const std::string Desktop = Dir.WriteFile("a.desktop", "[Desktop Entry]\nType=Link\nURL=file://" + Target + "\n");
  EXPECT_EQ(ResolveShortcut(Desktop), std::optional<std::string>(Target));
}

// The quick-phrase bar.
struct TCaptionCase {
  std::string Full;
  std::string Caption;
};

class QuickCaptionTest : public ::testing::TestWithParam<TCaptionCase> {};

TEST_P(QuickCaptionTest, CutToTenColumnsWithTwoDots) {
  EXPECT_EQ(TQuickPhraseBar::Caption(GetParam().Full), GetParam().Caption);
}

// A Chinese character takes two columns, so 你好你好你 fills exactly ten and stays whole. One column
// more and the text is cut to six columns plus the two dots. In a你好你好你 the sixth column falls in
// the middle of a character, and a blank takes the place of that half. Line breaks are dropped
// before counting.
INSTANTIATE_TEST_SUITE_P(Cases, QuickCaptionTest,
                         ::testing::Values(TCaptionCase{"你好你好你", "你好你好你"},
                                           TCaptionCase{"你好你好你a", "你好你.."},
                                           TCaptionCase{"你好，有需要帮忙的吗？", "你好，.."},
                                           TCaptionCase{"a你好你好你", "a你好 .."}, TCaptionCase{"ok\r\nyes", "okyes"},
                                           TCaptionCase{"1234567890", "1234567890"}));

struct TLayoutCase {
  const char* Name;
  std::string Text;
  int FrameWidth;
  // Caption, left, top of each label.
  std::vector<std::tuple<std::string, int, int>> Labels;
  int MoreLeft;
  int MoreTop;
};

class QuickLayoutTest : public ::testing::TestWithParam<TLayoutCase> {};

TEST_P(QuickLayoutTest, LabelsFillTwoRowsAndMoreFollowsTheLast) {
  const TLayoutCase& C = GetParam();
  // 6 pixels a column, "[更多]" 40 wide.
  const TQuickPhraseBar::TLayout L = TQuickPhraseBar::Layout(C.Text, C.FrameWidth, 6, 40);
  std::vector<std::tuple<std::string, int, int>> Got;
  for (const auto& Label : L.Labels) {
    Got.emplace_back(Label.Caption, Label.Left, Label.Top);
    // Ties the width to the caption as shown, after cutting, not to the full phrase: 你好 is 4
    // columns, so 6 * 4 + 4 = 28 pixels.
    EXPECT_EQ(Label.Width, 6 * TxStr::AnsiLength(Label.Caption) + 4);
  }
  EXPECT_EQ(Got, C.Labels);
  EXPECT_EQ(L.MoreLeft, C.MoreLeft);
  EXPECT_EQ(L.MoreTop, C.MoreTop);
}

// Labels begin at 4 and stand 2 pixels apart. In the first case 你好 runs from 4 to 32, 在 from 34 to
// 50 and 在的 from 52 to 80, which puts "[更多]" at 82; the separator takes no room. At a frame width
// of 60 在的 would end at 80, so it moves to the second row, 20 pixels lower. In the last case "Hi "
// is no duplicate of "Hi", but its caption loses the blank and is 16 wide, like the first.
INSTANTIATE_TEST_SUITE_P(
    Cases, QuickLayoutTest,
    ::testing::Values(
        TLayoutCase{"OneRow", "你好\r\n\r\n在\r\n在的", 307, {{"你好", 4, 1}, {"在", 34, 1}, {"在的", 52, 1}}, 82, 1},
        // "在的" does not fit on row 1 and opens row 2; "是" would leave no
        // room for "[更多]" and is left off with everything after it.
        TLayoutCase{"SecondRowAndLeftOff",
                    "你好\r\n在\r\n在的\r\n是\r\n好",
                    60,
                    {{"你好", 4, 1}, {"在", 34, 1}, {"在的", 4, 21}},
                    34,
                    21},
        TLayoutCase{"Empty", "\r\n\r\n", 307, {}, TQuickPhraseBar::MoreDesignLeft, TQuickPhraseBar::MoreDesignTop},
        // Duplicates (letter case aside) and blank phrases make no label.
        TLayoutCase{"CleanedFirst", "Hi\r\nhi\r\nHi \r\n#13#10", 307, {{"Hi", 4, 1}, {"Hi", 22, 1}}, 40, 1}),
    [](const auto& AInfo) { return std::string(AInfo.param.Name); });

TEST(QuickMenuTest, EntriesCarryTheStoredLineAndCutCaptions) {
  const std::string Long(45, 'x');
  // The leading blank line gives no separator, the run of three gives one, and a#13#10b is dropped
  // as a duplicate of A#13#10B in another letter case. Four entries remain.
  const auto Entries = TQuickPhraseBar::MenuEntries("\r\n你好\r\n\r\n\r\n\r\nA#13#10B\r\na#13#10b\r\n" + Long + "\r\n");
  ASSERT_EQ(Entries.size(), 4u);
  EXPECT_EQ(Entries[0], (TQuickPhraseBar::TMenuEntry{false, "你好", "你好"}));
  EXPECT_TRUE(Entries[1].IsSeparator);
  EXPECT_EQ(Entries[2], (TQuickPhraseBar::TMenuEntry{false, "A B", "A#13#10B"}));
  // 37 characters and three dots make 40, from a phrase of 45.
  EXPECT_EQ(Entries[3].Caption, std::string(37, 'x') + "...");
  // The caption has lost its line break for good, so what is sent must come from RawLine, whose
  // marks turn back into breaks.
  EXPECT_EQ(TQuickPhraseBar::MenuSendText(Entries[2].RawLine), "A\r\nB");
  EXPECT_EQ(TQuickPhraseBar::PopupX(1000, 100, 40), 100);
  // Near the right edge the result is 950 + 40 = 990, where further left the second argument comes
  // back unchanged.
  EXPECT_EQ(TQuickPhraseBar::PopupX(1000, 950, 40), 990);
}

// The settings window's rules.
TEST(GeneralSettingsTest, SendKeysOutsideTheListShowNothingAndAreStoredAsDefault) {
  const auto Items = TGeneralSettings::SendKeyItems();
  ASSERT_EQ(Items.size(), 3u);
  EXPECT_EQ(Items[2].Text, "发送消息按键：Ctrl + Enter");
  TSettingField S;
  // With three items the valid indexes are 0 to 2, so 3 and 4 lie outside the list and are
  // displayed as -1, no item chosen.
  S.QQ->MessageKey = 3;
  S.QQCRM->MessageKey = 4;
  S.AliIM->MessageKey = 2;
  S.WeChat->IsUsed = false;
  const TGeneralSettings::TValues V = TGeneralSettings::Display(S, true);
  EXPECT_TRUE(V.IsAutoStartup);
  EXPECT_EQ(V.SendKeyIndex, (std::array<int, 5>{-1, -1, 2, 0, 0}));
  EXPECT_EQ(V.IsUsed, (std::array<bool, 5>{true, true, true, true, false}));
  // Saving must not write the -1 back: it becomes 0, while the valid 2 goes through unchanged.
  TGeneralSettings::SaveToMemory(V, S);
  EXPECT_EQ(S.QQ->MessageKey, 0);
  EXPECT_EQ(S.QQCRM->MessageKey, 0);
  EXPECT_EQ(S.AliIM->MessageKey, 2);
  EXPECT_FALSE(S.WeChat->IsUsed);
}

TEST(GeneralSettingsTest, AFailedStoreLeavesSettingsAndAutostartAlone) {
  TSettingField S;
  bool Stored = false;
  // The callback reads Stored by reference, so the test switches from a failing to a working store
  // by setting the variable.
  S.SetStore([&](const std::string&) { return Stored; });
  std::vector<bool> AutoRunCalls;
  TGeneralSettings::TValues V = TGeneralSettings::Display(S, false);
  V.IsAutoStartup = true;
  V.IsUsed[1] = false;
  V.SendKeyIndex[4] = 1;
  const std::string Before = S.BlobText();
  EXPECT_FALSE(TGeneralSettings::Store(V, S, [&](bool A) { AutoRunCalls.push_back(A); }));
  // Store has to change the settings to have something to write, so after a failure the whole text
  // is compared, which also covers fields the test never touched.
  EXPECT_EQ(S.BlobText(), Before);
  EXPECT_FALSE(S.General->IsAutoStartup);
  EXPECT_TRUE(AutoRunCalls.empty());
  Stored = true;
  EXPECT_TRUE(TGeneralSettings::Store(V, S, [&](bool A) { AutoRunCalls.push_back(A); }));
  EXPECT_FALSE(S.QQCRM->IsUsed);
  EXPECT_EQ(S.WeChat->MessageKey, 1);
  // One call in all: the failed attempt added none, since autostart is changed only once the
  // settings are stored.
  EXPECT_EQ(AutoRunCalls, std::vector<bool>{true});
}

TEST(SettingsPagesTest, TabsAndTheNavigationTreeFollowCaptionsAndHints) {
  const std::vector<std::string> Captions{"常规", "腾迅QQ", "营销QQ", "微信电脑版"};
  EXPECT_EQ(TabsToShow(Captions, ""), (std::vector<bool>{true, true, true, true}));
  // The filter is a comma-separated list, and a tab is shown if its caption contains one of the
  // parts, ASCII letter case aside: "qq" finds both captions ending in QQ. An empty filter shows
  // all tabs.
  EXPECT_EQ(TabsToShow(Captions, "qq,常规"), (std::vector<bool>{true, true, true, false}));

  // Each page gives its caption, its hint and whether it is shown. The hint is the folder path in
  // the tree, with a backslash between levels. The hidden page adds no node, so 软件 has two
  // children, not three.
  const auto Tree = BuildPageTree({{"常规", "选项", true},
                                   {"腾迅QQ", "软件", true},
                                   {"营销QQ", "软件", true},
                                   {"隐藏", "软件", false},
                                   {"顶层", "", true},
                                   {"子页", "Soft\\子", true},
                                   {"又一页", "SOFT\\子", true}});
  ASSERT_EQ(Tree.size(), 4u);
  EXPECT_EQ(Tree[0].Text, "选项");
  ASSERT_EQ(Tree[0].Children.size(), 1u);
  EXPECT_EQ(Tree[0].Children[0].Text, "常规");
  EXPECT_EQ(Tree[0].Children[0].PageIndex, 0);
  EXPECT_EQ(Tree[1].Text, "软件");
  EXPECT_EQ(Tree[1].Children.size(), 2u);
  // A folder node opens its first page: 腾迅QQ is number 1 in the list of pages passed in.
  EXPECT_EQ(Tree[1].PageIndex, 1);
  // A page with an empty hint is a top-level node of its caption.
  EXPECT_EQ(Tree[2].Text, "顶层");
  EXPECT_TRUE(Tree[2].Children.empty());
  // Folder names match without regard to ASCII case; sub-folders exactly.
  EXPECT_EQ(Tree[3].Text, "Soft");
  ASSERT_EQ(Tree[3].Children.size(), 1u);
  EXPECT_EQ(Tree[3].Children[0].Text, "子");
  ASSERT_EQ(Tree[3].Children[0].Children.size(), 2u);
  EXPECT_EQ(Tree[3].Children[0].Children[1].Text, "又一页");
}

}  // namespace
