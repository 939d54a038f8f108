#include "win32/win32_registry.h"

#include <windows.h>

#include <vector>

#include "win32/text.h"

namespace selvix::win32 {

namespace {

HKEY RootKey(RegistryRoot root) {
  return root == RegistryRoot::CurrentUser ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE;
}

REGSAM ViewOf(RegistryView view) { return view == RegistryView::Wide64 ? KEY_WOW64_64KEY : 0; }

RegistryType TypeOf(DWORD type) {
  switch (type) {
    case REG_DWORD: return RegistryType::Dword;
    case REG_SZ: return RegistryType::String;
    case REG_EXPAND_SZ: return RegistryType::ExpandString;
    case REG_BINARY: return RegistryType::Binary;
    default: return RegistryType::Other;
  }
}

// The size a text takes in the system's ANSI code page, its terminator
// included: what a narrow-character read of the value reports.
DWORD AnsiSizeWithTerminator(const wchar_t* text, std::size_t length) {
  if (length == 0) return 1;
  const int bytes = WideCharToMultiByte(CP_ACP, 0, text, static_cast<int>(length), nullptr, 0,
                                        nullptr, nullptr);
  return static_cast<DWORD>(bytes) + 1;
}

class Win32Key : public RegistryKey {
 public:
  explicit Win32Key(HKEY key) : key_(key) {}
  ~Win32Key() override { RegCloseKey(key_); }
  Win32Key(const Win32Key&) = delete;
  Win32Key& operator=(const Win32Key&) = delete;

  std::optional<RegistryValue> Get(const std::string& name) override {
    const std::wstring wideName = Wide(name);
    DWORD type = 0;
    DWORD size = 0;
    if (RegQueryValueExW(key_, wideName.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS) {
      return std::nullopt;
    }
    std::vector<BYTE> data(size + sizeof(wchar_t));  // room for a missing terminator
    DWORD read = size;
    if (RegQueryValueExW(key_, wideName.c_str(), nullptr, &type, data.data(), &read) !=
        ERROR_SUCCESS) {
      return std::nullopt;
    }
    RegistryValue value;
    value.type = TypeOf(type);
    value.size = read;
    if (value.type == RegistryType::Dword && read == sizeof(DWORD)) {
      DWORD dword = 0;
      CopyMemory(&dword, data.data(), sizeof dword);
      value.dword = static_cast<std::int32_t>(dword);
    } else if (value.type == RegistryType::String || value.type == RegistryType::ExpandString) {
      const wchar_t* text = reinterpret_cast<const wchar_t*>(data.data());
      std::size_t length = read / sizeof(wchar_t);
      while (length > 0 && text[length - 1] == L'\0') --length;
      value.text = Utf8(std::wstring(text, length));
      if (read > 0) value.size = AnsiSizeWithTerminator(text, length);
    } else if (value.type == RegistryType::Binary) {
      value.bytes.assign(data.data(), data.data() + read);
    }
    return value;
  }

  bool SetDword(const std::string& name, std::int32_t value) override {
    const DWORD data = static_cast<DWORD>(value);
    return RegSetValueExW(key_, Wide(name).c_str(), 0, REG_DWORD,
                          reinterpret_cast<const BYTE*>(&data), sizeof data) == ERROR_SUCCESS;
  }

  bool SetString(const std::string& name, const std::string& value) override {
    const std::wstring data = Wide(value);
    const DWORD bytes = static_cast<DWORD>((data.size() + 1) * sizeof(wchar_t));
    return RegSetValueExW(key_, Wide(name).c_str(), 0, REG_SZ,
                          reinterpret_cast<const BYTE*>(data.c_str()), bytes) == ERROR_SUCCESS;
  }

  bool DeleteValue(const std::string& name) override {
    return RegDeleteValueW(key_, Wide(name).c_str()) == ERROR_SUCCESS;
  }

 private:
  HKEY key_;
};

}  // namespace

std::unique_ptr<RegistryKey> Win32Registry::Open(RegistryRoot root, const std::string& path,
                                                 bool create, RegistryView view) {
  HKEY key = nullptr;
  const std::wstring widePath = Wide(path);
  const REGSAM access = KEY_ALL_ACCESS | ViewOf(view);
  const LONG status =
      create ? RegCreateKeyExW(RootKey(root), widePath.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                               access, nullptr, &key, nullptr)
             : RegOpenKeyExW(RootKey(root), widePath.c_str(), 0, access, &key);
  if (status != ERROR_SUCCESS) return nullptr;
  return std::make_unique<Win32Key>(key);
}

std::unique_ptr<RegistryKey> Win32Registry::OpenToRead(RegistryRoot root, const std::string& path,
                                                       RegistryView view) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(RootKey(root), Wide(path).c_str(), 0, KEY_QUERY_VALUE | ViewOf(view), &key) !=
      ERROR_SUCCESS) {
    return nullptr;
  }
  return std::make_unique<Win32Key>(key);
}

bool Win32Registry::DeleteTree(RegistryRoot root, const std::string& path) {
  // Deletes the subkeys deepest first, then the key itself; the parent stays.
  return RegDeleteTreeW(RootKey(root), Wide(path).c_str()) == ERROR_SUCCESS;
}

}  // namespace selvix::win32
