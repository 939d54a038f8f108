// The global hotkeys: one per action (channel A or B to input 1-4, the
// disconnect toggle of each channel, the next input of each channel, the
// recall of preset 1-8), none
// set by default, stored per user as the hotkey control's value (the virtual
// key in the low byte, the modifier flags in the next) and registered with
// the system, which refuses a combination another program holds.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "domain/vocabulary.h"

namespace selvix {

class Registry;

enum class HotkeyKind { Route, Toggle, Next, Preset };

struct HotkeyAction {
  Channel channel;
  HotkeyKind kind;
  std::int32_t input;  // 1-4 for Route; the preset's slot, 1-8, for Preset
};

inline constexpr std::size_t kHotkeyCount = 20;
inline constexpr HotkeyAction kHotkeyActions[kHotkeyCount] = {
    {Channel::A, HotkeyKind::Route, 1},  {Channel::A, HotkeyKind::Route, 2},
    {Channel::A, HotkeyKind::Route, 3},  {Channel::A, HotkeyKind::Route, 4},
    {Channel::B, HotkeyKind::Route, 1},  {Channel::B, HotkeyKind::Route, 2},
    {Channel::B, HotkeyKind::Route, 3},  {Channel::B, HotkeyKind::Route, 4},
    {Channel::A, HotkeyKind::Toggle, 0}, {Channel::B, HotkeyKind::Toggle, 0},
    {Channel::A, HotkeyKind::Next, 0},   {Channel::B, HotkeyKind::Next, 0},
    // A preset names both channels; the channel here means nothing.
    {Channel::A, HotkeyKind::Preset, 1}, {Channel::A, HotkeyKind::Preset, 2},
    {Channel::A, HotkeyKind::Preset, 3}, {Channel::A, HotkeyKind::Preset, 4},
    {Channel::A, HotkeyKind::Preset, 5}, {Channel::A, HotkeyKind::Preset, 6},
    {Channel::A, HotkeyKind::Preset, 7}, {Channel::A, HotkeyKind::Preset, 8},
};

// A hotkey control's value: 0 for none.
using HotkeyValues = std::array<std::uint16_t, kHotkeyCount>;
// Which actions' combinations the system refused.
using HotkeyTaken = std::array<bool, kHotkeyCount>;

// The hotkey control's modifier flags (high byte of its value).
inline constexpr std::uint16_t kHotkeyShift = 0x01;
inline constexpr std::uint16_t kHotkeyControl = 0x02;
inline constexpr std::uint16_t kHotkeyAlt = 0x04;
inline constexpr std::uint16_t kHotkeyExtended = 0x08;

// A stored value as a hotkey control's value: a virtual key (1-254) with
// modifier flags only; anything else (another type, a larger number, a
// modifier alone) is none.
std::uint16_t CheckedHotkey(std::int64_t stored);

// The system's modifiers for registering a hotkey control's value (Alt 1,
// Control 2, Shift 4; a key held down is not repeated), and its key.
std::uint32_t RegisterModifiers(std::uint16_t value);
std::uint32_t VirtualKey(std::uint16_t value);

// The stored hotkeys; none for a missing key or value, or one not a hotkey.
HotkeyValues LoadHotkeys(Registry& registry);
// Stores all of them; false when the settings key does not open or a write fails.
bool SaveHotkeys(Registry& registry, const HotkeyValues& values);

// The system's registration of one hotkey by its id (the action's index plus 1).
class HotkeyRegistrar {
 public:
  virtual ~HotkeyRegistrar() = default;
  virtual bool Register(int id, std::uint32_t modifiers, std::uint32_t key) = 0;
  virtual void Unregister(int id) = 0;
};

// Every hotkey dropped, then each one set registered again; which the
// system refused.
HotkeyTaken RegisterHotkeys(HotkeyRegistrar& registrar, const HotkeyValues& values);

// The action of a hotkey's id, or null for an id that is none of them.
const HotkeyAction* HotkeyActionOf(int id);

}  // namespace selvix
