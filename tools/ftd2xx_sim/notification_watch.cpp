/*
 * Keeps a list of the windows that the program registers for USB device notifications.
 * WatchNotificationRegistrations searches the ordinary and the delay-load import tables of the
 * program's image and points its slots for the two user32 calls at Register and Unregister. These
 * hand each call on to user32 and keep g_registered in step, and RegisteredWindows reads that
 * list. The set-up must come first, as it creates the lock that the others enter.
 */
#include "notification_watch.h"

#include <dbt.h>

#include <algorithm>
#include <cstring>
#include <utility>

namespace sim {

namespace {

// GUID_DEVINTERFACE_USB_DEVICE {A5DCBF10-6530-11D2-901F-00C04FB951ED}.
constexpr GUID kUsbDeviceInterface = {
    0xA5DCBF10, 0x6530, 0x11D2, {0x90, 0x1F, 0x00, 0xC0, 0x4F, 0xB9, 0x51, 0xED}};

CRITICAL_SECTION g_lock;
// One entry for each registration, so a window that registered twice stands here twice and stays
// listed until both are ended.
std::vector<std::pair<HDEVNOTIFY, HWND>> g_registered;  // guarded by g_lock

// Looks the function up in user32 itself rather than through an import slot, so Register and
// Unregister reach the real call and not themselves.
FARPROC User32Call(const char* name) {
  HMODULE user32 = GetModuleHandleW(L"user32.dll");
  if (!user32) user32 = LoadLibraryW(L"user32.dll");
  return user32 ? GetProcAddress(user32, name) : nullptr;
}

// A service handle is no window and is left out. The type is read through the common header first,
// because only a device-interface filter has the class GUID behind it. With the all-classes flag
// that GUID does not matter.
bool AsksForUsbDevices(LPVOID filter, DWORD flags) {
  if ((flags & DEVICE_NOTIFY_SERVICE_HANDLE) != 0 || !filter) return false;
  const auto* header = static_cast<const DEV_BROADCAST_HDR*>(filter);
  if (header->dbch_devicetype != DBT_DEVTYP_DEVICEINTERFACE) return false;
  const auto* wanted = static_cast<const DEV_BROADCAST_DEVICEINTERFACE_W*>(filter);
  return (flags & DEVICE_NOTIFY_ALL_INTERFACE_CLASSES) != 0 ||
         IsEqualGUID(wanted->dbcc_classguid, kUsbDeviceInterface);
}

HDEVNOTIFY WINAPI Register(HANDLE recipient, LPVOID filter, DWORD flags) {
  using Call = HDEVNOTIFY(WINAPI*)(HANDLE, LPVOID, DWORD);
  const auto call = reinterpret_cast<Call>(
      reinterpret_cast<void*>(User32Call("RegisterDeviceNotificationW")));
  if (!call) return nullptr;
  HDEVNOTIFY registration = call(recipient, filter, flags);
  // Only a registration that user32 accepted is listed; the caller gets user32's answer in either
  // case.
  if (registration && AsksForUsbDevices(filter, flags)) {
    EnterCriticalSection(&g_lock);
    g_registered.emplace_back(registration, static_cast<HWND>(recipient));
    LeaveCriticalSection(&g_lock);
  }
  return registration;
}

BOOL WINAPI Unregister(HDEVNOTIFY registration) {
  // The entry goes before user32 releases the handle. The other way round, another thread could be
  // given the same handle value in between and lose its new entry here.
  EnterCriticalSection(&g_lock);
  std::erase_if(g_registered, [registration](const auto& entry) {
    return entry.first == registration;
  });
  LeaveCriticalSection(&g_lock);
  using Call = BOOL(WINAPI*)(HDEVNOTIFY);
  const auto call = reinterpret_cast<Call>(
      reinterpret_cast<void*>(User32Call("UnregisterDeviceNotification")));
  return call ? call(registration) : FALSE;
}

// The program's image, read as the loader laid it out.
class Image {
 public:
  // A module handle is the address the image is loaded at, and the addresses in its headers and
  // tables count from there.
  explicit Image(HMODULE module) : base_(reinterpret_cast<BYTE*>(module)) {
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base_);
    headers_ = reinterpret_cast<const IMAGE_NT_HEADERS*>(base_ + dos->e_lfanew);
  }

  bool Holds(DWORD rva, DWORD size) const {
    const DWORD image = headers_->OptionalHeader.SizeOfImage;
    // Subtracting avoids the overflow that rva + size could have. In an image of 0x5000 bytes,
    // 0x20 bytes at 0x4FF0 are refused, as only 0x10 remain. An rva of 0 stands for a table that
    // is absent.
    return rva != 0 && rva < image && size <= image - rva;
  }
  // Checks nothing; the range has to be tested with Holds first.
  template <typename T>
  T* At(DWORD rva) const { return reinterpret_cast<T*>(base_ + rva); }
  // A name of at most `most` characters at `rva`, or null.
  const char* Name(DWORD rva, std::size_t most) const {
    if (!Holds(rva, 1)) return nullptr;
    const char* text = At<const char>(rva);
    const std::size_t room = headers_->OptionalHeader.SizeOfImage - rva;
    // The search covers the name and its terminator but stops at the end of the image, so a longer
    // or unterminated name gives null.
    return memchr(text, '\0', std::min(room, most + 1)) ? text : nullptr;
  }
  const IMAGE_NT_HEADERS& Headers() const { return *headers_; }

