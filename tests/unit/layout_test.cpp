#include "panel/layout.h"

#include <gtest/gtest.h>

namespace selvix::testing {
namespace {

// The window is designed at 120 dpi: below it nothing shrinks (the bitmaps
// keep their natural size), above it every length grows, to the nearest
// pixel.
TEST(Layout, LengthsGrowAboveTheDesignResolutionOnly) {
  struct Case {
    int dpi;
    int picture;  // kPictureSize, 57 at 120 dpi
    int client;   // kClientWidth, 400 at 120 dpi
    int one;      // the focus rectangle's inset
  };
  const Case cases[] = {
      {96, 57, 400, 1}, {120, 57, 400, 1}, {144, 68, 480, 1}, {192, 91, 640, 2},
      {288, 137, 960, 2},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(layout::Scaled(layout::kPictureSize, c.dpi), c.picture) << c.dpi;
    EXPECT_EQ(layout::Scaled(layout::kClientWidth, c.dpi), c.client) << c.dpi;
    EXPECT_EQ(layout::Scaled(1, c.dpi), c.one) << c.dpi;
  }
}

}  // namespace
}  // namespace selvix::testing
