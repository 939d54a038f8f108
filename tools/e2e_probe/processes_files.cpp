// The probe's view of processes and files: the running selvix.exe, programs
// started the way Windows starts a Run entry at logon, named objects in the
// program's way, the system's folders and the attributes of files, all as a
// program in the prefix sees them.
#include <windows.h>
#include <shlobj.h>
#include <tlhelp32.h>
#include <aclapi.h>
#include <sddl.h>

#include <map>
#include <string>
#include <vector>

#include "../ftd2xx_sim/process_run.h"
#include "probe.h"

namespace probe {

namespace {

// The processes `launch` started, by pid, kept open for their exit codes.
std::map<DWORD, HANDLE>& Launched() {
  static std::map<DWORD, HANDLE> launched;
  return launched;
}

// The named objects `hold-object` holds, by name.
std::map<std::wstring, HANDLE>& Held() {
  static std::map<std::wstring, HANDLE> held;
  return held;
}

// A mutex whose security grants nothing to anyone (an empty access list):
// to every other process it looks as one created under another token does.
HANDLE CreateDeniedMutex(const std::wstring& name) {
  SECURITY_DESCRIPTOR descriptor = {};
  ACL empty = {};
  if (!InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION) ||
      !InitializeAcl(&empty, sizeof empty, ACL_REVISION) ||
      !SetSecurityDescriptorDacl(&descriptor, TRUE, &empty, FALSE)) {
    Fail(L"security descriptor: " + ErrorText(GetLastError()));
  }
  SECURITY_ATTRIBUTES attributes = {sizeof attributes, &descriptor, FALSE};
  return CreateMutexW(&attributes, FALSE, name.c_str());
}

bool SameName(const std::wstring& entry, const std::wstring& name) {
  const std::size_t equals = entry.find(L'=', 1);
  return equals != std::wstring::npos &&
         CompareStringOrdinal(entry.c_str(), static_cast<int>(equals), name.c_str(),
                              static_cast<int>(name.size()), TRUE) == CSTR_EQUAL;
}

// The probe's own environment with `overrides` (NAME=VALUE) put in, as an
// environment block.
std::vector<wchar_t> EnvironmentWith(const std::vector<std::wstring>& overrides) {
  std::vector<std::wstring> entries;
  wchar_t* block = GetEnvironmentStringsW();
  for (const wchar_t* p = block; p != nullptr && *p != L'\0'; p += wcslen(p) + 1) entries.emplace_back(p);
  FreeEnvironmentStringsW(block);
  for (const std::wstring& entry : overrides) {
    const std::size_t equals = entry.find(L'=', 1);
    if (equals == std::wstring::npos) Fail(L"--env wants NAME=VALUE: " + entry);
    const std::wstring name = entry.substr(0, equals);
    std::vector<std::wstring> kept;
    for (const std::wstring& old : entries) {
      if (!SameName(old, name)) kept.push_back(old);
    }
    kept.push_back(entry);
    entries.swap(kept);
  }
  std::vector<wchar_t> out;
  for (const std::wstring& entry : entries) {
    out.insert(out.end(), entry.begin(), entry.end());
    out.push_back(L'\0');
  }
  out.push_back(L'\0');
  return out;
}

}  // namespace

std::vector<DWORD> SelvixPids() {
  std::vector<DWORD> pids;
  const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) Fail(L"CreateToolhelp32Snapshot: " + ErrorText(GetLastError()));
  PROCESSENTRY32W entry = {};
  entry.dwSize = sizeof entry;
  for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry)) {
    if (lstrcmpiW(entry.szExeFile, L"selvix.exe") == 0) pids.push_back(entry.th32ProcessID);
  }
  CloseHandle(snapshot);
  return pids;
}

void DescribePids(const std::vector<DWORD>& pids, Json* json) {
  json->BeginArray();
  for (DWORD pid : pids) json->Int(pid);
  json->EndArray();
}

std::wstring Wide(const std::string& ascii) { return std::wstring(ascii.begin(), ascii.end()); }

// "<pid> <created>" of each selvix.exe, as the simulator's log gives its
// runs; a process that is gone by the time it is opened is left out.
std::vector<std::wstring> SelvixRuns() {
  std::vector<std::wstring> runs;
  for (DWORD pid : SelvixPids()) {
    const HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
    if (process == nullptr) continue;
    runs.push_back(Wide(sim::RunOf(process, pid)));
    CloseHandle(process);
  }
  return runs;
}

void DescribeRuns(Json* json) {
  json->Key("selvix_runs");
  json->BeginArray();
  for (const std::wstring& run : SelvixRuns()) json->String(run);
  json->EndArray();
}

void PsCommand(const Args&, Json* json) {
  json->Key("selvix_pids");
  DescribePids(SelvixPids(), json);
  DescribeRuns(json);
}

