// Where the running program's file lies and who may change it and its
// folder, read from the file system's security (the System port's
// ExecutablePlace).
#pragma once

#include <string>

#include "ports/system.h"

namespace selvix::win32 {

ProgramPlace ReadProgramPlace(const std::wstring& executablePath);

}  // namespace selvix::win32
