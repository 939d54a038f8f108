// A call looked up by its exported name in a DLL loaded at run time.
#pragma once

#include <windows.h>

namespace selvix::win32 {

// Sets `call` to the export `name` of `module` as the call's own pointer type,
// or to null when the module does not export it; true when found.
template <typename Call>
bool TakeProcAddress(HMODULE module, const char* name, Call& call) {
  // The usual way to turn a looked-up address into a typed function pointer.
  call = reinterpret_cast<Call>(reinterpret_cast<void*>(GetProcAddress(module, name)));
  return call != nullptr;
}

}  // namespace selvix::win32