// Terminates every selvix.exe and waits (up to 5 s each) until they are gone.
void KillSelvixCommand(const Args&, Json* json) {
  std::vector<DWORD> killed;
  std::vector<HANDLE> waiting;
  for (DWORD pid : SelvixPids()) {
    const HANDLE process = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, pid);
    if (process == nullptr) continue;
    if (TerminateProcess(process, 1)) {
      killed.push_back(pid);
      waiting.push_back(process);
    } else {
      CloseHandle(process);
    }
  }
  for (HANDLE process : waiting) {
    WaitForSingleObject(process, 5000);
    CloseHandle(process);
  }
  json->Key("killed");
  DescribePids(killed, json);
  json->Key("selvix_pids");
  DescribePids(SelvixPids(), json);
}

// The Windows, system and desktop folders; public_desktop is the one every
// user's desktop shows too.
void FoldersCommand(const Args&, Json* json) {
  wchar_t windows[MAX_PATH] = {};
  wchar_t system[MAX_PATH] = {};
  if (GetWindowsDirectoryW(windows, MAX_PATH) == 0) Fail(L"GetWindowsDirectory: " + ErrorText(GetLastError()));
  if (GetSystemDirectoryW(system, MAX_PATH) == 0) Fail(L"GetSystemDirectory: " + ErrorText(GetLastError()));
  json->Key("windows").String(windows);
  json->Key("system").String(system);
  const struct {
    const char* name;
    int folder;
  } kDesktops[] = {{"desktop", CSIDL_DESKTOPDIRECTORY}, {"public_desktop", CSIDL_COMMON_DESKTOPDIRECTORY}};
  for (const auto& desktop : kDesktops) {
    wchar_t path[MAX_PATH] = {};
    const HRESULT result = SHGetFolderPathW(nullptr, desktop.folder, nullptr, SHGFP_TYPE_CURRENT, path);
    if (result != S_OK) Fail(L"SHGetFolderPath: " + ErrorText(static_cast<DWORD>(result)));
    json->Key(desktop.name).String(path);
  }
}

// The computer's name, as a program asks for it, and its DNS host name.
void ComputerCommand(const Args&, Json* json) {
  wchar_t name[MAX_COMPUTERNAME_LENGTH + 1] = {};
  DWORD size = MAX_COMPUTERNAME_LENGTH + 1;
  if (!GetComputerNameW(name, &size)) Fail(L"GetComputerName: " + ErrorText(GetLastError()));
  wchar_t host[256] = {};
  DWORD hostSize = 256;
  if (!GetComputerNameExW(ComputerNameDnsHostname, host, &hostSize)) {
    Fail(L"GetComputerNameEx: " + ErrorText(GetLastError()));
  }
  json->Key("name").String(name);
  json->Key("dns_host").String(host);
}

// Creates a named object and holds it until release-object: KIND is
// denied-mutex (a mutex no other process may open), event (an object of
// another type than a mutex under that name), section (a file mapping of a
// page, all zeros, that the program may open too) or file (NAME is an
// existing file's path, held open so that nobody may write it).
void HoldObjectCommand(const Args& args, Json* json) {
  const std::wstring& name = args.positional[0];
  const std::wstring& kind = args.positional[1];
  if (Held().count(name) != 0) Fail(L"already held: " + name);
  HANDLE object = nullptr;
  if (kind == L"denied-mutex") {
    object = CreateDeniedMutex(name);
  } else if (kind == L"event") {
    object = CreateEventW(nullptr, TRUE, FALSE, name.c_str());
  } else if (kind == L"section") {
    object = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 4096, name.c_str());
  } else if (kind == L"file") {
    // Open to read, sharing reading alone: nobody may write the file, as
    // while Windows runs it as a program (a copy in another session).
    object = CreateFileW(name.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (object == INVALID_HANDLE_VALUE) object = nullptr;
  } else {
    Fail(L"no kind " + kind);
  }
  if (object == nullptr) Fail(L"creating " + name + L": " + ErrorText(GetLastError()));
  if (GetLastError() == ERROR_ALREADY_EXISTS) {
    CloseHandle(object);
    Fail(name + L" exists already");
  }
  Held()[name] = object;
  json->Key("name").String(name);
}

void ReleaseObjectCommand(const Args& args, Json* json) {
  const auto found = Held().find(args.positional[0]);
  json->Key("held").Bool(found != Held().end());
  if (found == Held().end()) return;
  CloseHandle(found->second);
  Held().erase(found);
}

