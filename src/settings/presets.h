// Presets: up to eight stored routings of both channels, each with a name,
// recalled as one change. Each slot counts from where the other settings
// count from: a policy (which fixes it), else the user's own values, else
// the machine's default. A slot's values are `PresetN`, both channels in the
// form the status line prints them ("A=2 B=off:3"), and `NazwaPresetuN`, its
// name; a missing or malformed value leaves the slot empty.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "domain/vocabulary.h"
#include "ports/dialogs.h"

namespace selvix {

class Registry;

inline constexpr int kPresetSlots = 8;

// Both channels' codes, each one the program makes itself (1-4, 11-14).
using PresetCodes = std::array<std::int32_t, 2>;

// "A=2 B=off:3"; a code the program does not make itself shows as "invalid".
std::string ChannelsText(std::int32_t codeA, std::int32_t codeB);
// The codes of a text in exactly that form; none for anything else.
std::optional<PresetCodes> ParseChannels(std::string_view text);

// Names compared without regard to case: ASCII's letters and those of
// Latin-1 and Latin Extended-A (Polish among them). Both names valid ones.
bool SameName(std::string_view one, std::string_view other);

struct Preset {
  std::string name;  // a valid name (settings/remote_settings.h), maybe empty
  PresetCodes codes{};
};

// A recall: both channels as the preset has them, as one change.
std::array<ChannelOrder, 2> OrdersOf(const Preset& preset);

class PresetStore {
 public:
  explicit PresetStore(Registry& registry) : registry_(registry) {}

  // Reads every slot as it counts.
  void Load();

  // Slot 1-8: its preset, none when empty (or out of range).
  const std::optional<Preset>& At(int slot) const;
  // Slot 1-8 is fixed by policy (or out of range): it cannot be changed.
  bool Fixed(int slot) const;
  // The lowest slot whose preset matches both codes (with `openOnly`, of
  // the slots not fixed by policy); none when none does.
  std::optional<int> Matching(std::int32_t codeA, std::int32_t codeB, bool openOnly = false) const;
  // The slot a command names: its number 1-8 or its name (compared as
  // SameName does); none when that slot is empty or no preset has the name.
  std::optional<int> Find(std::string_view numberOrName) const;

  // Stores the preset in a slot not fixed by policy, a valid name and codes
  // the program makes itself; false when any is not so or the write failed
  // (the slot holds it for this run when only the write failed).
  bool Save(int slot, const Preset& preset);
  // Empties a slot not fixed by policy, a machine's default there included.
  bool Remove(int slot);

 private:
  bool Store(int slot, const std::string& channels, const std::string& name);

  Registry& registry_;
  std::array<std::optional<Preset>, kPresetSlots> slots_;
  std::array<bool, kPresetSlots> fixed_{};
};

// The "Presety" menu: each defined preset as "&1 Wykład" (its number the
// access key), the one that matches the channels checked; a separator after
// them; then saving and removing one. The window's menu and the icon's
// "Presety" submenu are both this.
enum PresetCommand : int {
  kPresetRecall = 501,  // + slot - 1
  kPresetSave = 511,
  kPresetRemove = 512,
};

struct PresetMenuItem {
  int command;       // 0 for the separator
  std::string text;  // empty for the separator
  bool checked = false;
};

std::vector<PresetMenuItem> PresetMenu(const PresetStore& presets, std::int32_t codeA,
                                       std::int32_t codeB);

// The dialog of "Zapisz jako preset…": all eight slots, those fixed by
// policy greyed; chosen at first the slot that matches the channels, else
// the first free one, else the first one, of those not fixed. None when
// every slot is fixed.
std::optional<PresetChoice> SaveChoice(const PresetStore& presets, std::int32_t codeA,
                                       std::int32_t codeB);
// The dialog of "Usuń preset…": the defined presets, those fixed by policy
// greyed; chosen at first the one that matches, else the first, of those
// not fixed. None when no defined preset may be removed.
std::optional<PresetChoice> RemoveChoice(const PresetStore& presets, std::int32_t codeA,
                                         std::int32_t codeB);

// Why a slot the user confirmed in a preset's dialog is not taken (a slot
// out of range or fixed by policy, a name that is not a valid one); empty
// when it is.
std::string RefusalOf(const PresetStore& presets, int slot, const std::string& name);

}  // namespace selvix
