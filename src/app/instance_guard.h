// The instance guard's reading of the system's answer to creating the named
// instance mutex.
#pragma once

#include "ports/system.h"

namespace selvix {

// Whether another copy of the program runs. A creation that failed for any
// reason but a denied access counts as the first copy.
constexpr bool AnotherCopyRuns(MutexCreation creation) {
  return creation == MutexCreation::AlreadyExisted || creation == MutexCreation::AccessDenied;
}

}  // namespace selvix
