// The eight input pictures (lit and unlit per input) as bitmaps, drawn at the
// size the layout gives them at the window's resolution (panel/button_art.h).
#pragma once

#include <windows.h>

#include <array>

#include "win32/gdi.h"

namespace selvix::win32 {

class InputPictures {
 public:
  // Draws all eight at `size` x `size` pixels, replacing any drawn before;
  // when memory runs out, the ones drawn before stay. Never throws: it runs
  // inside the window procedure.
  void Draw(int size) noexcept;
  HBITMAP Unlit(int input) const { return unlit_[Slot(input)].get(); }
  HBITMAP Lit(int input) const { return lit_[Slot(input)].get(); }

 private:
  static std::size_t Slot(int input) { return static_cast<std::size_t>(input - 1) % 4; }

  std::array<Bitmap, 4> unlit_;
  std::array<Bitmap, 4> lit_;
};

}  // namespace selvix::win32
