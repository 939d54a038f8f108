// The instance guard's reading of the system's answer to creating the named
// instance mutex.
#pragma once

namespace selvix {

enum class MutexCreation {
  Created,         // the mutex is new
  AlreadyExisted,  // it existed and was opened
  // It exists but may not be opened: a copy under another token (the
  // elevated copy, another account's "Run as") created it, in the same log-on.
  AccessDenied,
  Failed,  // any other failure
};

// Whether another copy of the program runs. A creation that failed for any
// reason but a denied access counts as the first copy.
constexpr bool AnotherCopyRuns(MutexCreation creation) {
  return creation == MutexCreation::AlreadyExisted || creation == MutexCreation::AccessDenied;
}

}  // namespace selvix
