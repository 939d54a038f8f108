// The simulator's log file: whole lines "<ms> <pid> <created> <body>",
// appended by every process that loads the simulator, one append at a time;
// "<pid> <created>", the process's id and creation time (process_run.h),
// tells its run from every other.
#pragma once

#include <string>

namespace sim {

// Where the lines go, and this process's run; set once, when the DLL loads,
// before the first line.
void SetLogPath(const std::wstring& path);
void SetRun();

// Now, in milliseconds since 1970-01-01 UTC: the first column of each line.
long long NowUnixMs();

// "<ms> <pid> <created> ", the start of a line written at `ms` (NowUnixMs()).
std::string LinePrefix(long long ms);

// Appends `text` (whole lines) in one write, under a mutex shared by all
// processes, so that lines of other processes never cut into them.
void AppendToLog(const std::string& text);

}  // namespace sim
