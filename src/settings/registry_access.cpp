#include "settings/registry_access.h"

#include <utility>

#include "domain/texts.h"

namespace selvix {

namespace {

RegistryError Failure(const char* format, const std::string& name) {
  return RegistryError(texts::Filled(format, name));
}

constexpr std::uint32_t kIntegerSize = 4;

}  // namespace

bool RegistryAccess::OpenKey(const std::string& path, bool create) {
  // The result replaces the old key even when it is null, so a failed open leaves no earlier key
  // in use.
  key_ = registry_.Open(root_, path, create, view_);
  return key_ != nullptr;
}

bool RegistryAccess::OpenKeyToRead(const std::string& path) {
  key_ = registry_.OpenToRead(root_, path, view_);
  return key_ != nullptr;
}

RegistryKey& RegistryAccess::Key(const std::string& name) {
  if (!key_) throw Failure(texts::kFailedToGetData, name);
  return *key_;
}

bool RegistryAccess::ValueExists(const std::string& name) {
  return key_ && key_->Get(name).has_value();
}

std::int32_t RegistryAccess::ReadInteger(const std::string& name) {
  const std::optional<RegistryValue> value = Key(name).Get(name);
  // Size is tested before type: an 8-byte binary value reports failed data, a 2-byte one an
  // invalid type.
  if (!value || value->size > kIntegerSize) throw Failure(texts::kFailedToGetData, name);
  if (value->type != RegistryType::Dword) throw Failure(texts::kInvalidDataType, name);
  return value->dword;
}

std::string RegistryAccess::ReadString(const std::string& name) { return ReadText(name, true); }

std::string RegistryAccess::ReadTextTyped(const std::string& name) {
  return ReadText(name, false);
}

std::string RegistryAccess::ReadText(const std::string& name, bool emptyOfAnyType) {
  if (!key_) return {};
  const std::optional<RegistryValue> value = key_->Get(name);
  if (!value || (emptyOfAnyType && value->size == 0)) return {};
  if (value->type != RegistryType::String && value->type != RegistryType::ExpandString) {
    throw Failure(texts::kInvalidDataType, name);
  }
  return value->text;
}

std::optional<std::vector<std::uint8_t>> RegistryAccess::ReadBinary(const std::string& name) {
  if (!key_) return std::nullopt;
  std::optional<RegistryValue> value = key_->Get(name);
  if (!value || value->type != RegistryType::Binary) return std::nullopt;
  return std::move(value->bytes);
}

void RegistryAccess::WriteInteger(const std::string& name, std::int32_t value) {
  if (!key_ || !key_->SetDword(name, value)) throw Failure(texts::kFailedToSetData, name);
}

void RegistryAccess::WriteString(const std::string& name, const std::string& value) {
  if (!key_ || !key_->SetString(name, value)) throw Failure(texts::kFailedToSetData, name);
}

bool RegistryAccess::DeleteValue(const std::string& name) {
  return key_ && key_->DeleteValue(name);
}

}  // namespace selvix
