"""What the tests expect of the program, shared by every test file: its
title, registry keys, menu commands, picture controls, the control byte of a
pair of channel codes and the plain message box."""

TITLE = "Przełącznik Video V1.0"
SETTINGS_KEY = r"Software\TAVERON\selvix"
RUN_KEY = r"Software\Microsoft\Windows\CurrentVersion\Run"
# Where Windows marks the Run key's entries a user turned off, on 32-bit Windows.
STARTUP_APPROVED_RUN = r"Software\Microsoft\Windows\CurrentVersion\Explorer\StartupApproved\Run"

# The message of a start that finds no switch.
NOT_CONNECTED = (
    "Przełącznik video nie jest podłączony do\n"
    "komputera lub nie działa poprawnie.\n"
    "\n"
    "Program uruchomi się, lecz funkcje\n"
    "związane z komunikacją przez USB\n"
    "zostaną wyłączone !!!"
)

# The pause between a blanking write and the change itself.
BLANKING_PAUSE_MS = 500

# Menu command ids of the main window.
CMD_START_WITH_WINDOWS = 101      # StartzWin
CMD_START_WITH_WINDOWS_AUTO = 102  # StartzWinAuto
CMD_DISCONNECT_A = 201            # RozA
CMD_DISCONNECT_B = 202            # RozB
CMD_BLANKING = 203                # wyg
CMD_TOGETHER = 204                # razem
CMD_HOTKEYS = 205                 # Skroty ("Skróty klawiszowe…")
CMD_TRAY = 206                    # Zasobnik ("Ikona w zasobniku")
CMD_SERVICE_TOOL = 301            # ProgramEEPRMa1 ("MProg")
CHECKED_COMMANDS = (101, 102, 201, 202, 203, 204, 206)

# The pictures of the inputs: PICTURES[channel][input] = (unlit id, lit id),
# the ids of the input's top-layer (unlit) and lower-layer (lit) pictures.
# One control per input shows them, with the id of its unlit picture: it
# shows the lit picture while it reads checked (BM_GETCHECK), the unlit one
# otherwise.
PICTURES = {
    "A": {1: (1012, 1021), 2: (1010, 1022), 3: (1011, 1024), 4: (1009, 1023)},
    "B": {1: (1020, 1001), 2: (1018, 1002), 3: (1019, 1003), 4: (1017, 1004)},
}
PICTURE_IDS = frozenset(i for ch in PICTURES.values() for pair in ch.values() for i in pair)
# The control that shows each picture: {picture id: control id}.
PICTURE_CONTROLS = {picture: pair[0] for ch in PICTURES.values() for pair in ch.values()
                    for picture in pair}

# Standard dialog button ids.
IDOK, IDCANCEL, IDABORT, IDRETRY, IDIGNORE, IDYES, IDNO = 1, 2, 3, 4, 5, 6, 7

# The channel's field of the control byte (input-select bits, connect bit)
# for each state code: 1-4 an input connected, 11-14 the same input
# disconnected.
CHANNEL_FIELD = {1: 0b111, 2: 0b011, 3: 0b101, 4: 0b001,
                 11: 0b110, 12: 0b010, 13: 0b100, 14: 0b000}


def control_byte(a, b):
    """The control byte for channel A's code `a` and channel B's code `b`."""
    return 0xC0 | CHANNEL_FIELD[b] << 3 | CHANNEL_FIELD[a]


def control_bytes(pairs):
    """The control bytes of [(A code, B code)]."""
    return [control_byte(a, b) for a, b in pairs]


def plain_message(text):
    """What a plain message box shows: (caption, text, button ids, button
    labels, icon), for comparing with Box.plain_view()."""
    return (TITLE, text, [IDOK], ["OK"], False)
