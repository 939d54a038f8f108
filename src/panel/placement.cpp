#include "panel/placement.h"

#include <algorithm>
#include <cstdint>

namespace selvix {

namespace {

bool Overlap(const ScreenRect& a, const ScreenRect& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// The gap between two rectangles along one axis; 0 where they overlap on it.
std::int64_t Gap(int lowA, int highA, int lowB, int highB) {
  if (highA <= lowB) return std::int64_t{lowB} - highA;
  if (highB <= lowA) return std::int64_t{lowA} - highB;
  return 0;
}

std::int64_t SquaredDistance(const ScreenRect& a, const ScreenRect& b) {
  const std::int64_t x = Gap(a.left, a.right, b.left, b.right);
  const std::int64_t y = Gap(a.top, a.bottom, b.top, b.bottom);
  return x * x + y * y;
}

// The nearest place of `low` for a span `size` within [areaLow, areaHigh);
// the area's start when the span is longer than the area.
int Fitted(int low, int size, int areaLow, int areaHigh) {
  return std::max(areaLow, std::min(low, areaHigh - size));
}

}  // namespace

ScreenRect PlacedOnAScreen(const ScreenRect& window, const std::vector<ScreenRect>& workAreas) {
  if (workAreas.empty()) return window;
  for (const ScreenRect& area : workAreas) {
    if (Overlap(window, area)) return window;
  }
  const ScreenRect& nearest = *std::min_element(
      workAreas.begin(), workAreas.end(), [&window](const ScreenRect& a, const ScreenRect& b) {
        return SquaredDistance(window, a) < SquaredDistance(window, b);
      });
  const int left = Fitted(window.left, window.Width(), nearest.left, nearest.right);
  const int top = Fitted(window.top, window.Height(), nearest.top, nearest.bottom);
  return {left, top, left + window.Width(), top + window.Height()};
}

ScreenRect WorkAreaToScreen(const ScreenRect& normal, const ScreenRect& monitor,
                            const ScreenRect& workArea) {
  const int dx = workArea.left - monitor.left;
  const int dy = workArea.top - monitor.top;
  return {normal.left + dx, normal.top + dy, normal.right + dx, normal.bottom + dy};
}

}  // namespace selvix
