/*
 * Initialises COM on the first call only; a failed attempt is not retried either.
 */
#include "win32/com_apartment.h"

#include <windows.h>
#include <objbase.h>

namespace selvix::win32 {

void JoinComApartment() {
  static bool joined = false;
  if (joined) return;
  joined = true;
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
}

}  // namespace selvix::win32
