#include "settings/presets.h"

#include <memory>
#include <vector>

#include "domain/channel_code.h"
#include "domain/names.h"
#include "domain/texts.h"
#include "ports/registry.h"
#include "settings/remote_settings.h"
#include "settings/setting_sources.h"

namespace selvix {

namespace {

// The longest text ParseChannels reads: "A=off:1 B=off:1".
constexpr std::size_t kLongestChannelsText = 15;

std::string CodeText(std::int32_t code) {
  if (!IsKnownCode(code)) return "invalid";
  const std::string input = std::to_string(InputOf(code));
  return Disconnected(code) ? "off:" + input : input;
}

// One channel's part, "2" or "off:3"; none for anything else.
std::optional<std::int32_t> CodeOf(std::string_view text) {
  const bool off = text.starts_with("off:");
  if (off) text.remove_prefix(4);
  if (text.size() != 1 || !IsInput(text[0] - '0')) return std::nullopt;
  const std::int32_t n = text[0] - '0';
  return off ? DisconnectedCodeOf(n) : n;
}

// The code points of a valid name, each letter in its small form.
std::vector<std::uint32_t> Folded(std::string_view name) {
  std::vector<std::uint32_t> points;
  for (std::size_t at = 0; at < name.size();) {
    const auto lead = static_cast<unsigned char>(name[at]);
    const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    std::uint32_t point = length == 1 ? lead : lead & (0x7Fu >> length);
    for (std::size_t i = 1; i < length && at + i < name.size(); ++i) {
      point = (point << 6) | (static_cast<unsigned char>(name[at + i]) & 0x3F);
    }
    at += length;
    const bool capitalAscii = point >= 'A' && point <= 'Z';
    const bool capitalLatin1 = point >= 0xC0 && point <= 0xDE && point != 0xD7;
    // Latin Extended-A pairs its letters, the capital first: on even code
    // points up to U+0137 and from U+014A to U+0177, on odd ones between.
    const bool extendedEven =
        (point >= 0x100 && point <= 0x137) || (point >= 0x14A && point <= 0x177);
    const bool extendedOdd =
        (point >= 0x139 && point <= 0x148) || (point >= 0x179 && point <= 0x17E);
    if (capitalAscii || capitalLatin1) {
      point += 0x20;
    } else if ((extendedEven && point % 2 == 0) || (extendedOdd && point % 2 == 1)) {
      point += 1;
    }
    points.push_back(point);
  }
  return points;
}

// "1" to "8" as the slot's number.
std::optional<int> SlotNumber(std::string_view text) {
  if (text.size() != 1 || text[0] < '1' || text[0] - '0' > kPresetSlots) return std::nullopt;
  return text[0] - '0';
}

// "&1 Wykład", "&2 (pusty)": the slot's number its access key, an "&" of
// the name shown as itself.
std::string SlotText(const PresetStore& presets, int slot) {
  std::string text = "&" + std::to_string(slot);
  const std::optional<Preset>& preset = presets.At(slot);
  if (!preset) return text + " " + texts::kPresetEmpty;
  if (preset->name.empty()) return text;
  text += ' ';
  for (const char c : preset->name) text += c == '&' ? std::string("&&") : std::string(1, c);
  return text;
}

std::optional<Preset> PresetOf(const std::optional<RegistryValue>& channels,
                               const std::optional<RegistryValue>& name) {
  if (!channels || channels->type != RegistryType::String) return std::nullopt;
  const std::optional<PresetCodes> codes = ParseChannels(channels->text);
  if (!codes) return std::nullopt;
  const bool named = name && name->type == RegistryType::String && IsValidName(name->text);
  return Preset{named ? name->text : std::string(), *codes};
}

}  // namespace

std::string ChannelsText(std::int32_t codeA, std::int32_t codeB) {
  return "A=" + CodeText(codeA) + " B=" + CodeText(codeB);
}

std::optional<PresetCodes> ParseChannels(std::string_view text) {
  if (text.size() > kLongestChannelsText || !text.starts_with("A=")) return std::nullopt;
  const std::size_t split = text.find(" B=");
  if (split == std::string_view::npos) return std::nullopt;
  const std::optional<std::int32_t> a = CodeOf(text.substr(2, split - 2));
  const std::optional<std::int32_t> b = CodeOf(text.substr(split + 3));
  if (!a || !b) return std::nullopt;
  return PresetCodes{*a, *b};
}

bool SameName(std::string_view one, std::string_view other) { return Folded(one) == Folded(other); }

std::array<ChannelOrder, 2> OrdersOf(const Preset& preset) {
  const auto order = [&preset](Channel channel) {
    const std::int32_t code = preset.codes[static_cast<std::size_t>(channel)];
    return Disconnected(code) ? ChannelOrder{channel, ChannelAction::Disconnect, InputOf(code)}
                              : ChannelOrder{channel, ChannelAction::Route, code};
  };
  return {order(Channel::A), order(Channel::B)};
}

// A slot whose channels are set by policy is the policy's, fixed (empty when
// they are malformed); else the user's, when they have the channels' value
// at all (empty when malformed, or emptied); else the machine's default.
void PresetStore::Load() {
  const SettingSources sources(registry_);
  for (std::size_t at = 0; at < kPresetSlots; ++at) {
    // The name comes from where the channels do.
    const SettingSources::Found channels = sources.CountedValue(names::kValuePresets[at]);
    fixed_[at] = channels.source == SettingSources::Source::Policy;
    slots_[at] =
        PresetOf(channels.value, sources.From(channels.source, names::kValuePresetNames[at]));
  }
}

const std::optional<Preset>& PresetStore::At(int slot) const {
  static const std::optional<Preset> kNone;
  if (slot < 1 || slot > kPresetSlots) return kNone;
  return slots_[static_cast<std::size_t>(slot - 1)];
}

bool PresetStore::Fixed(int slot) const {
  return slot < 1 || slot > kPresetSlots || fixed_[static_cast<std::size_t>(slot - 1)];
}

std::optional<int> PresetStore::Matching(std::int32_t codeA, std::int32_t codeB,
                                         bool openOnly) const {
  for (int slot = 1; slot <= kPresetSlots; ++slot) {
    if (openOnly && Fixed(slot)) continue;
    if (At(slot) && At(slot)->codes == PresetCodes{codeA, codeB}) return slot;
  }
  return std::nullopt;
}

std::optional<int> PresetStore::Find(std::string_view numberOrName) const {
  if (const std::optional<int> slot = SlotNumber(numberOrName)) {
    return At(*slot) ? slot : std::nullopt;
  }
  if (numberOrName.empty() || !IsValidName(numberOrName)) return std::nullopt;
  for (int slot = 1; slot <= kPresetSlots; ++slot) {
    if (At(slot) && SameName(At(slot)->name, numberOrName)) return slot;
  }
  return std::nullopt;
}

bool PresetStore::Save(int slot, const Preset& preset) {
  if (Fixed(slot) || !IsValidName(preset.name) || !IsKnownCode(preset.codes[0]) ||
      !IsKnownCode(preset.codes[1])) {
    return false;
  }
  slots_[static_cast<std::size_t>(slot - 1)] = preset;
  return Store(slot, ChannelsText(preset.codes[0], preset.codes[1]), preset.name);
}

bool PresetStore::Remove(int slot) {
  if (Fixed(slot)) return false;
  slots_[static_cast<std::size_t>(slot - 1)].reset();
  return Store(slot, std::string(), std::string());
}

bool PresetStore::Store(int slot, const std::string& channels, const std::string& name) {
  const std::unique_ptr<RegistryKey> key =
      registry_.Open(RegistryRoot::CurrentUser, names::kSettingsKey, true, RegistryView::Default);
  const auto at = static_cast<std::size_t>(slot - 1);
  return key && key->SetString(names::kValuePresets[at], channels) &&
         key->SetString(names::kValuePresetNames[at], name);
}

std::vector<PresetMenuItem> PresetMenu(const PresetStore& presets, std::int32_t codeA,
                                       std::int32_t codeB) {
  std::vector<PresetMenuItem> items;
  const std::optional<int> matching = presets.Matching(codeA, codeB);
  for (int slot = 1; slot <= kPresetSlots; ++slot) {
    if (presets.At(slot)) {
      items.push_back({kPresetRecall + slot - 1, SlotText(presets, slot), matching == slot});
    }
  }
  if (!items.empty()) items.push_back({0, std::string()});
  items.push_back({kPresetSave, texts::kMenuPresetSave});
  items.push_back({kPresetRemove, texts::kMenuPresetRemove});
  return items;
}

std::optional<PresetChoice> SaveChoice(const PresetStore& presets, std::int32_t codeA,
                                       std::int32_t codeB) {
  PresetChoice choice{texts::kPresetSaveTitle, {}, 0, true};
  int firstFree = 0;
  int firstOpen = 0;
  for (int slot = 1; slot <= kPresetSlots; ++slot) {
    const std::optional<Preset>& preset = presets.At(slot);
    const bool open = !presets.Fixed(slot);
    choice.slots.push_back({slot, SlotText(presets, slot), open, preset ? preset->name : ""});
    if (open && !firstOpen) firstOpen = slot;
    if (open && !preset && !firstFree) firstFree = slot;
  }
  if (!firstOpen) return std::nullopt;
  const std::optional<int> matching = presets.Matching(codeA, codeB, true);
  choice.chosen = matching ? *matching : firstFree ? firstFree : firstOpen;
  return choice;
}

std::optional<PresetChoice> RemoveChoice(const PresetStore& presets, std::int32_t codeA,
                                         std::int32_t codeB) {
  PresetChoice choice{texts::kPresetRemoveTitle, {}, 0, false};
  for (int slot = 1; slot <= kPresetSlots; ++slot) {
    if (const std::optional<Preset>& preset = presets.At(slot)) {
      const bool open = !presets.Fixed(slot);
      choice.slots.push_back({slot, SlotText(presets, slot), open, preset->name});
      if (open && !choice.chosen) choice.chosen = slot;
    }
  }
  if (!choice.chosen) return std::nullopt;
  if (const std::optional<int> matching = presets.Matching(codeA, codeB, true)) {
    choice.chosen = *matching;
  }
  return choice;
}

std::string RefusalOf(const PresetStore& presets, int slot, const std::string& name) {
  if (slot < 1 || slot > kPresetSlots) return texts::kPresetBadSlot;
  if (presets.Fixed(slot)) return texts::Filled(texts::kPresetFixed, std::to_string(slot));
  if (!IsValidName(name)) return texts::kPresetBadName;
  return std::string();
}

}  // namespace selvix
