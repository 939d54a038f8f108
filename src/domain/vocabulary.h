// The program's vocabulary: the two channels of the switch, the menu's check
// items, the two colours of a channel's caption and the two switching options.
#pragma once

#include <cstddef>

namespace selvix {

enum class Channel { A = 0, B = 1 };

inline constexpr Channel Other(Channel channel) {
  return channel == Channel::A ? Channel::B : Channel::A;
}

enum class CheckItem { StartzWin, StartzWinAuto, RozA, RozB, wyg, razem, Zasobnik };
inline constexpr std::size_t kCheckItemCount = 7;

enum class CaptionColour { WindowText, Red };

// The two switching options: blanking and together mode.
enum class Option { Blanking, Together };

}  // namespace selvix
