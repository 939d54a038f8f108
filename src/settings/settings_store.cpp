#include "settings/settings_store.h"

#include <string>

#include "domain/channel_code.h"
#include "domain/names.h"
#include "domain/texts.h"
#include "ports/messages.h"
#include "ports/panel.h"
#include "settings/registry_access.h"
#include "settings/setting_sources.h"
#include "switching/switching.h"

namespace selvix {

namespace {

// One switching option: its menu item, value and failure messages.
struct OptionSetting {
  CheckItem item;
  const char* valueName;
  const char* turningOnFailed;
  const char* turningOffFailed;
};

const OptionSetting& SettingOf(Option option) {
  static const OptionSetting kSettings[] = {
      {CheckItem::wyg, names::kValueBlanking, texts::kBlankingOnFailed,
       texts::kBlankingOffFailed},
      {CheckItem::razem, names::kValueTogether, texts::kTogetherOnFailed,
       texts::kTogetherOffFailed},
  };
  return kSettings[static_cast<std::size_t>(option)];
}

const char* CodeValueOf(Channel channel) {
  return channel == Channel::A ? names::kValueStanA : names::kValueStanB;
}

std::int32_t LoadPosition(RegistryAccess& settings, const char* name, std::int32_t fallback) {
  if (settings.ValueExists(name)) return settings.ReadInteger(name);
  settings.WriteInteger(name, fallback);
  return fallback;
}

}  // namespace

bool SettingsStore::OptionShown(Option option) const {
  return switching_.IsOn(option) != unstored_[static_cast<std::size_t>(option)];
}

// A policy wins (one that is not 0 or 1 turns the option off); then the
// user's own value; then the machine's default, which is not copied to the
// user (a later change of it still counts); then the default, stored.
void SettingsStore::LoadOption(RegistryAccess& settings, Option option) {
  const OptionSetting& setting = SettingOf(option);
  const SettingSources sources(registry_);
  const auto index = static_cast<std::size_t>(option);
  bool on = false;
  const std::optional<std::int32_t> policy = sources.PolicyDword(setting.valueName, IsZeroOrOne, 0);
  byPolicy_[index] = policy.has_value();
  if (policy) {
    on = *policy == 1;
  } else if (settings.ValueExists(setting.valueName)) {
    on = settings.ReadBool(setting.valueName);
  } else if (const auto machine = sources.MachineDword(setting.valueName, IsZeroOrOne)) {
    on = *machine == 1;
  } else {
    settings.WriteBool(setting.valueName, false);
  }
  switching_.SetOption(option, on);
  unstored_[index] = false;
  panel_.SetChecked(setting.item, on);
  if (byPolicy_[index]) panel_.SetEnabled(setting.item, false);
}

void SettingsStore::LoadChannel(RegistryAccess& settings, Channel channel) {
  const char* name = CodeValueOf(channel);
  if (settings.ValueExists(name)) {
    switching_.Load(channel, settings.ReadInteger(name));
  } else {
    switching_.Load(channel, 1);
    settings.WriteInteger(name, 1);
  }
}

void SettingsStore::LoadSettings() {
  RegistryAccess settings(registry_, RegistryRoot::CurrentUser);
  if (!settings.OpenKey(names::kSettingsKey, true)) {
    ShowMessage(dialogs_, texts::kNoSettingsKey);
    return;
  }
  LoadOption(settings, Option::Blanking);
  LoadOption(settings, Option::Together);
  // Nothing else runs yet: the stored state is sent before the start-up goes
  // on, its pauses waited for.
  {
    const Switching::BlockingPauses atOnce(switching_);
    LoadChannel(settings, Channel::A);
    LoadChannel(settings, Channel::B);
  }
  panel_.SetTop(LoadPosition(settings, names::kValueTop, kDefaultTop));
  panel_.SetLeft(LoadPosition(settings, names::kValueLeft, kDefaultLeft));
  settings.CloseKey();
}

// Opens the settings key and writes the position and both codes in their
// order; false when the key does not open. A failed write escapes.
bool SettingsStore::WritePositionAndCodes() {
  RegistryAccess settings(registry_, RegistryRoot::CurrentUser);
  if (!settings.OpenKey(names::kSettingsKey, true)) return false;
  settings.WriteInteger(names::kValueLeft, panel_.Left());
  settings.WriteInteger(names::kValueTop, panel_.Top());
  settings.WriteInteger(names::kValueStanA, switching_.Code(Channel::A));
  settings.WriteInteger(names::kValueStanB, switching_.Code(Channel::B));
  settings.CloseKey();
  return true;
}

void SettingsStore::SaveSettings() {
  if (!WritePositionAndCodes()) ShowMessage(dialogs_, texts::kSaveFailed);
}

// Opens the settings key and writes both codes; false when the key does not
// open. A failed write escapes.
bool SettingsStore::WriteCodes() {
  RegistryAccess settings(registry_, RegistryRoot::CurrentUser);
  if (!settings.OpenKey(names::kSettingsKey, true)) return false;
  settings.WriteInteger(names::kValueStanA, switching_.Code(Channel::A));
  settings.WriteInteger(names::kValueStanB, switching_.Code(Channel::B));
  settings.CloseKey();
  return true;
}

void SettingsStore::SaveCodes() {
  if (!WriteCodes()) ShowMessage(dialogs_, texts::kSaveFailed);
}

void SettingsStore::SaveSettingsAtSessionEnd() {
  try {
    WritePositionAndCodes();
  } catch (const RegistryError&) {
    // The process may end at any moment now; no box can wait for the user.
  }
}

void SettingsStore::StoreCodes() {
  try {
    WriteCodes();
  } catch (const RegistryError&) {
    // The close stores them again, with its own report.
  }
}

void SettingsStore::ToggleOption(Option option) {
  const OptionSetting& setting = SettingOf(option);
  const auto index = static_cast<std::size_t>(option);
  if (byPolicy_[index]) return;
  const bool on = !OptionShown(option);
  // The item shows the new state from now on; until it is stored the option
  // keeps the old one.
  unstored_[index] = on != switching_.IsOn(option);
  panel_.SetChecked(setting.item, on);
  RegistryAccess settings(registry_, RegistryRoot::CurrentUser);
  if (!settings.OpenKey(names::kSettingsKey, true)) {
    ShowMessage(dialogs_, on ? setting.turningOnFailed : setting.turningOffFailed);
    return;
  }
  settings.WriteBool(setting.valueName, on);
  settings.CloseKey();
  switching_.SetOption(option, on);
  unstored_[index] = false;
}

}  // namespace selvix
