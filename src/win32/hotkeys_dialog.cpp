#include "win32/hotkeys_dialog.h"

#include <commctrl.h>

#include "domain/texts.h"
#include "win32/dialog_text.h"
#include "win32/resources/resource.h"
#include "win32/text.h"

namespace selvix::win32 {

namespace {

struct DialogState {
  HotkeyValues values;
  HotkeyTaken taken;
  const std::function<HotkeyTaken(const HotkeyValues&)>* apply;
};

void ShowTaken(HWND dialog, const HotkeyTaken& taken) {
  for (std::size_t i = 0; i < kHotkeyCount; ++i) {
    SetItemText(dialog, IDC_HOTKEY_TAKEN + static_cast<int>(i),
                taken[i] ? texts::kHotkeyTaken : "");
  }
}

void Initialise(HWND dialog, const DialogState& state) {
  SetWindowTextW(dialog, Wide(texts::kHotkeysCaption).c_str());
  SetItemText(dialog, IDOK, texts::kHotkeyOk);
  SetItemText(dialog, IDCANCEL, texts::kHotkeyCancel);
  for (std::size_t i = 0; i < kHotkeyCount; ++i) {
    const int row = static_cast<int>(i);
    SetItemText(dialog, IDC_HOTKEY_LABEL + row, texts::kHotkeyLabels[i]);
    SendDlgItemMessageW(dialog, IDC_HOTKEY + row, HKM_SETHOTKEY, state.values[i], 0);
  }
  ShowTaken(dialog, state.taken);
}

// OK: what the controls hold, stored and registered; the dialog stays open
// while a combination is refused.
void Apply(HWND dialog, DialogState& state) {
  for (std::size_t i = 0; i < kHotkeyCount; ++i) {
    state.values[i] = CheckedHotkey(static_cast<std::uint16_t>(
        SendDlgItemMessageW(dialog, IDC_HOTKEY + static_cast<int>(i), HKM_GETHOTKEY, 0, 0)));
  }
  state.taken = (*state.apply)(state.values);
  ShowTaken(dialog, state.taken);
  for (const bool refused : state.taken) {
    if (refused) return;
  }
  EndDialog(dialog, IDOK);
}

INT_PTR CALLBACK DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      SetWindowLongPtrW(dialog, DWLP_USER, lParam);
      Initialise(dialog, *reinterpret_cast<DialogState*>(lParam));
      return TRUE;
    case WM_COMMAND: {
      auto* state = reinterpret_cast<DialogState*>(GetWindowLongPtrW(dialog, DWLP_USER));
      if (LOWORD(wParam) == IDOK && state) {
        try {
          Apply(dialog, *state);
        } catch (...) {
          EndDialog(dialog, IDCANCEL);
        }
        return TRUE;
      }
      if (LOWORD(wParam) == IDCANCEL) {
        EndDialog(dialog, IDCANCEL);
        return TRUE;
      }
      return FALSE;
    }
    default:
      return FALSE;
  }
}

}  // namespace

void ShowHotkeysDialog(HINSTANCE instance, HWND owner, const HotkeyValues& values,
                       const HotkeyTaken& taken,
                       const std::function<HotkeyTaken(const HotkeyValues&)>& apply) {
  INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_HOTKEY_CLASS};
  InitCommonControlsEx(&controls);
  DialogState state{values, taken, &apply};
  DialogBoxParamW(instance, MAKEINTRESOURCEW(IDD_HOTKEYS), owner, DialogProc,
                  reinterpret_cast<LPARAM>(&state));
}

}  // namespace selvix::win32
