/*
 * Runs tables of rectangles through two calculations that need no real screen. PlacedOnAScreen
 * moves a window that shares no pixel with any work area into the nearest one, and
 * WorkAreaToScreen shifts a position by the offset of a work area within its monitor. Rectangles
 * are left, top, right, bottom, and the right and bottom edges lie outside them.
 */
#include "panel/placement.h"

#include <gtest/gtest.h>

#include <ostream>

namespace selvix {

// gtest finds this by argument-dependent lookup, so it has to stay in the namespace that declares
// ScreenRect.
void PrintTo(const ScreenRect& r, std::ostream* out) {
  *out << "(" << r.left << "," << r.top << ")-(" << r.right << "," << r.bottom << ")";
}

namespace testing {
namespace {

// A 1920x1080 primary screen with a taskbar at the bottom, and a second
// 1280x1024 screen on its left whose work area loses 40 pixels at the top.
const ScreenRect kPrimaryWork{0, 0, 1920, 1040};
const ScreenRect kLeftWork{-1280, 40, 0, 1024};

TEST(PlacedOnAScreen, OnlyAWindowOffEveryWorkAreaIsMovedIntoTheNearest) {
  struct Case {
    const char* name;
    ScreenRect window;
    ScreenRect placed;
  };
  // A moved window keeps its size: "far right" is 410 wide, so its left edge becomes 1920 - 410 =
  // 1510. "Below the left screen" lies 76 pixels under that work area but 290 to the left of the
  // primary.
  const Case cases[] = {
      {"wholly on the primary", {328, 193, 738, 470}, {328, 193, 738, 470}},
      {"partly off the right edge", {1800, 100, 2210, 377}, {1800, 100, 2210, 377}},
      {"one pixel on the primary", {-409, 500, 1, 777}, {-409, 500, 1, 777}},
      {"on the left screen", {-1000, 300, -590, 577}, {-1000, 300, -590, 577}},
      {"over the left screen's taskbar only", {-1000, 0, -590, 40}, {-1000, 40, -590, 80}},
      {"far right", {5000, 100, 5410, 377}, {1510, 100, 1920, 377}},
      {"far left, above the left screen's top", {-3000, -900, -2590, -623},
       {-1280, 40, -870, 317}},
      {"far below the primary", {600, 40000, 1010, 40277}, {600, 763, 1010, 1040}},
      {"below the left screen, nearer it", {-700, 1100, -290, 1377}, {-700, 747, -290, 1024}},
      {"touching the right edge", {1920, 100, 2330, 377}, {1510, 100, 1920, 377}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PlacedOnAScreen(c.window, {kPrimaryWork, kLeftWork}), c.placed) << c.name;
  }
}

TEST(PlacedOnAScreen, AWindowLargerThanTheWorkAreaStartsAtItsCorner) {
  // The size stays 2000x1200 although the work area is 1920x1040; the top left corner takes
  // precedence over the far edges.
  EXPECT_EQ(PlacedOnAScreen({3000, 3000, 5000, 4200}, {kPrimaryWork}),
            (ScreenRect{0, 0, 2000, 1200}));
}

TEST(PlacedOnAScreen, WithoutAnyWorkAreaTheWindowStays) {
  EXPECT_EQ(PlacedOnAScreen({5000, 100, 5410, 377}, {}), (ScreenRect{5000, 100, 5410, 377}));
}

TEST(WorkAreaToScreen, ShiftsByWhereTheWorkAreaStartsOnItsMonitor) {
  struct Case {
    const char* name;
    ScreenRect monitor;
    ScreenRect work;
    ScreenRect screen;
  };
  // The window's normal position as a minimised window keeps it.
  const ScreenRect normal{100, 50, 510, 327};
  // The shift is the work area's corner minus the monitor's: in the last case -1218 - (-1280) = 62
  // and 30 - 0 = 30, so 100,50 becomes 162,80.
  const Case cases[] = {
      {"taskbar at the bottom", {0, 0, 1920, 1080}, {0, 0, 1920, 1040}, {100, 50, 510, 327}},
      {"taskbar on the left", {0, 0, 1920, 1080}, {62, 0, 1920, 1080}, {162, 50, 572, 327}},
      {"taskbar at the top", {0, 0, 1920, 1080}, {0, 40, 1920, 1080}, {100, 90, 510, 367}},
      {"left screen, work area cut on its left and top",
       {-1280, 0, 0, 1024},
       {-1218, 30, 0, 1024},
       {162, 80, 572, 357}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WorkAreaToScreen(normal, c.monitor, c.work), c.screen) << c.name;
  }
}

}  // namespace
}  // namespace testing
}  // namespace selvix
