// The instance guard: whether this run is the first copy of the program, or
// another copy runs, and the wait for a command run that works alone.
//
// Two named mutexes. The instance mutex marks a running copy: the window, auto
// or uninstall mode, or a command run doing its own work (no copy with a
// window to hand it to). The start lock is held by every start only while it
// takes the instance mutex, and by a command run that works alone for its
// whole run. So a start that finds the lock held waits for that command run,
// and then takes the instance mutex it let go of; one that takes the lock at
// once and finds the instance mutex held knows a copy with its window (or in
// auto or uninstall mode) runs.
#pragma once

#include "domain/names.h"
#include "ports/system.h"

namespace selvix {

// How long a start waits for a command run that works alone.
inline constexpr unsigned kLoneRunWaitMs = 5000;

// Whether another copy of the program runs, from taking the instance mutex:
// held by another process, or denied (a copy under another token). A taking
// that failed for any other reason counts as the first copy.
constexpr bool AnotherCopyRuns(MutexTaking taking) {
  return taking == MutexTaking::HeldElsewhere || taking == MutexTaking::AccessDenied;
}

enum class Claim {
  First,        // this run holds the instance mutex
  AnotherCopy,  // a copy with its window, or in auto or uninstall mode, runs
  Busy,         // a command run that works alone did not end in the wait
};

// Who claims: a start of the window, auto or uninstall mode, or a command.
enum class Claimant { Start, Command };

// Takes the start lock (waiting at most kLoneRunWaitMs), then the instance
// mutex. A command that comes first keeps the lock for its run (EndLoneRun
// lets go of both); every other claim lets go of the lock at once. A lock that
// cannot be had but for a holder (denied, failed) is gone without: the
// instance mutex alone decides, as for a copy that knows no lock.
inline Claim ClaimInstance(System& system, Claimant claimant) {
  const MutexTaking lock = system.TakeMutex(names::kStartLockName, kLoneRunWaitMs);
  if (lock == MutexTaking::HeldElsewhere) return Claim::Busy;
  const bool first = !AnotherCopyRuns(system.TakeMutex(names::kInstanceMutexName, 0));
  if (lock == MutexTaking::Taken && !(first && claimant == Claimant::Command)) {
    system.ReleaseMutex(names::kStartLockName);
  }
  return first ? Claim::First : Claim::AnotherCopy;
}

// The end of a command run that worked alone: the instance mutex first, then
// the lock, so that a start waiting for the lock finds the instance mutex
// free.
inline void EndLoneRun(System& system) {
  system.ReleaseMutex(names::kInstanceMutexName);
  system.ReleaseMutex(names::kStartLockName);
}

}  // namespace selvix
