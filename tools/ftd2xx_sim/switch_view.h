// What the simulator's window shows: the two output channels with the input
// each routes, the cable, what the client holds, the failures asked for and
// the last control bytes with their times. Worked out here from the device
// and the bytes written; the window only draws it. Plain C++, no <windows.h>.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fault_plan.h"
#include "sim_device.h"

namespace sim {

inline constexpr const char* kWindowTitle = "Symulator przełącznika";
inline constexpr const char* kPullLabel = "&Wyciągnij kabel USB";
inline constexpr const char* kPlugLabel = "&Podłącz kabel USB";
inline constexpr const char* kFailNextLabel = "&Zawiedź następne wywołanie";

// A control byte the switch received, at `ms` (Unix time in milliseconds,
// as in the log).
struct Written {
  long long ms;
  std::uint8_t byte;
};

// The last control bytes received, oldest first.
class WriteHistory {
 public:
  static constexpr std::size_t kCapacity = 8;
  void Add(long long ms, std::uint8_t byte);
  const std::vector<Written>& entries() const { return entries_; }

 private:
  std::vector<Written> entries_;
};

// The device and its history as the window reads them, at one moment.
struct Snapshot {
  bool plugged;
  std::string description;
  Link link;
  int pending_any;
  int pending[kCallCount];
  std::vector<Written> writes;  // oldest first
};

Snapshot SnapshotOf(const Device& device, const WriteHistory& history);

enum class Lamp {
  kOff,
  kLit,  // the input the channel routes to its output
  kDim,  // the input a disconnected channel keeps selected
};

enum class Panel {
  kUnknown,       // no control byte yet
  kConnected,     // lit
  kDisconnected,  // dark
};

struct ChannelView {
  std::string caption;  // "Kanał A"
  Panel panel;
  Lamp lamps[4];        // inputs 1 to 4
  std::string status;   // "wejście 3", "odłączony (wejście 3)", ...
};

// One received byte as a row of the history, in columns.
struct HistoryRow {
  std::string clock;  // local time of day, "10:15:02.345"
  std::string delta;  // time since the byte before it, "+500 ms"; empty for the oldest
  std::string byte;   // "DC"
  std::string b;      // "B: wejście 2"
  std::string a;      // "A: odłączony (3)"
};

struct WindowView {
  ChannelView channels[2];  // left to right: channel B, channel A, as on the program's panel
  std::string cable;
  bool cable_pulled;
  std::string link;
  std::string failures;              // empty when none are asked for
  std::vector<HistoryRow> history;  // newest first
  bool can_pull;
  bool can_plug;
};

// `local_offset_ms`: local time minus Unix time, for the clock column.
WindowView ViewOf(const Snapshot& snapshot, long long local_offset_ms);

}  // namespace sim
