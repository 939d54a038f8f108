// The simulator's log file: whole lines "<ms> <pid> <body>", appended by every
// process that loads the simulator, one append at a time.
#pragma once

#include <string>

namespace sim {

// Where the lines go; set once, before the first line.
void SetLogPath(const std::wstring& path);

// Now, in milliseconds since 1970-01-01 UTC: the first column of each line.
long long NowUnixMs();

// "<ms> <pid> ", the start of a line written at `ms` (NowUnixMs()).
std::string LinePrefix(long long ms);

// Appends `text` (whole lines) in one write, under a mutex shared by all
// processes, so that lines of other processes never cut into them.
void AppendToLog(const std::string& text);

}  // namespace sim
