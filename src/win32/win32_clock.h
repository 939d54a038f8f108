// The clock: the milliseconds since Windows started.
#pragma once

#include <windows.h>

#include "ports/clock.h"

namespace selvix::win32 {

class Win32Clock final : public Clock {
 public:
  std::uint64_t Now() const override { return GetTickCount64(); }
};

}  // namespace selvix::win32
