#include "settings/settings_store.h"

#include <string>

#include "app/program.h"
#include "settings/registry_access.h"
#include "switching/switching.h"
#include "ports/messages.h"
#include "panel/panel_looks.h"
#include "domain/texts.h"

namespace selvix {

const SwitchingOption kBlankingOption{CheckItem::wyg, &Program::BlankingOn, texts::kValueBlanking,
                                      texts::kBlankingOnFailed, texts::kBlankingOffFailed};
const SwitchingOption kTogetherOption{CheckItem::razem, &Program::TogetherOn, texts::kValueTogether,
                                      texts::kTogetherOnFailed, texts::kTogetherOffFailed};

namespace {

void LoadOption(Program& program, RegistryAccess& settings, const SwitchingOption& option) {
  bool on = false;
  if (settings.ValueExists(option.valueName)) {
    on = settings.ReadBool(option.valueName);
  } else {
    settings.WriteBool(option.valueName, false);
  }
  program.*option.flag = on ? 1 : 0;
  program.panel.SetChecked(option.item, on);
}

// A code above 10 shows the channel disconnected; anything else connected,
// with the code's input lit when it is one.
void ShowStoredLook(Program& program, Channel channel) {
  const std::int32_t code = program.Code(channel);
  if (code <= 10) {
    ShowChannelConnected(program, channel, code);
  } else {
    ShowChannelDisconnected(program, channel);
  }
}

void LoadChannel(Program& program, RegistryAccess& settings, Channel channel) {
  const char* name = channel == Channel::A ? texts::kValueStanA : texts::kValueStanB;
  std::int32_t& code = program.Code(channel);
  if (settings.ValueExists(name)) {
    code = settings.ReadInteger(name);
    SetChannel(program, channel, code <= 10 ? code : code - 10);
    ShowStoredLook(program, channel);
  } else {
    code = 1;
    SetChannel(program, channel, 1);
    ShowStoredLook(program, channel);
    settings.WriteInteger(name, 1);
  }
}

std::int32_t LoadPosition(RegistryAccess& settings, const char* name, std::int32_t fallback) {
  if (settings.ValueExists(name)) return settings.ReadInteger(name);
  settings.WriteInteger(name, fallback);
  return fallback;
}

}  // namespace

void LoadSettings(Program& program) {
  RegistryAccess settings(program.registry, RegistryRoot::CurrentUser);
  if (!settings.OpenKey(texts::kSettingsKey, true)) {
    ShowMessage(program.dialogs, texts::kNoSettingsKey);
    return;
  }
  LoadOption(program, settings, kBlankingOption);
  LoadOption(program, settings, kTogetherOption);
  LoadChannel(program, settings, Channel::A);
  LoadChannel(program, settings, Channel::B);
  // In together mode channel B's load has moved channel A to channel B's
  // input; show channel A as it now is.
  if (program.TogetherOn == 1) ShowStoredLook(program, Channel::A);
  program.panel.SetTop(LoadPosition(settings, texts::kValueTop, kDefaultTop));
  program.panel.SetLeft(LoadPosition(settings, texts::kValueLeft, kDefaultLeft));
  settings.CloseKey();
}

namespace {

// Opens the settings key and writes the position and both codes in their
// order; false when the key does not open. A failed write escapes.
bool WritePositionAndCodes(Program& program) {
  RegistryAccess settings(program.registry, RegistryRoot::CurrentUser);
  if (!settings.OpenKey(texts::kSettingsKey, true)) return false;
  settings.WriteInteger(texts::kValueLeft, program.panel.Left());
  settings.WriteInteger(texts::kValueTop, program.panel.Top());
  settings.WriteInteger(texts::kValueStanA, program.StanA);
  settings.WriteInteger(texts::kValueStanB, program.StanB);
  settings.CloseKey();
  return true;
}

}  // namespace

void SaveSettings(Program& program) {
  if (!WritePositionAndCodes(program)) ShowMessage(program.dialogs, texts::kSaveFailed);
}

void SaveSettingsAtSessionEnd(Program& program) {
  try {
    WritePositionAndCodes(program);
  } catch (const RegistryError&) {
    // The process may end at any moment now; no box can wait for the user.
  }
}

void ToggleOption(Program& program, const SwitchingOption& option) {
  const bool on = !program.panel.IsChecked(option.item);
  program.panel.SetChecked(option.item, on);
  RegistryAccess settings(program.registry, RegistryRoot::CurrentUser);
  if (!settings.OpenKey(texts::kSettingsKey, true)) {
    ShowMessage(program.dialogs, on ? option.turningOnFailed : option.turningOffFailed);
    return;
  }
  settings.WriteBool(option.valueName, on);
  settings.CloseKey();
  program.*option.flag = on ? 1 : 0;
}

}  // namespace selvix
