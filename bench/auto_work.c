/* The work of `selvix.exe auto` with kernel32 and advapi32 alone (and the C
 * runtime), the least an auto start can cost: the instance mutex, the
 * autostart value, the six settings (each written when missing), the driver
 * loaded, the switch opened and configured, two control bytes. No message,
 * no error handling beyond what decides the next step. */
#include <windows.h>

typedef ULONG(WINAPI *OpenEx)(PVOID arg, DWORD flags, PVOID *handle);
typedef ULONG(WINAPI *OfHandle)(PVOID handle);
typedef ULONG(WINAPI *SetDivisor)(PVOID handle, USHORT divisor);
typedef ULONG(WINAPI *SetBitMode)(PVOID handle, UCHAR mask, UCHAR mode);
typedef ULONG(WINAPI *Write)(PVOID handle, LPVOID buffer, DWORD count, LPDWORD written);

static const wchar_t *const kSettings[6] = {L"Wygaszenie", L"Razem", L"StanA",
                                            L"StanB", L"Pozycja_gora", L"Pozycja_lewo"};
static const DWORD kDefaults[6] = {0, 0, 1, 1, 193, 328};

/* A value's size, then its data, as the program reads a value. */
static BOOL ReadValue(HKEY key, const wchar_t *name, BYTE *data, DWORD capacity) {
  DWORD type = 0, size = 0;
  if (RegQueryValueExW(key, name, NULL, &type, NULL, &size) != ERROR_SUCCESS) return FALSE;
  if (size > capacity) return FALSE;
  return RegQueryValueExW(key, name, NULL, &type, data, &size) == ERROR_SUCCESS;
}

static void ReadAutostartValue(void) {
  HKEY run;
  BYTE data[2048];
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"Software\\Microsoft\\Windows\\CurrentVersion\\Run", 0,
                    KEY_ALL_ACCESS, &run) != ERROR_SUCCESS) {
    return;
  }
  ReadValue(run, L"selvix", data, sizeof data);
  RegCloseKey(run);
}

static void LoadSettings(DWORD values[6]) {
  HKEY key;
  int i;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\TAVERON\\selvix", 0, NULL,
                      REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, NULL, &key, NULL) != ERROR_SUCCESS) {
    return;
  }
  for (i = 0; i < 6; ++i) {
    if (!ReadValue(key, kSettings[i], (BYTE *)&values[i], sizeof values[i])) {
      values[i] = kDefaults[i];
      RegSetValueExW(key, kSettings[i], 0, REG_DWORD, (const BYTE *)&values[i], sizeof values[i]);
    }
  }
  RegCloseKey(key);
}

/* A channel's three pins: connected, input 1 or 2, input 1 or 3; a code
 * that is no state counts as input 1 connected. */
static unsigned Field(DWORD code) {
  const int connected = code >= 1 && code <= 4;
  const int disconnected = code >= 11 && code <= 14;
  DWORD k;
  if (!connected && !disconnected) return 7;
  k = (connected ? code : code - 10) - 1;
  return (connected ? 1u : 0u) | (k <= 1 ? 2u : 0u) | (k % 2 == 0 ? 4u : 0u);
}

/* Channel A on pins 0-2, channel B on pins 3-5, pins 6 and 7 high. */
static BYTE ControlByte(DWORD a, DWORD b) { return (BYTE)(0xC0u | Field(b) << 3 | Field(a)); }

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int show) {
  DWORD values[6] = {0};
  HMODULE driver;
  OpenEx openEx;
  OfHandle resetDevice;
  SetDivisor setDivisor;
  SetBitMode setBitMode;
  Write write;
  PVOID handle = NULL;
  BYTE byte;
  DWORD written = 0;
  UINT previousMode;
  (void)instance;
  (void)previous;
  (void)commandLine;
  (void)show;

  CreateMutexW(NULL, TRUE, L"selvix-bench-auto_work");
  if (GetLastError() == ERROR_ALREADY_EXISTS) return 0;

  previousMode = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  driver = LoadLibraryW(L"ftd2xx.dll");
  SetErrorMode(previousMode);
  if (!driver) return 1;
  openEx = (OpenEx)(void (*)(void))GetProcAddress(driver, "FT_OpenEx");
  resetDevice = (OfHandle)(void (*)(void))GetProcAddress(driver, "FT_ResetDevice");
  setDivisor = (SetDivisor)(void (*)(void))GetProcAddress(driver, "FT_SetDivisor");
  setBitMode = (SetBitMode)(void (*)(void))GetProcAddress(driver, "FT_SetBitMode");
  write = (Write)(void (*)(void))GetProcAddress(driver, "FT_Write");
  if (!openEx || !resetDevice || !setDivisor || !setBitMode || !write) return 1;
  if (openEx("selvix", 2, &handle) != 0 || resetDevice(handle) != 0 ||
      setDivisor(handle, 2048) != 0 || setBitMode(handle, 0xFF, 1) != 0) {
    return 1;
  }

  ReadAutostartValue();
  LoadSettings(values);
  /* Channel A's write, then channel B's, as the start-up applies them. */
  byte = ControlByte(values[2], 1);
  write(handle, &byte, 1, &written);
  byte = ControlByte(values[2], values[3]);
  write(handle, &byte, 1, &written);
  return 0;
}
