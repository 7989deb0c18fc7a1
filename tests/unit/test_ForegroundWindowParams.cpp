/*
 * Checks how a window snapshot is filled from a handle, and how the information rows built for a
 * window look. The tests set up windows on a scripted desktop, call Init_By and compare the fields
 * for the window itself, its parent and the root reached by following parent links. They also pin
 * down the awkward inputs: handles that are no window, a hung window, a loop of parents and a
 * minimised window. The last tests cover the rows as text and the merging of new rows into an
 * existing list.
 */
#include <gtest/gtest.h>

#include "core/detection/Unit_ForegroundWindowParams.h"
#include "core/detection/Unit_WindowInfo.h"
#include "core/platform/zWindowSystem.h"
#include "support/DesktopFixture.h"
#include "core/util/xWnd.h"

namespace {

using SnapshotTest = TDesktopFixture;

TEST_F(SnapshotTest, FillsCurrentParentAndRoot) {
  // The blanks and the tab around the names are deliberate: the checks below expect them trimmed
  // from both class name and caption.
  const TWnd Root = Desktop.AddWindow({.ClassName = " MainClass ",
                                       .Text = "\t主窗口 ",
                                       .Style = 0x16CF0000u,
                                       .StyleEx = 0x100u,
                                       .NormalRect = {0, 0, 800, 600}});
  const TWnd Owned = Desktop.AddWindow({.ClassName = "OwnedClass",
                                        .Text = "对话",
                                        .Style = 0x96000000u,
                                        .StyleEx = 0x8u,
                                        .Parent = Root,
                                        .NormalRect = {10, 20, 410, 420}});
  const TWnd Child = Desktop.AddWindow({.ClassName = "Edit",
                                        .Text = " 输入 ",
                                        .Style = WindowStyle::Child | 0x10000000u,
                                        .Parent = Owned,
                                        .NormalRect = {5, 6, 105, 56},
                                        .ClientOrigin = {0, 0}});
  // Gives the child's parent a client area away from the desktop origin. The child at 5,6,105,56
  // must therefore be reported at 13 + 5, 45 + 6, 13 + 105, 45 + 56, that is 18,51,118,101.
  Desktop.Window(Owned).ClientOrigin = {13, 45};
  Desktop.Window(Child).Minimised = true;

  TForegroundWindowParams S;
  EXPECT_TRUE(S.Init_By(Child));
  EXPECT_EQ(S.CurrentWnd, Child);
  EXPECT_EQ(S.CurrentClassName, "Edit");
  EXPECT_EQ(S.CurrentCaption, "输入");
  EXPECT_TRUE(S.IsIcon);
  EXPECT_EQ(S.CurrentStyle, WindowStyle::Child | 0x10000000u);
  // A child's placement is relative to its parent's client area.
  EXPECT_EQ(S.CurrentRect, (TRect{18, 51, 118, 101}));
  EXPECT_EQ(S.Width(), 100);
  EXPECT_EQ(S.Height(), 50);

  EXPECT_EQ(S.ParentWnd, Owned);
  EXPECT_EQ(S.ParentClassName, "OwnedClass");
  EXPECT_EQ(S.ParentCaption, "对话");
  EXPECT_EQ(S.ParentStyle, 0x96000000u);
  EXPECT_EQ(S.ParentStyleEx, 0x8u);

  // The root is two steps up: from the child to its parent, then on through the owned window to
  // its owner.
  EXPECT_EQ(S.RootWnd, Root);
  EXPECT_EQ(S.RootClassName, "MainClass");
  EXPECT_EQ(S.RootCaption, "主窗口");
  EXPECT_EQ(S.RootStyle, 0x16CF0000u);
  EXPECT_EQ(S.RootStyleEx, 0x100u);
  EXPECT_EQ(S.CurrentWndProc, 0u);
  EXPECT_EQ(S.Owner, 0u);
}

TEST_F(SnapshotTest, OwnedTopLevelWindowKeepsItsScreenRectangle) {
  const TWnd Owner = Desktop.AddWindow({.ClassName = "Owner", .NormalRect = {0, 0, 800, 600}, .ClientOrigin = {8, 31}});
  // The style has no child bit, so Parent acts as an owner here. The owner's client origin must
  // not be added, which would give 308,231 instead of 300,200; the walk to the root still follows
  // the link.
  const TWnd Chat = Desktop.AddWindow(
      {.ClassName = "TXGuiFoundation", .Style = 0x960F0000u, .Parent = Owner, .NormalRect = {300, 200, 900, 800}});
  TForegroundWindowParams S;
  S.Init_By(Chat);
  EXPECT_EQ(S.CurrentRect, (TRect{300, 200, 900, 800}));
  EXPECT_EQ(S.RootWnd, Owner);
}

TEST_F(SnapshotTest, NoWindowGivesAnEmptySnapshot) {
  // The null handle and a handle that belongs to no window are treated alike: the handle is kept
  // and the other fields checked here are empty, apart from the root.
  for (TWnd Handle : {TWnd{0}, TWnd{0xDEAD}}) {
    TForegroundWindowParams S;
    S.Init_By(Handle);
    EXPECT_EQ(S.CurrentWnd, Handle);
    EXPECT_EQ(S.RootWnd, Handle);  // the handle itself when it is no window
    EXPECT_EQ(S.ParentWnd, 0u);
    EXPECT_EQ(S.CurrentClassName, "");
    EXPECT_EQ(S.CurrentCaption, "");
    EXPECT_EQ(S.CurrentStyle, 0u);
    EXPECT_EQ(S.CurrentRect, TRect{});
    EXPECT_FALSE(S.IsIcon);
  }
}

TEST_F(SnapshotTest, HungWindowGivesAnEmptyCaptionAndTheRest) {
  const TWnd Wnd = Desktop.AddWindow(
      {.ClassName = "WeChatMainWndForPC", .Text = "微信", .NormalRect = {0, 0, 500, 500}, .Hung = true});
  TForegroundWindowParams S;
  S.Init_By(Wnd);
  // Only the caption is lost when a window does not respond; class name and rectangle are still
  // filled in.
  EXPECT_EQ(S.CurrentCaption, "");
  EXPECT_EQ(S.CurrentClassName, "WeChatMainWndForPC");
  EXPECT_EQ(S.CurrentRect, (TRect{0, 0, 500, 500}));
}

TEST_F(SnapshotTest, LongClassNameIsCutTo127Characters) {
  const TWnd Wnd = Desktop.AddWindow({.ClassName = std::string(200, 'C')});
  EXPECT_EQ(TxWnd::GetWindowClassName(Wnd), std::string(127, 'C'));
}

TEST_F(SnapshotTest, ClearForgetsOnlyTheWindowAndItsRectangle) {
  const TWnd Wnd = Desktop.AddWindow(
      {.ClassName = "WeChatMainWndForPC", .Text = "微信", .Style = 0x14CF0000u, .NormalRect = {1, 2, 3, 4}});
  TForegroundWindowParams S;
  S.Init_By(Wnd);
  // Copied before Clear and then reset by hand in two fields, so the comparison also catches a
  // Clear that wipes anything more. The detector relies on the texts surviving an undock.
  TForegroundWindowParams Expected = S;
  S.Clear();
  Expected.CurrentWnd = 0;
  Expected.CurrentRect = {};
  EXPECT_EQ(S, Expected);
  EXPECT_EQ(S.CurrentCaption, "微信");
}

TEST_F(SnapshotTest, RootWalkSurvivesAParentLoop) {
  const TWnd A = Desktop.AddWindow({.ClassName = "A"});
  const TWnd B = Desktop.AddWindow({.ClassName = "B", .Parent = A});
  // The loop can only be closed afterwards, because B needs A's handle when it is created.
  Desktop.Window(A).Parent = B;
  TForegroundWindowParams S;
  S.Init_By(A);  // must return
  // Where the walk stops inside the loop is left open; what counts is that it ends.
  EXPECT_TRUE(S.RootWnd == A || S.RootWnd == B);
  // The handle sought is not in the loop, so this search cannot end by finding it and has to stop
  // by itself.
  EXPECT_FALSE(TxWnd::IsParentWindow(A, 0x999));
}

TEST_F(SnapshotTest, RectangleIsWhereTheWindowStandsAndTheRestoredOneOnlyWhileMinimised) {
  // Taskbar at the left: the work area starts at 60,0. Snapped to the left
  // half, the window stands away from the rectangle it restores to.
  Desktop.WorkAreaRect = {60, 0, 1920, 1080};
  const TWnd Wnd = Desktop.AddWindow(
      {.ClassName = "WeChatMainWndForPC", .NormalRect = {300, 200, 1000, 800}, .ScreenRect = TRect{60, 0, 990, 1080}});
  struct TCase {
    bool Minimised;
    TRect Expected;
  };
  // ScreenRect stays set in both cases, so the second shows that a minimised window ignores it.
  // The restored rectangle comes back as 300,200, without the work area's offset of 60.
  for (const TCase& C : {TCase{false, {60, 0, 990, 1080}}, TCase{true, {300, 200, 1000, 800}}}) {
    Desktop.Window(Wnd).Minimised = C.Minimised;
    TForegroundWindowParams S;
    S.Init_By(Wnd);
    EXPECT_EQ(S.CurrentRect, C.Expected) << "minimised " << C.Minimised;
    EXPECT_EQ(S.IsIcon, C.Minimised);
  }
}

using WindowInfoTest = TDesktopFixture;

TEST_F(WindowInfoTest, EightRowsDescribeTheWindow) {
  const TWnd Owner = Desktop.AddWindow({.ClassName = "Owner"});
  const TWnd Wnd = Desktop.AddWindow({.ClassName = "TXGuiFoundation",
                                      .Text = "客户甲",
                                      .Style = 0x960F0000u,
                                      .StyleEx = 0x80300u,
                                      .Parent = Owner,
                                      .NormalRect = {-8, 10, 592, 610}});
  const auto Hex = [](TWnd H) {
    char B[64];
    // Eight digits is a minimum, so larger handles print longer. The casts make the arguments fit
    // %llX and %llu whatever integer type TWnd is.
    std::snprintf(B, sizeof B, "$%08llX, %llu", static_cast<unsigned long long>(H), static_cast<unsigned long long>(H));
    return std::string(B);
  };
  const std::vector<TWindowInfoRow> Expected = {
      {"Foreground.Caption", "客户甲"},    {"Foreground.ClassName", "TXGuiFoundation"},
      {"Foreground.Handle", Hex(Wnd)},     {"Foreground.Rect", "(-8,10) - (592,610)"},
      {"Foreground.W,H", "600,600"},       {"Foreground.Style", "$960F0000"},
      {"Foreground.StyleEx", "$00080300"}, {"Foreground.Parent", Hex(Owner)},
  };
  // The width is the right edge minus the left, 592 - (-8) = 600, so a window partly off the
  // screen still gets its full size.
  EXPECT_EQ(MakeWindowInfoRows("Foreground", Wnd), Expected);
  // No window means no rows at all, neither for 0 nor for an unknown handle, whereas a snapshot
  // would still carry the handle.
  EXPECT_TRUE(MakeWindowInfoRows("Foreground", 0).empty());
  EXPECT_TRUE(MakeWindowInfoRows("Foreground", 0xBAD).empty());
}

// Names are compared without regard to case or surrounding blanks. A match replaces only the
// value: the row keeps its place and its own spelling, while an unknown name goes to the end.
TEST(WindowInfoRows, MergeUpdatesRowsOfTheSameNameAndAppendsNewOnes) {
  std::vector<TWindowInfoRow> Rows = {{" foreground.caption ", "旧"}, {"Other.X", "1"}};
  MergeWindowInfoRows(Rows, {{"Foreground.Caption", "新"}, {"Foreground.Handle", "$0001"}});
  const std::vector<TWindowInfoRow> Expected = {
      {" foreground.caption ", "新"}, {"Other.X", "1"}, {"Foreground.Handle", "$0001"}};
  EXPECT_EQ(Rows, Expected);
}

}  // namespace
