// The router-control server's settings and the names of the inputs and
// channels, in values of the settings key. These values are read leniently:
// a missing value, one of another type or one out of range counts as the
// default, without any message.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "domain/vocabulary.h"

namespace selvix {

class Registry;

inline constexpr std::uint16_t kDefaultRemotePort = 9990;
// A name is at most this many characters (Unicode code points).
inline constexpr std::size_t kMaxNameChars = 64;
// Inputs 1-4 and the fifth, which a disconnected channel shows.
inline constexpr int kNamedInputs = 5;

struct RemoteSettings {
  bool on = false;
  std::uint16_t port = kDefaultRemotePort;
  bool everyAddress = false;  // else the loopback address only

  bool operator==(const RemoteSettings&) const = default;
};

RemoteSettings LoadRemoteSettings(Registry& registry);
// Writes all three values; false when the key did not open or a write failed.
bool StoreRemoteSettings(Registry& registry, const RemoteSettings& settings);

// Well-formed UTF-8 of at most kMaxNameChars characters, none of them a
// control character. The empty name (the default) is valid.
bool IsValidName(std::string_view name);

// The names of the five inputs and the two channels; an empty name stands
// for the default one.
class NameStore {
 public:
  explicit NameStore(Registry& registry) : registry_(registry) {}

  // Reads every stored name; an invalid one counts as empty.
  void Load();

  // Input 1-5; the name shown, the default when none is set.
  std::string InputName(int input) const;
  std::string ChannelName(Channel channel) const;
  // Sets and stores a valid name (empty: back to the default). The name
  // holds for this run even when it could not be stored; false then.
  bool SetInputName(int input, const std::string& name);
  bool SetChannelName(Channel channel, const std::string& name);

 private:
  bool Store(const char* value, const std::string& name);

  Registry& registry_;
  std::array<std::string, kNamedInputs> inputs_;
  std::array<std::string, 2> channels_;
};

}  // namespace selvix
