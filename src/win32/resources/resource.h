// Resource identifiers shared by the resource script and the window code.
#pragma once

#define IDI_SELVIX 1
