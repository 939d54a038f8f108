// The presets' dialog of "Zapisz jako preset…" and "Usuń preset…": a
// dialog template of the resources, its texts from the program's texts and
// from the choice the core made. Each slot is a radio button of its own
// (its number the access key), a slot fixed by policy disabled; saving adds
// the name's line. The core decides on every OK; a refusal keeps the dialog
// open with the reason in its state line.
#include <windows.h>

#include <algorithm>
#include <exception>
#include <string>

#include "domain/texts.h"
#include "win32/dialog_text.h"
#include "win32/messages.h"
#include "win32/resources/resource.h"
#include "win32/text.h"
#include "win32/win32_system.h"

namespace selvix::win32 {

namespace {

constexpr int kSlotRows = 8;
// Dialog units from one slot's row to the next, and the height of the name's
// label and line with the space below them (the template's).
constexpr int kRowHeight = 12;
constexpr int kNameHeight = 28;

struct PresetDialogContext {
  const PresetChoice& choice;
  const ConfirmPreset& confirm;
};

HWND Item(HWND dialog, int id) { return GetDlgItem(dialog, id); }

int SlotCount(const PresetDialogContext& context) {
  return static_cast<int>(std::min<std::size_t>(context.choice.slots.size(), kSlotRows));
}

// Dialog units down as the screen's pixels of this dialog.
int Pixels(HWND dialog, int units) {
  RECT rect = {0, 0, 0, units};
  MapDialogRect(dialog, &rect);
  return rect.bottom;
}

// Moves a control up by `up` pixels, `shorter` pixels shorter.
void Raise(HWND dialog, int id, int up, int shorter = 0) {
  const HWND control = Item(dialog, id);
  RECT rect = {};
  GetWindowRect(control, &rect);
  MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&rect), 2);
  SetWindowPos(control, nullptr, rect.left, rect.top - up, rect.right - rect.left,
               rect.bottom - rect.top - shorter, SWP_NOZORDER | SWP_NOACTIVATE);
}

// The rows this choice does not use, and the name's line when removing,
// hidden; what lies below them moved up and the dialog made shorter by as
// much, staying centred where it was.
void Fit(HWND dialog, const PresetDialogContext& context) {
  const int rows = SlotCount(context);
  for (int row = rows; row < kSlotRows; ++row) {
    ShowWindow(Item(dialog, IDC_PRESET_SLOT + row), SW_HIDE);
    EnableWindow(Item(dialog, IDC_PRESET_SLOT + row), FALSE);
  }
  if (!context.choice.withName) {
    for (const int id : {IDC_PRESET_NAME_LABEL, IDC_PRESET_NAME}) {
      ShowWindow(Item(dialog, id), SW_HIDE);
      EnableWindow(Item(dialog, id), FALSE);
    }
  }
  const int rowsGap = Pixels(dialog, (kSlotRows - rows) * kRowHeight);
  const int gap = rowsGap + (context.choice.withName ? 0 : Pixels(dialog, kNameHeight));
  if (gap == 0) return;
  Raise(dialog, IDC_PRESET_GROUP, 0, rowsGap);
  Raise(dialog, IDC_PRESET_NAME_LABEL, rowsGap);
  Raise(dialog, IDC_PRESET_NAME, rowsGap);
  for (const int id : {IDC_PRESET_STATE, IDOK, IDCANCEL}) Raise(dialog, id, gap);
  RECT frame = {};
  GetWindowRect(dialog, &frame);
  SetWindowPos(dialog, nullptr, frame.left, frame.top + gap / 2, frame.right - frame.left,
               frame.bottom - frame.top - gap, SWP_NOZORDER | SWP_NOACTIVATE);
}

// The row of a slot; -1 for none.
int RowOf(const PresetDialogContext& context, int slot) {
  for (int row = 0; row < SlotCount(context); ++row) {
    if (context.choice.slots[static_cast<std::size_t>(row)].slot == slot) return row;
  }
  return -1;
}

// The row checked; -1 for none.
int CheckedRow(HWND dialog, const PresetDialogContext& context) {
  for (int row = 0; row < SlotCount(context); ++row) {
    if (IsDlgButtonChecked(dialog, IDC_PRESET_SLOT + row) == BST_CHECKED) return row;
  }
  return -1;
}

// The row checked is the group's one tab stop, so that Tab comes back to it;
// the name's line takes its slot's name unless the user has typed one.
void Chosen(HWND dialog, const PresetDialogContext& context, int chosen) {
  for (int row = 0; row < SlotCount(context); ++row) {
    const HWND button = Item(dialog, IDC_PRESET_SLOT + row);
    const LONG_PTR style = GetWindowLongPtrW(button, GWL_STYLE);
    SetWindowLongPtrW(button, GWL_STYLE,
                      row == chosen ? style | WS_TABSTOP : style & ~LONG_PTR{WS_TABSTOP});
    if (row == chosen) CheckDlgButton(dialog, IDC_PRESET_SLOT + row, BST_CHECKED);
  }
  const HWND name = Item(dialog, IDC_PRESET_NAME);
  if (chosen >= 0 && context.choice.withName && !SendMessageW(name, EM_GETMODIFY, 0, 0)) {
    SetWindowTextW(name,
                   Wide(context.choice.slots[static_cast<std::size_t>(chosen)].name).c_str());
    // Not the user's typing (Wine's edit control counts it as such).
    SendMessageW(name, EM_SETMODIFY, FALSE, 0);
  }
}

