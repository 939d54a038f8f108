// The per-user settings: the two options, both channel state codes and the
// window position, in six REG_DWORD values of the settings key.
#pragma once

#include <array>
#include <cstdint>

#include "domain/vocabulary.h"
#include "switching/switching.h"

namespace selvix {

class Dialogs;
class Panel;
class Registry;
class RegistryAccess;
class Switching;

inline constexpr std::int32_t kDefaultTop = 193;
inline constexpr std::int32_t kDefaultLeft = 328;

class SettingsStore {
 public:
  SettingsStore(Registry& registry, Dialogs& dialogs, Switching& switching, Panel& panel)
      : registry_(registry), dialogs_(dialogs), switching_(switching), panel_(panel) {}

  // The start-up's settings step: loads the options, applies both stored
  // channel states, carried out at once, places the window; writes every
  // missing value with its default. A failed read or write escapes as
  // RegistryError.
  void LoadSettings();

  // Saves the window position and both codes, as the window closes. A failed
  // write escapes.
  void SaveSettings();
  // Saves the same when the user's session ends with the window open,
  // silently: a key that does not open, or a write that fails, leaves the
  // older values.
  void SaveSettingsAtSessionEnd();
  // Saves both codes alone, as a command from the command line changed them
  // in a run without the window, which reports a failure: the message of a
  // failed save when the key does not open; a failed write escapes.
  void SaveCodes();

  // Stores both codes as they are now, so that a run that ends without its
  // close (a crash, End task, a power cut) loses no change; silently: a key
  // that does not open, or a write that fails, leaves the older values.
  void StoreCodes();

  // Turns the option's menu item and stores the new state at once; the
  // option itself changes only once it is stored.
  void ToggleOption(Option option);
  // What the option's menu item shows.
  bool OptionShown(Option option) const;

 private:
  void LoadOption(RegistryAccess& settings, Option option);
  void LoadChannel(RegistryAccess& settings, Channel channel);
  bool WritePositionAndCodes();
  bool WriteCodes();

  Registry& registry_;
  Dialogs& dialogs_;
  Switching& switching_;
  Panel& panel_;
  // An option whose item was turned by a click whose new state could not be
  // stored (the settings key did not open, or the write failed): the item
  // shows the opposite of the option until the next click that stores, or
  // the next start. The next click goes by the item, as the user sees it.
  std::array<bool, 2> unstored_{};  // by Option
  // An option an organisation's policy sets: its item is greyed and a click
  // changes nothing.
  std::array<bool, 2> byPolicy_{};  // by Option
};

// Stores the codes after every change of the channels, once the start-up has
// loaded them.
class CodesKeeper final : public SwitchingObserver {
 public:
  explicit CodesKeeper(SettingsStore& store) : store_(store) {}
  void ChannelsChanged() override { store_.StoreCodes(); }

 private:
  SettingsStore& store_;
};

}  // namespace selvix
