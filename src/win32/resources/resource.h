// Resource identifiers shared by the resource script and the window code.
#pragma once

#define IDI_SELVIX 1
// The dialog of the global hotkeys; per row (0-11): its label, its hotkey
// control and its "taken" note.
#define IDD_HOTKEYS 300
#define IDC_HOTKEY_LABEL 310
#define IDC_HOTKEY 330
#define IDC_HOTKEY_TAKEN 350
