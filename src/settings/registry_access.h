// The registry accessor every registry operation uses: open one key, read or
// write typed values, close it. Reads and writes that fail raise
// RegistryError with the value's name in its text.
#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <optional>
#include <string>
#include <vector>

#include "ports/registry.h"

namespace selvix {

class RegistryError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class RegistryAccess {
 public:
  RegistryAccess(Registry& registry, RegistryRoot root, RegistryView view = RegistryView::Default)
      : registry_(registry), root_(root), view_(view) {}

  bool OpenKey(const std::string& path, bool create);
  // Opens an existing key with read rights only.
  bool OpenKeyToRead(const std::string& path);
  void CloseKey() { key_.reset(); }

  bool ValueExists(const std::string& name);
  // A value of another type whose data fits in four bytes: "Invalid data
  // type"; a longer one, or none: "Failed to get data".
  std::int32_t ReadInteger(const std::string& name);
  bool ReadBool(const std::string& name) { return ReadInteger(name) != 0; }
  // A missing or empty value reads as the empty text; a non-empty value of a
  // non-text type raises "Invalid data type".
  std::string ReadString(const std::string& name);
  // The same, except that a value of a non-text type raises "Invalid data
  // type" even when it is empty.
  std::string ReadTextTyped(const std::string& name);
  // The data of a binary value; none, and no failure, when the key is not
  // open or the value is missing or of another type.
  std::optional<std::vector<std::uint8_t>> ReadBinary(const std::string& name);

  void WriteInteger(const std::string& name, std::int32_t value);
  void WriteBool(const std::string& name, bool value) { WriteInteger(name, value ? 1 : 0); }
  void WriteString(const std::string& name, const std::string& value);
  bool DeleteValue(const std::string& name);

 private:
  RegistryKey& Key(const std::string& name);
  std::string ReadText(const std::string& name, bool emptyOfAnyType);

  Registry& registry_;
  RegistryRoot root_;
  RegistryView view_;
  std::unique_ptr<RegistryKey> key_;
};

}  // namespace selvix