void Fill(HWND dialog, const PresetDialogContext& context) {
  SetWindowTextW(dialog, Wide(context.choice.title).c_str());
  SetItemText(dialog, IDC_PRESET_GROUP, texts::kPresetSlotsLabel);
  SetItemText(dialog, IDC_PRESET_NAME_LABEL, texts::kPresetNameLabel);
  SetItemText(dialog, IDOK, texts::kPresetOk);
  SetItemText(dialog, IDCANCEL, texts::kPresetCancel);
  SetItemText(dialog, IDC_PRESET_STATE, "");
  LimitToName(dialog, IDC_PRESET_NAME);
  for (int row = 0; row < SlotCount(context); ++row) {
    const PresetSlotChoice& slot = context.choice.slots[static_cast<std::size_t>(row)];
    SetItemText(dialog, IDC_PRESET_SLOT + row, slot.text);
    EnableWindow(Item(dialog, IDC_PRESET_SLOT + row), slot.enabled);
  }
  Fit(dialog, context);
  Chosen(dialog, context, RowOf(context, context.choice.chosen));
}

// OK: the core takes the slot checked (and the name) or says why not.
void Confirm(HWND dialog, const PresetDialogContext& context) {
  const int row = CheckedRow(dialog, context);
  const int slot = row >= 0 ? context.choice.slots[static_cast<std::size_t>(row)].slot : 0;
  const std::string name = context.choice.withName ? NameText(dialog, IDC_PRESET_NAME) : "";
  std::string refusal;
  try {
    refusal = context.confirm(slot, name);
  } catch (const std::exception& failure) {
    refusal = failure.what();
  } catch (...) {
    refusal = texts::kPresetStoreFailed;
  }
  if (refusal.empty()) {
    EndDialog(dialog, IDOK);
    return;
  }
  const HWND state = Item(dialog, IDC_PRESET_STATE);
  SetWindowTextW(state, Wide(refusal).c_str());
  NotifyWinEvent(EVENT_OBJECT_NAMECHANGE, state, OBJID_CLIENT, CHILDID_SELF);
  MessageBeep(MB_ICONWARNING);
}

INT_PTR CALLBACK PresetDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* context = reinterpret_cast<PresetDialogContext*>(GetWindowLongPtrW(dialog, DWLP_USER));
  try {
    switch (message) {
      case WM_INITDIALOG: {
        SetWindowLongPtrW(dialog, DWLP_USER, lParam);
        const auto& shown = *reinterpret_cast<PresetDialogContext*>(lParam);
        Fill(dialog, shown);
        // Opened from the icon's menu, over whatever has the foreground.
        SetForegroundWindow(dialog);
        const int row = RowOf(shown, shown.choice.chosen);
        if (row >= 0) {
          SetFocus(Item(dialog, IDC_PRESET_SLOT + row));
          return FALSE;
        }
        return TRUE;
      }
      case WM_COMMAND: {
        if (!context) return FALSE;
        const int id = LOWORD(wParam);
        if (id == IDOK) {
          Confirm(dialog, *context);
          return TRUE;
        }
        if (id == IDCANCEL) {
          EndDialog(dialog, IDCANCEL);
          return TRUE;
        }
        if (id >= IDC_PRESET_SLOT && id < IDC_PRESET_SLOT + kSlotRows) {
          // However it was chosen (a click, an arrow, an access key).
          PostMessageW(dialog, kReadPresetChoice, 0, 0);
          return TRUE;
        }
        return FALSE;
      }
      case kReadPresetChoice:
        if (context) Chosen(dialog, *context, CheckedRow(dialog, *context));
        return TRUE;
      default:
        return FALSE;
    }
  } catch (...) {
    EndDialog(dialog, IDCANCEL);
    return TRUE;
  }
}

}  // namespace

// With one of the window's dialogs (or boxes) open, the window is disabled:
// that one comes forward, and no second dialog opens over it.
void Win32Dialogs::ChoosePreset(const PresetChoice& choice, const ConfirmPreset& confirm) {
  const HWND owner = owner_.Handle();
  if (owner && !IsWindowEnabled(owner)) {
    if (const HWND open = GetLastActivePopup(owner); open && open != owner) {
      SetForegroundWindow(open);
    }
    return;
  }
  PresetDialogContext context{choice, confirm};
  DialogBoxParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDD_PRESET), owner,
                  PresetDialogProc, reinterpret_cast<LPARAM>(&context));
}

}  // namespace selvix::win32
