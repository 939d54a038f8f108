// The program's vocabulary: the two channels of the switch, the menu's check
// items and the two colours of a channel's caption.
#pragma once

#include <cstddef>

namespace selvix {

enum class Channel { A = 0, B = 1 };

inline constexpr Channel Other(Channel channel) {
  return channel == Channel::A ? Channel::B : Channel::A;
}

enum class CheckItem { StartzWin, StartzWinAuto, RozA, RozB, wyg, razem };
inline constexpr std::size_t kCheckItemCount = 6;

enum class CaptionColour { WindowText, Red };

}  // namespace selvix
