/*
 * Checks how a window's restored rectangle is turned into screen coordinates. In workspace
 * coordinates it is moved by the offset of the monitor's work area from the monitor itself, in a
 * parent's client area by that area's screen origin, and in screen coordinates not at all. The
 * size never changes.
 */
#include <gtest/gtest.h>

#include "platform/win32/zPlacementRect.h"

namespace {

using win32::TPlacementFrame;

struct TPlacementCase {
  // Holds blanks and punctuation, which a test name may not, so the tests are named by index and
  // this text is printed on failure.
  const char* Name;
  win32::TPlacementFacts Facts;
  TRect Expected;
};

class PlacementRectTest : public ::testing::TestWithParam<TPlacementCase> {};

TEST_P(PlacementRectTest, MapsTheRestoredRectangleToTheScreen) {
  EXPECT_EQ(win32::RestoredScreenRect(GetParam().Facts), GetParam().Expected) << GetParam().Name;
}

constexpr TRect Primary{0, 0, 1920, 1080};
constexpr TRect Restored{100, 50, 800, 650};

// On the second monitor the offset is 1970 - 1920 = 50, so left 2000 becomes 2050; using 1970
// alone would be wrong by the monitor's own position. The tool window has a shifted work area too,
// which must be ignored. The child window adds 208 and 131: 10 becomes 218 and 20 becomes 151.
INSTANTIATE_TEST_SUITE_P(
    Cases, PlacementRectTest,
    ::testing::Values(
        TPlacementCase{
            "taskbar at the bottom", {TPlacementFrame::Workspace, Restored, Primary, {0, 0, 1920, 1040}, {}}, Restored},
        TPlacementCase{"taskbar at the left",
                       {TPlacementFrame::Workspace, Restored, Primary, {60, 0, 1920, 1080}, {}},
                       {160, 50, 860, 650}},
        TPlacementCase{"taskbar at the top",
                       {TPlacementFrame::Workspace, Restored, Primary, {0, 40, 1920, 1080}, {}},
                       {100, 90, 800, 690}},
        TPlacementCase{
            "second monitor, its own taskbar at the left",
            {TPlacementFrame::Workspace, {2000, 100, 2600, 700}, {1920, 0, 3840, 1080}, {1970, 0, 3840, 1080}, {}},
            {2050, 100, 2650, 700}},
        TPlacementCase{
            "monitor left of the primary, taskbar at the top",
            {TPlacementFrame::Workspace, {-1200, 10, -600, 610}, {-1280, 0, 0, 1024}, {-1280, 30, 0, 1024}, {}},
            {-1200, 40, -600, 640}},
        TPlacementCase{"tool window: screen coordinates already",
                       {TPlacementFrame::Screen, Restored, Primary, {60, 40, 1920, 1080}, {}},
                       Restored},
        TPlacementCase{"child window: the parent's client area",
                       {TPlacementFrame::ParentClient, {10, 20, 110, 70}, {}, {}, {208, 131}},
                       {218, 151, 318, 201}}),
    [](const auto& AInfo) { return "Case" + std::to_string(AInfo.index); });

}  // namespace
