#include "settings/setting_sources.h"

#include <memory>
#include <utility>

#include "domain/names.h"
#include "ports/registry.h"

namespace selvix {

namespace {

std::optional<std::int32_t> DwordOf(const std::optional<RegistryValue>& value,
                                    const SettingSources::Check& valid) {
  // The caller's check runs only on a whole four-byte REG_DWORD, so it never sees data of another
  // type or size.
  if (!value || value->type != RegistryType::Dword || value->size != 4) return std::nullopt;
  if (!valid(value->dword)) return std::nullopt;
  return value->dword;
}

}  // namespace

std::optional<RegistryValue> SettingSources::Read(const char* key, RegistryView view,
                                                  const std::string& name) const {
  const std::unique_ptr<RegistryKey> opened =
      registry_.OpenToRead(RegistryRoot::LocalMachine, key, view);
  if (!opened) return std::nullopt;
  return opened->Get(name);
}

std::optional<RegistryValue> SettingSources::Policy(const std::string& name) const {
  // Group Policy writes the machine's policies in the 64-bit view of 64-bit
  // Windows (the same key on 32-bit Windows).
  return Read(names::kPolicyKey, RegistryView::Wide64, name);
}

std::optional<RegistryValue> SettingSources::User(const std::string& name) const {
  const std::unique_ptr<RegistryKey> opened =
      registry_.OpenToRead(RegistryRoot::CurrentUser, names::kSettingsKey, RegistryView::Default);
  return opened ? opened->Get(name) : std::nullopt;
}

std::optional<RegistryValue> SettingSources::Machine(const std::string& name) const {
  // The defaults in the program's own view, as the Run key is read.
  return Read(names::kSettingsKey, RegistryView::Default, name);
}

std::optional<RegistryValue> SettingSources::From(Source source, const std::string& name) const {
  switch (source) {
    case Source::Policy:
      return Policy(name);
    case Source::User:
      return User(name);
    case Source::Machine:
      return Machine(name);
  }
  return std::nullopt;
}

SettingSources::Found SettingSources::CountedValue(const std::string& name) const {
  if (std::optional<RegistryValue> policy = Policy(name)) {
    return {std::move(policy), Source::Policy};
  }
  if (std::optional<RegistryValue> own = User(name)) return {std::move(own), Source::User};
  return {Machine(name), Source::Machine};
}

std::optional<std::int32_t> SettingSources::PolicyDword(const std::string& name,
                                                        const Check& valid,
                                                        std::int32_t strictest) const {
  const std::optional<RegistryValue> policy = Policy(name);
  if (!policy) return std::nullopt;
  return DwordOf(policy, valid).value_or(strictest);
}

std::optional<std::int32_t> SettingSources::UserDword(const std::string& name,
                                                      const Check& valid) const {
  return DwordOf(User(name), valid);
}

SettingSources::Counted SettingSources::CountedDword(const std::string& name, const Check& valid,
                                                     std::int32_t strictest) const {
  if (const std::optional<std::int32_t> policy = PolicyDword(name, valid, strictest)) {
    return {policy, true};
  }
  if (const std::optional<std::int32_t> own = UserDword(name, valid)) return {own, false};
  return {MachineDword(name, valid), false};
}

std::optional<std::int32_t> SettingSources::MachineDword(const std::string& name,
                                                         const Check& valid) const {
  return DwordOf(Machine(name), valid);
}

}  // namespace selvix
