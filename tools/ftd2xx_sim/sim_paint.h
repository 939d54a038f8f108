// Drawing of the simulator's window: where everything goes, at the screen's
// dots per inch, and the GDI drawing of a WindowView (switch_view.h).
#pragma once

#include <windows.h>

#include "switch_view.h"

namespace sim {

// The window's buttons, left to right.
enum class Button { kPull, kPlug, kFailNext };
constexpr int kButtonCount = 3;

SIZE ClientSize(int dpi);
RECT ButtonRect(Button button, int dpi);

// Draws everything but the buttons into `dc` over `client`.
void PaintView(HDC dc, const RECT& client, const WindowView& view, int dpi);

}  // namespace sim
