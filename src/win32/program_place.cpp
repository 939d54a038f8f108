#include "win32/program_place.h"

#include <windows.h>
#include <aclapi.h>
#include <sddl.h>

#include <vector>

namespace selvix::win32 {

namespace {

// Windows' installer service, which owns the system's own files.
constexpr wchar_t kTrustedInstallerSid[] =
    L"S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464";

// The rights that let a holder change a file or folder: write it or add
// files to it, delete it or what it holds, change its rights or its owner.
constexpr ACCESS_MASK kChangeRights = FILE_WRITE_DATA | FILE_APPEND_DATA | FILE_DELETE_CHILD |
                                      DELETE | WRITE_DAC | WRITE_OWNER | GENERIC_WRITE |
                                      GENERIC_ALL | MAXIMUM_ALLOWED;

Trustee TrusteeOf(PSID sid) {
  const struct {
    WELL_KNOWN_SID_TYPE type;
    Trustee trustee;
  } kKnown[] = {
      {WinBuiltinAdministratorsSid, Trustee::Administrators},
      {WinLocalSystemSid, Trustee::LocalSystem},
      {WinBuiltinUsersSid, Trustee::Users},
      {WinAuthenticatedUserSid, Trustee::AuthenticatedUsers},
      {WinWorldSid, Trustee::Everyone},
      {WinInteractiveSid, Trustee::Interactive},
  };
  if (sid == nullptr || !IsValidSid(sid)) return Trustee::Other;
  for (const auto& known : kKnown) {
    if (IsWellKnownSid(sid, known.type)) return known.trustee;
  }
  wchar_t* text = nullptr;
  if (!ConvertSidToStringSidW(sid, &text)) return Trustee::Other;
  const bool installer = lstrcmpiW(text, kTrustedInstallerSid) == 0;
  LocalFree(text);
  return installer ? Trustee::TrustedInstaller : Trustee::Other;
}

// The SID of an allowing entry: after the mask in the plain and callback
// kinds, after the object types in the object kinds.
PSID SidOf(ACE_HEADER* header) {
  switch (header->AceType) {
    case ACCESS_ALLOWED_ACE_TYPE:
    case ACCESS_ALLOWED_CALLBACK_ACE_TYPE:
      return &reinterpret_cast<ACCESS_ALLOWED_ACE*>(header)->SidStart;
    case ACCESS_ALLOWED_OBJECT_ACE_TYPE:
    case ACCESS_ALLOWED_CALLBACK_OBJECT_ACE_TYPE: {
      auto* ace = reinterpret_cast<ACCESS_ALLOWED_OBJECT_ACE*>(header);
      BYTE* at = reinterpret_cast<BYTE*>(&ace->ObjectType);
      if (ace->Flags & ACE_OBJECT_TYPE_PRESENT) at += sizeof(GUID);
      if (ace->Flags & ACE_INHERITED_OBJECT_TYPE_PRESENT) at += sizeof(GUID);
      return reinterpret_cast<PSID>(at);
    }
    default:
      return nullptr;  // denying and audit entries give no right
  }
}

ObjectRights RightsOf(const std::wstring& path) {
  ObjectRights rights;
  PSID owner = nullptr;
  PACL list = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (GetNamedSecurityInfoW(path.c_str(), SE_FILE_OBJECT,
                            OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, &owner,
                            nullptr, &list, nullptr, &descriptor) != ERROR_SUCCESS) {
    return rights;
  }
  rights.read = true;
  rights.owner = TrusteeOf(owner);
  if (list == nullptr) {
    rights.writers.push_back(Trustee::Everyone);
  } else {
    for (DWORD i = 0; i < list->AceCount; ++i) {
      ACE_HEADER* header = nullptr;
      if (!GetAce(list, i, reinterpret_cast<void**>(&header))) {
        rights.read = false;
        break;
      }
      // Entries only for what the folder will hold do not apply to it.
      if (header->AceFlags & INHERIT_ONLY_ACE) continue;
      const PSID sid = SidOf(header);
      // Every allowing kind keeps its mask right after the header.
      if (sid && (reinterpret_cast<ACCESS_ALLOWED_ACE*>(header)->Mask & kChangeRights)) {
        rights.writers.push_back(TrusteeOf(sid));
      }
    }
  }
  LocalFree(descriptor);
  return rights;
}

// The long form of a path (a short 8.3 name would not compare).
std::wstring LongPath(const std::wstring& path) {
  const DWORD size = GetLongPathNameW(path.c_str(), nullptr, 0);
  if (size == 0) return path;
  std::vector<wchar_t> buffer(size);
  const DWORD length = GetLongPathNameW(path.c_str(), buffer.data(), size);
  return length == 0 || length >= size ? path : std::wstring(buffer.data(), length);
}

// The system's Program Files folder for this program (the 32-bit one on
// 64-bit Windows), as the machine-wide registry has it, which only
// administrators may change; empty when it cannot be read.
std::wstring ProgramFilesFolder() {
  wchar_t buffer[MAX_PATH] = {};
  DWORD size = sizeof buffer;
  if (RegGetValueW(HKEY_LOCAL_MACHINE, L"Software\\Microsoft\\Windows\\CurrentVersion",
                   L"ProgramFilesDir", RRF_RT_REG_SZ, nullptr, buffer, &size) != ERROR_SUCCESS) {
    return std::wstring();
  }
  return LongPath(buffer);
}

// Whether `folder` lies below `root` (not `root` itself), ignoring case.
bool Below(const std::wstring& folder, std::wstring root) {
  if (root.empty()) return false;
  if (root.back() != L'\\') root += L'\\';
  return folder.size() > root.size() &&
         CompareStringOrdinal(folder.c_str(), static_cast<int>(root.size()), root.c_str(),
                              static_cast<int>(root.size()), TRUE) == CSTR_EQUAL;
}

}  // namespace

ProgramPlace ReadProgramPlace(const std::wstring& executablePath) {
  ProgramPlace place;
  const std::wstring file = LongPath(executablePath);
  const std::size_t separator = file.find_last_of(L'\\');
  if (separator == std::wstring::npos) return place;
  const std::wstring folder = file.substr(0, separator);
  place.underProgramFiles = Below(folder, ProgramFilesFolder());
  // A drive's root folder is named with its backslash.
  place.folder = RightsOf(folder.size() == 2 ? folder + L'\\' : folder);
  place.file = RightsOf(file);
  return place;
}

}  // namespace selvix::win32
