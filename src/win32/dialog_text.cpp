#include "win32/dialog_text.h"

#include "settings/remote_settings.h"
#include "win32/text.h"

namespace selvix::win32 {

void SetItemText(HWND dialog, int id, const std::string& text) {
  SetDlgItemTextW(dialog, id, Wide(text).c_str());
}

std::string ItemText(HWND dialog, int id, std::size_t longest) {
  std::wstring text(longest + 1, L'\0');
  const UINT length = GetDlgItemTextW(dialog, id, text.data(), static_cast<int>(text.size()));
  text.resize(length);
  return Utf8(text);
}

void LimitToName(HWND dialog, int id) {
  SendDlgItemMessageW(dialog, id, EM_LIMITTEXT, kMaxNameChars, 0);
}

std::string NameText(HWND dialog, int id) { return ItemText(dialog, id, 2 * kMaxNameChars + 1); }

}  // namespace selvix::win32
