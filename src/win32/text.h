// UTF-8 (the core's texts) to and from UTF-16 (the wide Windows API).
#pragma once

#include <string>

namespace selvix::win32 {

std::wstring Wide(const std::string& text);
std::string Utf8(const std::wstring& text);

}  // namespace selvix::win32
