// A channel's group box: a system BUTTON of style BS_GROUPBOX, subclassed to
// draw its frame and its caption itself. With visual styles a group box
// draws its caption in the theme's colour, and a disconnected channel's
// caption must be red: the frame comes from the theme where one is active
// (or a plain line under a high-contrast theme), the caption in the colour
// the panel's state gives it.
#pragma once

#include <windows.h>

#include "domain/vocabulary.h"
#include "panel/layout.h"

namespace selvix {
struct PanelState;
}

namespace selvix::win32 {

class ChannelBox {
 public:
  ChannelBox(const PanelState& state, Channel channel) : state_(state), channel_(channel) {}
  ChannelBox(const ChannelBox&) = delete;
  ChannelBox& operator=(const ChannelBox&) = delete;

  // The box at `place` (client pixels) in `parent`, with its caption from the
  // state and `font` (which outlives the box).
  void Create(HWND parent, HINSTANCE instance, RECT place, HFONT font, int dpi);
  // Moved to `place` with `font` at `dpi` (the window's resolution changed).
  void Place(RECT place, HFONT font, int dpi);
  // The state's caption (text and colour) changed.
  void CaptionChanged();

 private:
  static LRESULT CALLBACK Proc(HWND box, UINT message, WPARAM wParam, LPARAM lParam,
                               UINT_PTR id, DWORD_PTR data);
  void Paint();
  void DrawFrame(HDC dc, RECT frame);
  int Scaled(int designPixels) const { return layout::Scaled(designPixels, dpi_); }

  const PanelState& state_;
  const Channel channel_;
  HWND box_ = nullptr;
  HFONT font_ = nullptr;
  int dpi_ = layout::kDesignDpi;
};

}  // namespace selvix::win32
