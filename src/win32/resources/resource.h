// Resource identifiers shared by the resource script and the window code.
#pragma once

#define IDI_SELVIX 1
// Button bitmaps: base + input number (1-4).
#define IDB_UNLIT_BASE 200
#define IDB_LIT_BASE 210
