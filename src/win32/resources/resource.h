// Resource identifiers shared by the resource script and the window code.
#pragma once

#define IDI_SELVIX 1
// The dialog of the global hotkeys; per row (0-11): its label, its hotkey
// control and its "taken" note.
#define IDD_HOTKEYS 300
#define IDC_HOTKEY_LABEL 310
#define IDC_HOTKEY 330
#define IDC_HOTKEY_TAKEN 350

// The "Sterowanie zdalne…" dialog and its controls. Its texts are set from
// the program's texts when it opens. The state line has the id a message
// box gives its text (0xFFFF), so tools that read boxes read it as the text.
#define IDD_REMOTE 400
#define IDC_REMOTE_ON 401
#define IDC_REMOTE_PORT_LABEL 402
#define IDC_REMOTE_PORT 403
#define IDC_REMOTE_NETWORK 404
#define IDC_REMOTE_NO_PASSWORD 405
#define IDC_REMOTE_STATE_LABEL 406
#define IDC_REMOTE_STATE 0xFFFF
#define IDC_REMOTE_APPLY 407
// The allowed clients: the label, the line and the hint below it.
#define IDC_REMOTE_CLIENTS_LABEL 415
#define IDC_REMOTE_CLIENTS 416
#define IDC_REMOTE_CLIENTS_HINT 417
// The router's name and its announcement on the network.
#define IDC_REMOTE_NAME_LABEL 430
#define IDC_REMOTE_NAME 431
#define IDC_REMOTE_ANNOUNCE 432

// The dialog that asks for a name: its prompt (read as a box's text) and
// the line for the name.
#define IDD_NAME 420
#define IDC_NAME_PROMPT 0xFFFF
#define IDC_NAME_EDIT 421

// The presets' dialog (saving and removing one): the slots as radio buttons
// (IDC_PRESET_SLOT + 0 … 7) in their group box, the name's label and line,
// and the line that says why a choice was not taken (read as a box's text).
#define IDD_PRESET 440
#define IDC_PRESET_GROUP 441
#define IDC_PRESET_NAME_LABEL 442
#define IDC_PRESET_NAME 443
#define IDC_PRESET_STATE 0xFFFF
#define IDC_PRESET_SLOT 450
