#include "win32/command_key_section.h"

#include <ntsecapi.h>
#include <sddl.h>

#include <cstring>
#include <string>
#include <vector>

#include "domain/names.h"
#include "win32/text.h"

namespace selvix::win32 {

namespace {

// What the section holds. A process of 0 (none is) means not written yet.
struct KeyBlock {
  DWORD process;
  DWORD window;  // the window's handle, the same 32 bits in every process
  CommandKey key;
};

std::wstring SectionName() { return Wide(names::kCommandKeyName); }

// The user this process runs as, as a SID string ("S-1-5-21-...").
std::optional<std::string> ProcessUserSid() {
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return std::nullopt;
  DWORD size = 0;
  GetTokenInformation(token, TokenUser, nullptr, 0, &size);
  std::vector<unsigned char> user(size);
  std::optional<std::string> sid;
  wchar_t* text = nullptr;
  if (size != 0 && GetTokenInformation(token, TokenUser, user.data(), size, &size) &&
      ConvertSidToStringSidW(reinterpret_cast<const TOKEN_USER*>(user.data())->User.Sid, &text)) {
    sid = Utf8(text);
    LocalFree(text);
  }
  CloseHandle(token);
  return sid;
}

// A new section with the key's security; null when it cannot be made, or
// when the name is another's already (then it is closed again).
HANDLE CreateSection() {
  const std::optional<std::string> sid = ProcessUserSid();
  if (!sid) return nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(Wide(CommandKeySecurity(*sid)).c_str(),
                                                            SDDL_REVISION_1, &descriptor, nullptr)) {
    return nullptr;
  }
  SECURITY_ATTRIBUTES attributes = {sizeof attributes, descriptor, FALSE};
  SetLastError(ERROR_SUCCESS);
  const HANDLE section = CreateFileMappingW(INVALID_HANDLE_VALUE, &attributes, PAGE_READWRITE, 0,
                                            sizeof(KeyBlock), SectionName().c_str());
  const bool existed = GetLastError() == ERROR_ALREADY_EXISTS;
  LocalFree(descriptor);
  if (section && existed) {
    CloseHandle(section);
    return nullptr;
  }
  return section;
}

}  // namespace

CommandKeySection::~CommandKeySection() { Close(); }

void CommandKeySection::Close() {
  if (section_) CloseHandle(section_);
  section_ = nullptr;
}

std::optional<CommandKey> CommandKeySection::Publish(HWND window) {
  if (section_) return std::nullopt;
  CommandKey key{};
  if (!RtlGenRandom(key.data(), static_cast<ULONG>(key.size()))) return std::nullopt;
  const HANDLE section = CreateSection();
  if (!section) return std::nullopt;
  void* view = MapViewOfFile(section, FILE_MAP_WRITE, 0, 0, sizeof(KeyBlock));
  if (!view) {
    CloseHandle(section);
    return std::nullopt;
  }
  const KeyBlock block = {GetCurrentProcessId(), HandleToULong(window), key};
  std::memcpy(view, &block, sizeof block);
  UnmapViewOfFile(view);
  section_ = section;
  return key;
}

PublishedKey ReadPublishedKey() {
  PublishedKey published;
  const HANDLE section = OpenFileMappingW(FILE_MAP_READ, FALSE, SectionName().c_str());
  if (!section) {
    if (GetLastError() != ERROR_FILE_NOT_FOUND) published.state = PublishedKey::State::Refused;
    return published;
  }
  KeyBlock block{};
  const void* view = MapViewOfFile(section, FILE_MAP_READ, 0, 0, sizeof block);
  if (view) {
    std::memcpy(&block, view, sizeof block);
    UnmapViewOfFile(view);
  }
  CloseHandle(section);
  if (!view) {
    published.state = PublishedKey::State::Refused;
  } else if (block.process != 0) {
    published = {PublishedKey::State::Found, static_cast<HWND>(ULongToHandle(block.window)),
                 block.process, block.key};
  }
  return published;
}

}  // namespace selvix::win32
