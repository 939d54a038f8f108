// What tells one run of a process from every other in the simulator's log:
// its process id with its creation time. Windows hands a process id out
// again once its process is gone (Wine at once), so the id alone may name two
// runs of one log; no two processes with one id are ever created at the same
// time.
#pragma once

#include <windows.h>

#include <string>

namespace sim {

// "<pid> <created>": the creation time as FILETIME, in 100 ns since
// 1601-01-01 UTC, in decimal; 0 when it cannot be read.
inline std::string RunOf(HANDLE process, DWORD pid) {
  FILETIME created = {};
  FILETIME ended;
  FILETIME kernel;
  FILETIME user;
  unsigned long long ticks = 0;
  if (GetProcessTimes(process, &created, &ended, &kernel, &user)) {
    ticks = (static_cast<unsigned long long>(created.dwHighDateTime) << 32) |
            created.dwLowDateTime;
  }
  return std::to_string(pid) + " " + std::to_string(ticks);
}

}  // namespace sim