 private:
  BYTE* base_;
  const IMAGE_NT_HEADERS* headers_;
};

// Import slots may lie in read-only pages, so the page is made writable for the one store and then
// set back. If that is refused, the slot keeps its old target.
void Replace(ULONG_PTR* slot, void* call) {
  DWORD was = 0;
  if (!VirtualProtect(slot, sizeof *slot, PAGE_READWRITE, &was)) return;
  *slot = reinterpret_cast<ULONG_PTR>(call);
  VirtualProtect(slot, sizeof *slot, was, &was);
}

// The slots of a table of user32's calls, beside the table of their names.
void TakeSlots(const Image& image, DWORD namesRva, DWORD slotsRva) {
  // Both tables advance together, as entry n of one names the call in slot n of the other. The
  // names are needed because the slots themselves hold addresses once the image is loaded.
  for (;; namesRva += sizeof(ULONG_PTR), slotsRva += sizeof(ULONG_PTR)) {
    if (!image.Holds(namesRva, sizeof(ULONG_PTR)) || !image.Holds(slotsRva, sizeof(ULONG_PTR))) {
      return;
    }
    const ULONG_PTR entry = *image.At<ULONG_PTR>(namesRva);
    if (entry == 0) return;
    // An import by ordinal carries no name to compare.
    if (IMAGE_SNAP_BY_ORDINAL(entry)) continue;
    // A two-byte hint stands before the name.
    const char* name = image.Name(static_cast<DWORD>(entry) + 2, 64);
    if (!name) continue;
    if (std::strcmp(name, "RegisterDeviceNotificationW") == 0) {
      Replace(image.At<ULONG_PTR>(slotsRva), reinterpret_cast<void*>(&Register));
    } else if (std::strcmp(name, "UnregisterDeviceNotification") == 0) {
      Replace(image.At<ULONG_PTR>(slotsRva), reinterpret_cast<void*>(&Unregister));
    }
  }
}

bool IsUser32(const Image& image, DWORD nameRva) {
  // Sixteen characters are enough for "user32.dll"; the comparison ignores case, since import
  // tables spell it either way.
  const char* name = image.Name(nameRva, 16);
  return name && lstrcmpiA(name, "user32.dll") == 0;
}

void TakeImportSlots(const Image& image) {
  const IMAGE_DATA_DIRECTORY& directory =
      image.Headers().OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  DWORD at = directory.VirtualAddress;
  // A descriptor without a name ends the table. A program with no import directory has the address
  // 0, which Holds refuses, so the loop never starts.
  for (; image.Holds(at, sizeof(IMAGE_IMPORT_DESCRIPTOR)); at += sizeof(IMAGE_IMPORT_DESCRIPTOR)) {
    const auto* import = image.At<const IMAGE_IMPORT_DESCRIPTOR>(at);
    if (import->Name == 0) return;
    if (IsUser32(image, import->Name)) {
      TakeSlots(image, import->OriginalFirstThunk, import->FirstThunk);
    }
  }
}

// MinGW's delay-loading leaves the delay-import directory empty: its
// descriptors are found in the image's sections by their shape (addresses
// relative to the image, each inside it, naming user32.dll).
void TakeDelayImportSlots(const Image& image) {
  const IMAGE_NT_HEADERS& headers = image.Headers();
  // The section table follows the optional header.
  const auto* section = reinterpret_cast<const IMAGE_SECTION_HEADER*>(
      reinterpret_cast<const BYTE*>(&headers.OptionalHeader) +
      headers.FileHeader.SizeOfOptionalHeader);
  for (WORD s = 0; s < headers.FileHeader.NumberOfSections; ++s, ++section) {
    const DWORD start = section->VirtualAddress;
    const DWORD size = section->Misc.VirtualSize;
    // Steps by 4 because the descriptor is made of 4-byte fields and aligned to them.
    for (DWORD at = start; at + sizeof(IMAGE_DELAYLOAD_DESCRIPTOR) <= start + size; at += 4) {
      const auto* delay = image.At<const IMAGE_DELAYLOAD_DESCRIPTOR>(at);
      // Most places tried are not descriptors, so every address is checked to lie in the image
      // before TakeSlots follows it.
      if (delay->Attributes.AllAttributes != 1 || !image.Holds(delay->ModuleHandleRVA, 4) ||
          !image.Holds(delay->ImportAddressTableRVA, 4) ||
          !image.Holds(delay->ImportNameTableRVA, 4) || !IsUser32(image, delay->DllNameRVA)) {
        continue;
      }
      TakeSlots(image, delay->ImportNameTableRVA, delay->ImportAddressTableRVA);
    }
  }
}

}  // namespace

void WatchNotificationRegistrations() {
  InitializeCriticalSection(&g_lock);
  // The null name means the program's own executable, so registrations made by other DLLs are not
  // seen.
  const Image program(GetModuleHandleW(nullptr));
  TakeImportSlots(program);
  TakeDelayImportSlots(program);
}

std::vector<HWND> RegisteredWindows() {
  std::vector<HWND> windows;
  EnterCriticalSection(&g_lock);
  for (const auto& [registration, window] : g_registered) {
    // A window may be destroyed without unregistering, and one may have registered more than once;
    // the first is skipped and the second listed once, so that it is told once.
    if (IsWindow(window) && std::find(windows.begin(), windows.end(), window) == windows.end()) {
      windows.push_back(window);
    }
  }
  LeaveCriticalSection(&g_lock);
  // The caller gets a copy and sends its messages after the lock is released, so a window's thread
  // can register or unregister while it is being told.
  return windows;
}

}  // namespace sim
