// The user-interface thread's COM apartment. The shell's starts (its
// extensions) and screen readers in other processes need the thread in a
// single-threaded apartment; it joins at the first need and stays in it for
// the rest of the run. A run that needs neither never starts COM.
#pragma once

namespace selvix::win32 {

void JoinComApartment();

}  // namespace selvix::win32
