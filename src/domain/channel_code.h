// The channel state code, one signed 32-bit integer per channel: 1-4 mean
// that input n is routed and the channel connected; 11-14 that input n - 10
// is selected and the channel disconnected. Other values only come from the
// registry.
//
// Every rule that reads a code goes through these functions. Code 10 is
// neither connected nor disconnected: a rule that asks "connected?" (may the
// channel be switched, does blanking apply, is its input lit) says no, and a
// rule that asks "disconnected?" (does a change keep the channel
// disconnected, which look does a stored code get) says no as well.
#pragma once

#include <cstdint>

namespace selvix {

inline constexpr std::int32_t kDisconnectOffset = 10;

// Below 10: the channel counts as connected. Code 10 does not.
constexpr bool Connected(std::int32_t code) { return code < kDisconnectOffset; }

// Above 10: the channel counts as disconnected. Code 10 does not.
constexpr bool Disconnected(std::int32_t code) { return code > kDisconnectOffset; }

// The input a code selects: the code itself, or the code less 10 when it is
// disconnected. Code 10 selects "input 10", which is none.
constexpr std::int32_t InputOf(std::int32_t code) {
  return Disconnected(code) ? code - kDisconnectOffset : code;
}

// The code of input n with the channel disconnected; n + 10 for any n, so a
// disconnected code 10 comes of input 0.
constexpr std::int32_t DisconnectedCodeOf(std::int32_t n) { return n + kDisconnectOffset; }

// One of the four inputs of a channel.
constexpr bool IsInput(std::int32_t n) { return n >= 1 && n <= 4; }

// A code the program makes itself: 1-4 or 11-14.
constexpr bool IsKnownCode(std::int32_t code) {
  return IsInput(code) || (Disconnected(code) && IsInput(InputOf(code)));
}

}  // namespace selvix
