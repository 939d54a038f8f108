#include "settings/remote_settings.h"

#include <memory>
#include <optional>

#include "domain/names.h"
#include "domain/texts.h"
#include "ports/registry.h"
#include "ports/system.h"
#include "settings/allowed_clients.h"
#include "settings/setting_sources.h"

namespace selvix {

namespace {

std::string StoredName(RegistryKey& key, const char* name) {
  const std::optional<RegistryValue> value = key.Get(name);
  if (!value || value->type != RegistryType::String || !IsValidName(value->text)) return {};
  return value->text;
}

// The length of the UTF-8 sequence that starts with `lead`, 0 for a byte
// that cannot start one.
std::size_t SequenceLength(unsigned char lead) {
  // 0x80 to 0xC1 and 0xF5 upward fall through to 0: continuation bytes, leads of overlong two-byte
  // forms and leads beyond U+10FFFF.
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

// A stored value that holds a router's name (not empty).
bool IsRouterNameValue(const std::optional<RegistryValue>& value) {
  return value && value->type == RegistryType::String && !value->text.empty() &&
         IsRouterName(value->text);
}

// The clients a value lets in: a REG_SZ as its text says; a value of any
// other type counts as 127.0.0.1 alone, never as no value (which would let
// anyone in).
AllowedClients ClientsOf(const RegistryValue& value) {
  if (value.type != RegistryType::String) return kOnlyThisComputer;
  return ParseAllowedClients(value.text).clients;
}


}  // namespace

RemoteSettings LoadRemoteSettings(Registry& registry, RemoteFixed* fixed) {
  // Each as it counts: a policy's (which fixes it), else the user's own, else
  // the machine's default (an installer may set it), else the program's. A
  // policy not 0 or 1 counts as 0; a port policy that is no port forbids
  // the server.
  const SettingSources sources(registry);
  const auto isPort = [](std::int32_t port) { return port >= 1 && port <= 65535; };
  RemoteSettings settings;
  RemoteFixed byPolicy;
  const auto flag = [&](const char* name, bool& value, bool& fixedByPolicy) {
    const SettingSources::Counted counted = sources.CountedDword(name, IsZeroOrOne, 0);
    if (counted.value) value = *counted.value == 1;
    fixedByPolicy = counted.byPolicy;
  };
  flag(names::kValueRemote, settings.on, byPolicy.on);
  flag(names::kValueRemoteNetwork, settings.everyAddress, byPolicy.everyAddress);
  constexpr std::int32_t kNoPort = 0;
  const SettingSources::Counted port =
      sources.CountedDword(names::kValueRemotePort, isPort, kNoPort);
  byPolicy.port = port.byPolicy;
  if (port.value == kNoPort) {
    settings.on = false;
    byPolicy.on = true;
  } else if (port.value) {
    settings.port = static_cast<std::uint16_t>(*port.value);
  }
  // The allowed clients: anyone when no one sets them.
  const SettingSources::Found clients = sources.CountedValue(names::kValueRemoteClients);
  if (clients.value) settings.clients = ClientsOf(*clients.value);
  byPolicy.clients = clients.source == SettingSources::Source::Policy;
  // A policy not 0 or 1 counts as 0: no announcement.
  flag(names::kValueRemoteAnnounce, settings.announce, byPolicy.announce);
  // The router's name, the policy's or the user's own; none for the default
  // name (the machine's, see DefaultRouterName). A name policy that is no
  // router's name counts, as the names' policies do, as the default name:
  // fixed all the same, never the user's own.
  const SettingSources::Found name = sources.CountedValue(names::kValueRouterName);
  byPolicy.name = name.source == SettingSources::Source::Policy;
  if (name.source != SettingSources::Source::Machine && IsRouterNameValue(name.value)) {
    settings.name = name.value->text;
  }
  if (fixed) *fixed = byPolicy;
  return settings;
}

bool IsRouterName(std::string_view name) {
  return IsValidName(name) && name.find_first_of(".\\") == std::string_view::npos;
}

std::string DefaultRouterName(Registry& registry, std::string_view computerName) {
  const std::optional<RegistryValue> machine =
      SettingSources(registry).Machine(names::kValueRouterName);
  if (IsRouterNameValue(machine)) return machine->text;
  if (!computerName.empty() && IsRouterName(computerName)) return std::string(computerName);
  return texts::kRouterModelName;
}

bool StoreRemoteSettings(Registry& registry, const RemoteSettings& settings,
                         const RemoteFixed& fixed) {
  const std::unique_ptr<RegistryKey> key =
      registry.Open(RegistryRoot::CurrentUser, names::kSettingsKey, true, RegistryView::Default);
  return key && (fixed.on || key->SetDword(names::kValueRemote, settings.on ? 1 : 0)) &&
         (fixed.port || key->SetDword(names::kValueRemotePort, settings.port)) &&
         (fixed.everyAddress ||
          key->SetDword(names::kValueRemoteNetwork, settings.everyAddress ? 1 : 0)) &&
         (fixed.clients ||
          key->SetString(names::kValueRemoteClients, FormatAllowedClients(settings.clients))) &&
         (fixed.announce || key->SetDword(names::kValueRemoteAnnounce, settings.announce ? 1 : 0)) &&
         (fixed.name || key->SetString(names::kValueRouterName, settings.name));
}

void RemoteControl::Start() {
  if (started_) return;
  started_ = true;
  settings_ = LoadRemoteSettings(registry_, &fixed_);
  defaultName_ = DefaultRouterName(registry_, system_.ComputerName());
  status_ = listener_.ListenAs(settings_, Presence());
}

RouterPresence RemoteControl::Presence() const {
  return {settings_.name.empty() ? defaultName_ : settings_.name, settings_.announce};
}

bool RemoteControl::ChangeSettings(const RemoteSettings& chosen) {
  // What a policy sets stays as it says, whatever was chosen.
  RemoteSettings settings = chosen;
  if (fixed_.on) settings.on = settings_.on;
  if (fixed_.port) settings.port = settings_.port;
  if (fixed_.everyAddress) settings.everyAddress = settings_.everyAddress;
  if (fixed_.clients) settings.clients = settings_.clients;
  if (fixed_.announce) settings.announce = settings_.announce;
  if (fixed_.name) settings.name = settings_.name;
  if (!IsRouterName(settings.name) || (!fixed_.name && settings.name == defaultName_)) {
    settings.name.clear();
  }
  const bool stored = StoreRemoteSettings(registry_, settings, fixed_);
  // The same listening again keeps the listener and its clients; a listener
  // that failed is tried again.
  const bool sameListening = settings.on == settings_.on && settings.port == settings_.port &&
                             settings.everyAddress == settings_.everyAddress &&
                             settings.clients == settings_.clients &&
                             (status_.listening || !settings.on);
  const RouterPresence before = Presence();
  settings_ = settings;
  if (!started_) return stored;
  if (!sameListening) {
    status_ = listener_.ListenAs(settings_, Presence());
  } else if (Presence() != before) {
    listener_.PresentAs(Presence());
  }
  return stored;
}

void RemoteControl::EditSettings(Dialogs& dialogs) {
  // The name field shows the name that counts, the default included.
  RemoteSettings shown = settings_;
  shown.name = Presence().name;
  dialogs.EditRemoteSettings(shown, fixed_, StatusText(), [this](const RemoteSettings& chosen) {
    const bool stored = ChangeSettings(chosen);
    return StatusText() + (stored ? "" : texts::kRemoteNotStored);
  });
}

std::string RemoteControl::StatusText() const {
  if (!settings_.on) return texts::kRemoteOff;
  std::string text = status_.listening ? (settings_.everyAddress ? texts::kRemoteListeningEverywhere
                                                                 : texts::kRemoteListeningLoopback)
                                       : texts::kRemoteNotListening;
  const auto put = [&text](const std::string& value) { text = texts::Filled(text, value); };
  put(std::to_string(settings_.port));
  put(status_.reason);
  switch (listener_.AnnouncingNow()) {
    case Announcing::No:
      break;
    case Announcing::Yes:
      text = text + " " + texts::kRemoteAnnounced;
      put(Presence().name);
      break;
    case Announcing::NotOnThisSystem:
      text = text + " " + texts::kRemoteNoAnnouncer;
      break;
    case Announcing::Refused:
      text = text + " " + texts::kRemoteAnnounceRefused;
      break;
  }
  return text;
}

std::optional<std::uint16_t> ParsePort(std::string_view text) {
  // At most five digits keep the sum at 99999 or less, well inside an int32. Leading zeros use up
  // digits, so "00080" gives 80 and "000080" is refused.
  if (text.empty() || text.size() > 5) return std::nullopt;
  std::int32_t port = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    port = port * 10 + (c - '0');
  }
  if (port < 1 || port > 65535) return std::nullopt;
  return static_cast<std::uint16_t>(port);
}

std::string ClientsProblem(const ParsedClients& parsed) {
  if (parsed.tooLong) return texts::kRemoteClientsTooLong;
  if (parsed.bad.empty()) return {};
  std::string entries;
  for (const std::string& entry : parsed.bad) entries += (entries.empty() ? "" : " ") + entry;
  return texts::Filled(texts::kRemoteBadClients, entries);
}

bool IsValidName(std::string_view name) {
  std::size_t characters = 0;
  for (std::size_t at = 0; at < name.size(); ++characters) {
    const auto lead = static_cast<unsigned char>(name[at]);
    const std::size_t length = SequenceLength(lead);
    // A sequence cut off by the end of the text is refused here, before the inner loop reads its
    // following bytes.
    if (length == 0 || at + length > name.size()) return false;
    if (lead < 0x20 || lead == 0x7F) return false;
    // The mask keeps the lead's payload bits: 0x1F, 0x0F or 0x07 for lengths 2, 3 and 4. For the
    // bytes E2 82 AC the point goes from 0x2 to 0x82 to 0x20AC.
    std::uint32_t point = length == 1 ? lead : lead & (0x7Fu >> length);
    for (std::size_t i = 1; i < length; ++i) {
      const auto next = static_cast<unsigned char>(name[at + i]);
      if ((next & 0xC0) != 0x80) return false;
      point = (point << 6) | (next & 0x3F);
    }
    // Overlong forms, surrogates, the C1 controls.
    if ((length == 3 && point < 0x800) || (length == 4 && (point < 0x10000 || point > 0x10FFFF)) ||
        (point >= 0xD800 && point <= 0xDFFF) || (point >= 0x80 && point < 0xA0)) {
      return false;
    }
    at += length;
  }
  // The limit counts code points, not bytes: 64 three-byte characters pass with 192 bytes.
  return characters <= kMaxNameChars;
}

// Each name as it counts: a policy's (the default name when it is not a
// valid one), else the user's own, else the machine's default.
void NameStore::Load() {
  const std::unique_ptr<RegistryKey> key =
      registry_.OpenToRead(RegistryRoot::CurrentUser, names::kSettingsKey, RegistryView::Default);
  const SettingSources sources(registry_);
  const auto counted = [&](const char* value) {
    const auto valid = [](const std::optional<RegistryValue>& found) {
      return found && found->type == RegistryType::String && IsValidName(found->text) &&
             !found->text.empty();
    };
    if (const std::optional<RegistryValue> policy = sources.Policy(value)) {
      return valid(policy) ? policy->text : std::string();
    }
    if (key) {
      if (std::string own = StoredName(*key, value); !own.empty()) return own;
    }
    const std::optional<RegistryValue> machine = sources.Machine(value);
    return valid(machine) ? machine->text : std::string();
  };
  for (int input = 0; input < kNamedInputs; ++input) {
    inputs_[static_cast<std::size_t>(input)] = counted(names::kValueInputNames[input]);
  }
  for (std::size_t channel = 0; channel < 2; ++channel) {
    channels_[channel] = counted(names::kValueChannelNames[channel]);
  }
}

std::string NameStore::InputName(int input) const {
  if (input < 1 || input > kNamedInputs) return {};
  const std::string& name = inputs_[static_cast<std::size_t>(input - 1)];
  return name.empty() ? texts::kDefaultInputNames[input - 1] : name;
}

std::string NameStore::OwnInputName(int input) const {
  if (input < 1 || input > kNamedInputs) return {};
  return inputs_[static_cast<std::size_t>(input - 1)];
}

std::string NameStore::ChannelName(Channel channel) const {
  const auto index = static_cast<std::size_t>(channel);
  return channels_[index].empty() ? texts::kDefaultChannelNames[index] : channels_[index];
}

bool NameStore::SetInputName(int input, const std::string& name) {
  if (input < 1 || input > kNamedInputs || !IsValidName(name)) return false;
  // The name is set before Notify, so an observer that asks for it gets the new one. The result of
  // Store tells only whether the name was also written to the registry.
  inputs_[static_cast<std::size_t>(input - 1)] = name;
  Notify();
  return Store(names::kValueInputNames[input - 1], name);
}

bool NameStore::SetChannelName(Channel channel, const std::string& name) {
  if (!IsValidName(name)) return false;
  const auto index = static_cast<std::size_t>(channel);
  channels_[index] = name;
  Notify();
  return Store(names::kValueChannelNames[index], name);
}

void NameStore::Notify() {
  for (NamesObserver* observer : observers_) observer->NamesChanged();
}

bool NameStore::Store(const char* value, const std::string& name) {
  const std::unique_ptr<RegistryKey> key =
      registry_.Open(RegistryRoot::CurrentUser, names::kSettingsKey, true, RegistryView::Default);
  // An empty name is written as an empty string, not deleted, and Load passes over it to the
  // machine's name.
  return key && key->SetString(value, name);
}

}  // namespace selvix
