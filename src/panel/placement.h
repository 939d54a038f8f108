// Where the window goes on the screens there are. Rectangles are in screen
// pixels, right and bottom exclusive.
#pragma once

#include <vector>

namespace selvix {

struct ScreenRect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;

  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  bool operator==(const ScreenRect& other) const {
    return left == other.left && top == other.top && right == other.right &&
           bottom == other.bottom;
  }
};

// The window's rectangle at start-up. One that overlaps some monitor's work
// area stays as it is; one wholly outside every work area (a screen since
// unplugged, a smaller resolution) is moved, at its size, into the work area
// nearest to it, as far as it fits, so the user can reach it. Without any
// work area it stays too.
ScreenRect PlacedOnAScreen(const ScreenRect& window, const std::vector<ScreenRect>& workAreas);

// A minimised window's normal position is kept in the coordinates of its
// monitor's work area, which start at the work area's corner rather than the
// monitor's when a taskbar lies on the left or at the top. The same rectangle
// in screen pixels.
ScreenRect WorkAreaToScreen(const ScreenRect& normal, const ScreenRect& monitor,
                            const ScreenRect& workArea);

}  // namespace selvix
