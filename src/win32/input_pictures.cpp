#include "win32/input_pictures.h"

#include <cstring>
#include <vector>

#include "panel/button_art.h"

namespace selvix::win32 {

namespace {

// A 32-bit top-down DIB section holding the pixels (0x00RRGGBB, the layout
// of such a bitmap's pixels); null when it cannot be made.
HBITMAP BitmapOf(const std::vector<std::uint32_t>& pixels, int size) {
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = size;
  info.bmiHeader.biHeight = -size;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (bitmap && bits) std::memcpy(bits, pixels.data(), pixels.size() * sizeof pixels[0]);
  return bitmap;
}

}  // namespace

void InputPictures::Draw(int size) noexcept {
  art::InputButtonPictures pictures;
  try {
    pictures = art::DrawInputButtons(size);
  } catch (...) {
    return;
  }
  for (int input = 1; input <= 4; ++input) {
    unlit_[Slot(input)].Reset(BitmapOf(pictures.unlit[Slot(input)], size));
    lit_[Slot(input)].Reset(BitmapOf(pictures.lit[Slot(input)], size));
  }
}

}  // namespace selvix::win32