// A named section (file mapping) as another program of the same user meets
// it: whether it is there, its first SIZE bytes in hex when it may be read,
// whether it may be opened to write, and its access list as SDDL beside the
// probe's own user.
void SectionCommand(const Args& args, Json* json) {
  const std::wstring& name = args.positional[0];
  const SIZE_T size = static_cast<SIZE_T>(ParseNumber(args.positional[1]));
  const HANDLE section = OpenFileMappingW(FILE_MAP_READ | READ_CONTROL, FALSE, name.c_str());
  json->Key("exists").Bool(section != nullptr);
  if (section == nullptr) {
    json->Key("error").Int(GetLastError());
    return;
  }
  std::wstring hex;
  if (const void* view = MapViewOfFile(section, FILE_MAP_READ, 0, 0, size)) {
    const auto* bytes = static_cast<const unsigned char*>(view);
    for (SIZE_T i = 0; i < size; ++i) {
      wchar_t pair[3] = {};
      swprintf(pair, 3, L"%02x", bytes[i]);
      hex += pair;
    }
    UnmapViewOfFile(view);
  }
  json->Key("bytes").String(hex);
  const HANDLE writable = OpenFileMappingW(FILE_MAP_WRITE, FALSE, name.c_str());
  json->Key("writable").Bool(writable != nullptr);
  if (writable != nullptr) CloseHandle(writable);
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  wchar_t* sddl = nullptr;
  if (GetSecurityInfo(section, SE_KERNEL_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, nullptr,
                      nullptr, &descriptor) == ERROR_SUCCESS &&
      ConvertSecurityDescriptorToStringSecurityDescriptorW(descriptor, SDDL_REVISION_1,
                                                           DACL_SECURITY_INFORMATION, &sddl, nullptr)) {
    json->Key("access").String(sddl);
    LocalFree(sddl);
  }
  if (descriptor != nullptr) LocalFree(descriptor);
  CloseHandle(section);
  HANDLE token = nullptr;
  if (OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) {
    unsigned char user[256] = {};
    DWORD length = 0;
    wchar_t* sid = nullptr;
    if (GetTokenInformation(token, TokenUser, user, sizeof user, &length) &&
        ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(user)->User.Sid, &sid)) {
      json->Key("user").String(sid);
      LocalFree(sid);
    }
    CloseHandle(token);
  }
}

// A file's attributes, or that it is missing.
void FileAttrsCommand(const Args& args, Json* json) {
  const DWORD attributes = GetFileAttributesW(args.positional[0].c_str());
  json->Key("exists").Bool(attributes != INVALID_FILE_ATTRIBUTES);
  json->Key("attributes").Int(attributes == INVALID_FILE_ATTRIBUTES ? -1 : static_cast<long long>(attributes));
  if (attributes == INVALID_FILE_ATTRIBUTES) json->Key("error").Int(GetLastError());
}

void SetFileAttrsCommand(const Args& args, Json* json) {
  const DWORD attributes = static_cast<DWORD>(ParseNumber(args.positional[1]));
  if (!SetFileAttributesW(args.positional[0].c_str(), attributes)) {
    Fail(L"SetFileAttributes: " + ErrorText(GetLastError()));
  }
  json->Key("attributes").Int(GetFileAttributesW(args.positional[0].c_str()));
}

// Windows runs each Run entry of the registry at logon as a command line,
// with no application name: the program is whatever the command line's
// first token names. Starts COMMAND_LINE so, in DIR, with the --env
// variables added to the probe's environment; answers at once with its pid
// (see `process` for its end).
void LaunchCommand(const Args& args, Json* json) {
  const std::wstring& command_line = args.positional[0];
  std::vector<wchar_t> writable(command_line.begin(), command_line.end());
  writable.push_back(L'\0');
  const wchar_t* folder = args.positional.size() == 2 ? args.positional[1].c_str() : nullptr;
  std::vector<wchar_t> environment = EnvironmentWith(args.env);
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  if (!CreateProcessW(nullptr, writable.data(), nullptr, nullptr, FALSE, CREATE_UNICODE_ENVIRONMENT,
                      environment.data(), folder, &startup, &process)) {
    Fail(L"CreateProcess: " + ErrorText(GetLastError()));
  }
  CloseHandle(process.hThread);
  Launched()[process.dwProcessId] = process.hProcess;
  json->Key("command_line").String(command_line);
  json->Key("pid").Int(process.dwProcessId);
  json->Key("run").String(Wide(sim::RunOf(process.hProcess, process.dwProcessId)));
}

// Whether a process `launch` started still runs, and its exit code once it
// has ended; --wait MS waits up to that long for its end.
void ProcessCommand(const Args& args, Json* json) {
  const DWORD pid = static_cast<DWORD>(ParseNumber(args.positional[0]));
  const auto found = Launched().find(pid);
  if (found == Launched().end()) Fail(L"no process " + args.positional[0] + L" started by launch");
  const DWORD waited = WaitForSingleObject(found->second, static_cast<DWORD>(args.wait_ms));
  json->Key("pid").Int(pid);
  json->Key("running").Bool(waited == WAIT_TIMEOUT);
  json->Key("exit_code");
  DWORD exit_code = 0;
  if (waited != WAIT_TIMEOUT && GetExitCodeProcess(found->second, &exit_code)) {
    json->Int(exit_code);
  } else {
    json->Null();
  }
}

}  // namespace probe
