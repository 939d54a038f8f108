// The per-user settings: the two options, both channel state codes and the
// window position, in six REG_DWORD values of the settings key.
#pragma once

#include <cstdint>

#include "ports/panel.h"

namespace selvix {

struct Program;

constexpr std::int32_t kDefaultTop = 193;
constexpr std::int32_t kDefaultLeft = 328;

// The start-up's settings step: loads the options, applies and shows both
// stored channel states, places the window; writes every missing value with
// its default.
void LoadSettings(Program& program);

// Saves the window position and both codes, as the window closes.
void SaveSettings(Program& program);
// Saves the same when the user's session ends with the window open, silently:
// a key that does not open, or a write that fails, leaves the older values.
void SaveSettingsAtSessionEnd(Program& program);

// One switching option: its menu item, flag, value and failure messages.
struct SwitchingOption {
  CheckItem item;
  std::uint8_t Program::*flag;
  const char* valueName;
  const char* turningOnFailed;
  const char* turningOffFailed;
};

extern const SwitchingOption kBlankingOption;  // wyg
extern const SwitchingOption kTogetherOption;  // razem

// Toggles the option's check mark and stores the new state at once.
void ToggleOption(Program& program, const SwitchingOption& option);

}  // namespace selvix
