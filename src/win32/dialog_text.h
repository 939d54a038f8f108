// A dialog's controls' texts in the core's UTF-8.
#pragma once

#include <windows.h>

#include <cstddef>
#include <string>

namespace selvix::win32 {

void SetItemText(HWND dialog, int id, const std::string& text);
// The text as typed, read to at most `longest` UTF-16 units.
std::string ItemText(HWND dialog, int id, std::size_t longest);

// A name's line: typed to kMaxNameChars characters of the basic plane (the
// core checks the length again); read to one unit more than a name of any
// plane may take, so that a longer one reads as too long.
void LimitToName(HWND dialog, int id);
std::string NameText(HWND dialog, int id);

}  // namespace selvix::win32
