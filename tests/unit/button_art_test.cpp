#include "panel/button_art.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <utility>

#include "panel/layout.h"

namespace selvix::testing {
namespace {

using Pixels = std::vector<std::uint32_t>;
using Points = std::set<std::pair<int, int>>;

Points Where(const Pixels& pixels, int size, std::uint32_t colour) {
  Points found;
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      if (pixels[static_cast<std::size_t>(y * size + x)] == colour) found.insert({x, y});
    }
  }
  return found;
}

bool Grey(std::uint32_t pixel) {
  return (pixel >> 16 & 0xFF) == (pixel >> 8 & 0xFF) && (pixel >> 8 & 0xFF) == (pixel & 0xFF);
}

// The sizes the window draws the pictures at, 100 % to 300 % (96 to 288 dpi),
// and one odd size between.
constexpr int kSizes[] = {50, 60, 63, 70, 80, 100, 120};

// The transparent blue only in the rounded-off corners, the same in all four
// (12 pixels at the design size: each corner pixel and its two neighbours
// along the edges), the bottom-left pixel among them; pure red exactly on the
// band of a lit picture, nowhere on an unlit one; lit and unlit alike outside
// the band and its anti-aliased edge.
TEST(ButtonArt, KeepsItsCornersBandAndDigitsAtEverySize) {
  for (const int size : kSizes) {
    SCOPED_TRACE(size);
    const art::InputButtonPictures pictures = art::DrawInputButtons(size);
    Points corners, band, nearBand;
    for (int y = 0; y < size; ++y) {
      for (int x = 0; x < size; ++x) {
        if (art::IsCornerPixel(x, y, size)) corners.insert({x, y});
        if (art::IsBandPixel(x, y, size)) band.insert({x, y});
      }
    }
    for (const auto& [x, y] : band) {
      for (int dx = -1; dx <= 1; ++dx) {
        for (int dy = -1; dy <= 1; ++dy) nearBand.insert({x + dx, y + dy});
      }
    }
    ASSERT_FALSE(band.empty());
    EXPECT_TRUE(corners.count({0, size - 1}));
    for (const auto& [x, y] : corners) {
      EXPECT_TRUE(corners.count({size - 1 - x, y}) && corners.count({x, size - 1 - y}));
    }
    if (size == layout::kButtonSize) {
      EXPECT_EQ(corners.size(), 12u);
    }

    for (std::size_t input = 0; input < 4; ++input) {
      SCOPED_TRACE(input + 1);
      const Pixels& unlit = pictures.unlit[input];
      const Pixels& lit = pictures.lit[input];
      ASSERT_EQ(unlit.size(), static_cast<std::size_t>(size * size));
      ASSERT_EQ(lit.size(), unlit.size());
      EXPECT_EQ(Where(unlit, size, art::kTransparentKey), corners);
      EXPECT_EQ(Where(lit, size, art::kTransparentKey), corners);
      EXPECT_TRUE(Where(unlit, size, art::kLitRed).empty());
      EXPECT_EQ(Where(lit, size, art::kLitRed), band);
      for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
          const auto at = static_cast<std::size_t>(y * size + x);
          if (!nearBand.count({x, y})) {
            EXPECT_EQ(lit[at], unlit[at]) << x << "," << y;
          }
          if (!corners.count({x, y})) {
            EXPECT_TRUE(Grey(unlit[at])) << x << "," << y;
          }
        }
      }
      // The digit in white in the middle (the rim's highlight may be white
      // too), different for each input.
      const auto middleWhite = [size](const Pixels& pixels) {
        Points middle;
        for (const auto& [x, y] : Where(pixels, size, 0xFFFFFF)) {
          if (std::abs(2 * x + 1 - size) < size / 2 && std::abs(2 * y + 1 - size) < size / 2) {
            middle.insert({x, y});
          }
        }
        return middle;
      };
      EXPECT_GT(middleWhite(unlit).size(), static_cast<std::size_t>(size));
      EXPECT_EQ(middleWhite(lit), middleWhite(unlit));
      if (input > 0) {
        EXPECT_NE(middleWhite(unlit), middleWhite(pictures.unlit[input - 1]));
      }
    }
  }
}

// Grown in proportion: the band's share of the picture stays that of the
// design size (within the pixels' rounding).
TEST(ButtonArt, GrowsInProportion) {
  const auto bandShare = [](int size) {
    const art::InputButtonPictures pictures = art::DrawInputButtons(size);
    return static_cast<double>(Where(pictures.lit[0], size, art::kLitRed).size()) /
           (size * size);
  };
  const double design = bandShare(layout::kButtonSize);
  for (const int size : kSizes) EXPECT_NEAR(bandShare(size), design, 0.01) << size;
}

}  // namespace
}  // namespace selvix::testing
