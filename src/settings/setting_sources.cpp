#include "settings/setting_sources.h"

#include <memory>

#include "domain/names.h"
#include "ports/registry.h"

namespace selvix {

namespace {

std::optional<std::int32_t> DwordOf(const std::optional<RegistryValue>& value,
                                    const SettingSources::Check& valid) {
  if (!value || value->type != RegistryType::Dword || value->size != 4) return std::nullopt;
  if (!valid(value->dword)) return std::nullopt;
  return value->dword;
}

}  // namespace

std::optional<RegistryValue> SettingSources::Read(const char* key, const std::string& name) const {
  const std::unique_ptr<RegistryKey> opened =
      registry_.OpenToRead(RegistryRoot::LocalMachine, key, RegistryView::Default);
  if (!opened) return std::nullopt;
  return opened->Get(name);
}

std::optional<RegistryValue> SettingSources::Policy(const std::string& name) const {
  return Read(names::kPolicyKey, name);
}

std::optional<RegistryValue> SettingSources::Machine(const std::string& name) const {
  return Read(names::kSettingsKey, name);
}

std::optional<std::int32_t> SettingSources::PolicyDword(const std::string& name,
                                                        const Check& valid) const {
  return DwordOf(Policy(name), valid);
}

std::optional<std::int32_t> SettingSources::MachineDword(const std::string& name,
                                                         const Check& valid) const {
  return DwordOf(Machine(name), valid);
}

}  // namespace selvix
