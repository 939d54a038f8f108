#include "panel/layout.h"

#include <gtest/gtest.h>

namespace selvix::testing {
namespace {

// The window is designed at 120 dpi: below it nothing shrinks, above it
// every length grows, to the nearest pixel, the button pictures with their
// places.
TEST(Layout, LengthsGrowAboveTheDesignResolutionOnly) {
  struct Case {
    int dpi;
    int picture;  // kPictureSize, 57 at 120 dpi
    int client;   // kClientWidth, 400 at 120 dpi
    int one;      // the focus rectangle's inset
    int button;   // kButtonSize, 50 at 120 dpi
  };
  const Case cases[] = {
      {96, 57, 400, 1, 50},   {120, 57, 400, 1, 50},  {144, 68, 480, 1, 60},
      {192, 91, 640, 2, 80}, {288, 137, 960, 2, 120},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(layout::Scaled(layout::kPictureSize, c.dpi), c.picture) << c.dpi;
    EXPECT_EQ(layout::Scaled(layout::kClientWidth, c.dpi), c.client) << c.dpi;
    EXPECT_EQ(layout::Scaled(1, c.dpi), c.one) << c.dpi;
    EXPECT_EQ(layout::Scaled(layout::kButtonSize, c.dpi), c.button) << c.dpi;
  }
}

}  // namespace
}  // namespace selvix::testing
