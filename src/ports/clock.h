// The time for spans the program measures: milliseconds since a fixed start
// (the system's start), never going back.
#pragma once

#include <cstdint>

namespace selvix {

class Clock {
 public:
  virtual ~Clock() = default;
  virtual std::uint64_t Now() const = 0;
};

}  // namespace selvix
