#include "settings/hotkeys.h"

#include "domain/names.h"
#include "domain/texts.h"
#include "ports/registry.h"
#include "settings/setting_sources.h"

namespace selvix {

namespace {
constexpr std::uint32_t kModAlt = 0x0001;
constexpr std::uint32_t kModControl = 0x0002;
constexpr std::uint32_t kModShift = 0x0004;
constexpr std::uint32_t kModNoRepeat = 0x4000;
constexpr std::uint16_t kAllFlags = kHotkeyShift | kHotkeyControl | kHotkeyAlt | kHotkeyExtended;

static_assert(std::size(names::kHotkeyValues) == kHotkeyCount);
static_assert(std::size(texts::kHotkeyLabels) == kHotkeyCount);
}  // namespace

std::uint16_t CheckedHotkey(std::int64_t stored) {
  if (stored <= 0 || stored > 0xFFFF) return 0;
  const auto value = static_cast<std::uint16_t>(stored);
  const std::uint16_t key = value & 0xFF;
  const std::uint16_t flags = value >> 8;
  if (key == 0 || key == 0xFF || (flags & ~kAllFlags) != 0) return 0;
  return value;
}

std::uint32_t RegisterModifiers(std::uint16_t value) {
  const std::uint16_t flags = value >> 8;
  return kModNoRepeat | ((flags & kHotkeyAlt) ? kModAlt : 0) |
         ((flags & kHotkeyControl) ? kModControl : 0) | ((flags & kHotkeyShift) ? kModShift : 0);
}

std::uint32_t VirtualKey(std::uint16_t value) { return value & 0xFFu; }

// Each as it counts: a policy's, else the user's own, else the machine's
// default. A policy that is not a number, or not a combination, is none.
HotkeyValues LoadHotkeys(Registry& registry) {
  HotkeyValues values{};
  const SettingSources sources(registry);
  for (std::size_t i = 0; i < kHotkeyCount; ++i) {
    const SettingSources::Counted counted =
        sources.CountedDword(names::kHotkeyValues[i], [](std::int32_t) { return true; }, 0);
    if (counted.value) values[i] = CheckedHotkey(static_cast<std::uint32_t>(*counted.value));
  }
  return values;
}

bool SaveHotkeys(Registry& registry, const HotkeyValues& values) {
  auto key = registry.Open(RegistryRoot::CurrentUser, names::kSettingsKey, true,
                           RegistryView::Default);
  if (!key) return false;
  bool all = true;
  for (std::size_t i = 0; i < kHotkeyCount; ++i) {
    all = key->SetDword(names::kHotkeyValues[i], CheckedHotkey(values[i])) && all;
  }
  return all;
}

HotkeyTaken RegisterHotkeys(HotkeyRegistrar& registrar, const HotkeyValues& values) {
  HotkeyTaken taken{};
  for (std::size_t i = 0; i < kHotkeyCount; ++i) registrar.Unregister(static_cast<int>(i) + 1);
  for (std::size_t i = 0; i < kHotkeyCount; ++i) {
    const std::uint16_t value = CheckedHotkey(values[i]);
    if (value == 0) continue;
    taken[i] = !registrar.Register(static_cast<int>(i) + 1, RegisterModifiers(value),
                                   VirtualKey(value));
  }
  return taken;
}

const HotkeyAction* HotkeyActionOf(int id) {
  if (id < 1 || id > static_cast<int>(kHotkeyCount)) return nullptr;
  return &kHotkeyActions[id - 1];
}

}  // namespace selvix
