// The input pictures, drawn at any size: a round push button seen from
// above on an almost black square ground, a bevelled silver rim, a dark face
// whose ring-shaped band is pure red when the input is lit, and a centre disc
// carrying the input's digit in white. The picture is designed at 50 x 50
// pixels; at every other size each length grows in proportion, so the
// window shows it sharp at whatever size its place has.
//
// The pixels are 0x00RRGGBB, rows top-down. The corners of the square are
// pure blue, the transparent colour (the bottom-left pixel carries it); pure
// blue appears nowhere else, and pure red only in the band of a lit picture.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace selvix::art {

inline constexpr int kDesignSize = 50;
inline constexpr std::uint32_t kTransparentKey = 0x0000FF;
inline constexpr std::uint32_t kLitRed = 0xFF0000;

// The unlit and the lit picture of each input, [input - 1], `size` x `size`
// pixels (at least 1; the digits need 40 or more).
struct InputButtonPictures {
  std::array<std::vector<std::uint32_t>, 4> unlit;
  std::array<std::vector<std::uint32_t>, 4> lit;
};
InputButtonPictures DrawInputButtons(int size);

// Whether pixel (x, y) of a picture of `size` lies at least half in the
// band, the pixels a lit picture paints pure red.
bool IsBandPixel(int x, int y, int size);

// Whether pixel (x, y) of a picture of `size` is one of the transparent
// corner pixels.
bool IsCornerPixel(int x, int y, int size);

}  // namespace selvix::art
