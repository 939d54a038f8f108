// The registry as the program sees it: keys opened for full access or for
// reading only, in the program's own view or the 64-bit one, values read with
// their stored type and size. Failures of the Win32 calls come back
// as plain results; the rules about which failure means what live in the core
// (settings/registry_access.h).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace selvix {

enum class RegistryRoot { CurrentUser, LocalMachine };

enum class RegistryType { Dword, String, ExpandString, Binary, Other };

// Default: the view every program of this kind has (for a 32-bit program on
// 64-bit Windows, HKEY_LOCAL_MACHINE\Software is the 32-bit branch).
// Wide64: the 64-bit view, which 64-bit Windows itself reads; ignored by
// 32-bit Windows.
enum class RegistryView { Default, Wide64 };

struct RegistryValue {
  RegistryType type = RegistryType::Other;
  // Bytes as stored; for a text type, the text's size in the system's ANSI
  // code page with its terminator, as a narrow-character read gives it.
  std::uint32_t size = 0;
  std::int32_t dword = 0;  // when type is Dword and size is 4
  std::string text;        // UTF-8, when type is String or ExpandString
  std::vector<std::uint8_t> bytes;  // when type is Binary
};

class RegistryKey {
 public:
  virtual ~RegistryKey() = default;  // closes the key
  virtual std::optional<RegistryValue> Get(const std::string& name) = 0;
  virtual bool SetDword(const std::string& name, std::int32_t value) = 0;
  virtual bool SetString(const std::string& name, const std::string& value) = 0;
  virtual bool DeleteValue(const std::string& name) = 0;
};

class Registry {
 public:
  virtual ~Registry() = default;
  // Opens `path` under `root` in `view` for reading and writing; creates it
  // when `create` is set. Null when the key cannot be opened.
  virtual std::unique_ptr<RegistryKey> Open(RegistryRoot root, const std::string& path,
                                            bool create, RegistryView view) = 0;
  // Opens an existing key in `view` with the right to read its values and
  // nothing more: a user who may not change the key can still read it.
  // Writes through the key fail. Null when the key cannot be opened.
  virtual std::unique_ptr<RegistryKey> OpenToRead(RegistryRoot root, const std::string& path,
                                                  RegistryView view) = 0;
  // Deletes the key with all its values and subkeys; its parent stays.
  virtual bool DeleteTree(RegistryRoot root, const std::string& path) = 0;
};

}  // namespace selvix
