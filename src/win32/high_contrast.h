// Whether a high-contrast theme is on: frames and focus take its colours.
#pragma once

#include <windows.h>

namespace selvix::win32 {

inline bool HighContrast() {
  HIGHCONTRASTW contrast = {};
  contrast.cbSize = sizeof contrast;
  return SystemParametersInfoW(SPI_GETHIGHCONTRAST, sizeof contrast, &contrast, 0) &&
         (contrast.dwFlags & HCF_HIGHCONTRASTON) != 0;
}

}  // namespace selvix::win32
