// The program's vocabulary: the two channels of the switch, the menu's check
// items, the two colours of a channel's caption, the two switching options,
// the look a channel shows, and an order for one channel.
#pragma once

#include <cstddef>
#include <cstdint>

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

// What a channel shows: the disconnected look (red caption, its disconnect
// item checked, nothing lit) or the connected one (plain caption, the lit
// input, if any).
struct ChannelLook {
  bool disconnected = false;
  std::int32_t lit = 0;  // the input shown lit, 1-4; 0 for none
  bool operator==(const ChannelLook&) const = default;
};

// One channel's part of a routing: to an input (connected), disconnected
// (on its own input, or on the one given), or connected again on its input.
enum class ChannelAction { Route, Disconnect, Reconnect };

struct ChannelOrder {
  Channel channel;
  ChannelAction action;
  std::int32_t input;  // 1-4 for Route; for Disconnect 1-4 or 0 (its own); 0 otherwise
  bool operator==(const ChannelOrder&) const = default;
};

}  // namespace selvix
