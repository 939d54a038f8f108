/*
 * Turns the device's state and its latest control bytes into the texts, lamps and button states
 * that the window shows. WriteHistory collects the bytes, SnapshotOf copies them together with the
 * device's state, and ViewOf builds the whole view from that copy alone. Nothing is kept between
 * calls, so the same snapshot and offset give the same view.
 */
#include "switch_view.h"

#include <cstdio>

#include "switch_state.h"

namespace sim {

void WriteHistory::Add(long long ms, std::uint8_t byte) {
  // The oldest entry makes room before the new one is added, so there are never more than eight
  // and the order stays oldest first.
  if (entries_.size() == kCapacity) entries_.erase(entries_.begin());
  entries_.push_back(Written{ms, byte});
}

Snapshot SnapshotOf(const Device& device, const WriteHistory& history) {
  // The text and the bytes are copied, so the snapshot stays valid when the device changes later.
  // The pending counts start at zero and are filled in below.
  Snapshot snapshot{device.plugged(), device.description(), device.link(), device.pending_any(),
                    {},               history.entries()};
  for (int i = 0; i < kCallCount; ++i) snapshot.pending[i] = device.pending(static_cast<Call>(i));
  return snapshot;
}

namespace {

constexpr long long kDayMs = 24LL * 60 * 60 * 1000;

std::string ClockText(long long local_ms) {
  // Adding a day before the second remainder keeps times before 1970 in range: -1 ms becomes
  // 86399999, shown as 23:59:59.999.
  const long long of_day = ((local_ms % kDayMs) + kDayMs) % kDayMs;
  char text[16];
  std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld.%03lld", of_day / 3600000,
                of_day / 60000 % 60, of_day / 1000 % 60, of_day % 1000);
  return text;
}

std::string DeltaText(long long ms) {
  // From ten seconds on, the rest is cut off, not rounded: 9999 gives "+9999 ms", 12999 gives "+12
  // s".
  if (ms < 10000) return "+" + std::to_string(ms) + " ms";
  return "+" + std::to_string(ms / 1000) + " s";
}

std::string InputText(int input) { return "wejście " + std::to_string(input); }

std::string Caption(char channel) { return std::string("Kanał ") + channel; }

ChannelView UnknownChannel(char channel) {
  return ChannelView{Caption(channel), Panel::kUnknown, {Lamp::kOff, Lamp::kOff, Lamp::kOff, Lamp::kOff},
                     "brak bajtu sterującego"};
}

ChannelView ChannelOf(char channel, const ChannelState& state) {
  ChannelView view = UnknownChannel(channel);
  // Inputs count from 1 and lamps from 0, hence the -1; input must be 1 to 4, which DecodeField
  // ensures. For DC, channel A has input 3 disconnected, so its third lamp is dim.
  view.lamps[state.input - 1] = state.connected ? Lamp::kLit : Lamp::kDim;
  view.panel = state.connected ? Panel::kConnected : Panel::kDisconnected;
  view.status = state.connected ? InputText(state.input)
                                : "odłączony (" + InputText(state.input) + ")";
  return view;
}

std::string HistoryChannel(char channel, const ChannelState& state) {
  const std::string head = std::string(1, channel) + ": ";
  if (state.connected) return head + InputText(state.input);
  return head + "odłączony (" + std::to_string(state.input) + ")";
}

std::string Hex(std::uint8_t byte) {
  // Two digits and the ending zero.
  char text[3];
  std::snprintf(text, sizeof text, "%02X", static_cast<unsigned>(byte));
  return text;
}

std::string CableText(const Snapshot& snapshot) {
  if (!snapshot.plugged) return "Kabel USB: wyciągnięty";
  return "Kabel USB: podłączony, urządzenie „" + snapshot.description + "”";
}

std::string LinkText(Link link) {
  switch (link) {
    case Link::kOpen:
      return "Program: urządzenie otwarte";
    case Link::kLost:
      return "Program: trzyma utracony uchwyt (FT_IO_ERROR aż do FT_Close)";
    case Link::kClosed:
      break;
  }
  return "Program: urządzenie nie jest otwarte";
}

std::string FailuresText(const Snapshot& snapshot) {
  std::string parts;
  const auto add = [&parts](const std::string& what, int count) {
    // Calls with nothing planned are left out, and the comma goes in only once something stands
    // before it.
    if (count <= 0) return;
    if (!parts.empty()) parts += ", ";
    parts += what + " ×" + std::to_string(count);
  };
  add("dowolne wywołanie", snapshot.pending_any);
  for (int i = 0; i < kCallCount; ++i) add(CallName(static_cast<Call>(i)), snapshot.pending[i]);
  // With nothing planned the text stays empty instead of showing a heading alone.
  return parts.empty() ? parts : "Zaplanowane błędy: " + parts;
}

}  // namespace

WindowView ViewOf(const Snapshot& snapshot, long long local_offset_ms) {
  // Starts with both channels unknown, which is how they stay until a byte has been written.
  // Exactly one of can_pull and can_plug is true, depending on the cable.
  WindowView view{{UnknownChannel('B'), UnknownChannel('A')},
                  CableText(snapshot),
                  !snapshot.plugged,
                  LinkText(snapshot.link),
                  FailuresText(snapshot),
                  {},
                  snapshot.plugged,
                  !snapshot.plugged};
  const std::vector<Written>& writes = snapshot.writes;
  if (!writes.empty()) {
    // Each byte sets both channels in full, so the last one alone gives the present state.
    const SwitchState state = DecodeControlByte(writes.back().byte);
    view.channels[0] = ChannelOf('B', state.b);
    view.channels[1] = ChannelOf('A', state.a);
  }
  // Counts an unsigned index down without passing zero: three entries give 2, 1, 0, and an empty
  // history skips the loop. The oldest entry has no earlier one to measure from, so its delta
  // stays empty.
  for (std::size_t i = writes.size(); i-- > 0;) {
    const SwitchState state = DecodeControlByte(writes[i].byte);
    view.history.push_back(HistoryRow{ClockText(writes[i].ms + local_offset_ms),
                                      i == 0 ? std::string() : DeltaText(writes[i].ms - writes[i - 1].ms),
                                      Hex(writes[i].byte), HistoryChannel('B', state.b),
                                      HistoryChannel('A', state.a)});
  }
  return view;
}

}  // namespace sim
