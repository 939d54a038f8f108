// Modal message boxes. Every box waits for the user before the program goes on.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ports/network.h"

namespace selvix {

enum class BoxKind {
  Plain,        // OK, no icon
  Information,  // OK, information icon
  Question,     // Yes and No, Yes the default, question icon
  Error,        // OK, error icon
};

inline constexpr std::uint16_t kDefaultRemotePort = 9990;

// The addresses whose first `length` bits (0-32) are those of `address`,
// whose other bits are 0.
struct Ipv4Prefix {
  Ipv4Address address;
  int length = 32;

  bool operator==(const Ipv4Prefix&) const = default;
};

// Who may connect to the router-control server: anyone who reaches it, or
// 127.0.0.1 and the addresses of `prefixes` (none listed: 127.0.0.1 alone).
struct AllowedClients {
  bool anyone = true;
  std::vector<Ipv4Prefix> prefixes;

  bool operator==(const AllowedClients&) const = default;
};

// The router-control server's settings, as stored and as its dialog edits them.
struct RemoteSettings {
  bool on = false;
  std::uint16_t port = kDefaultRemotePort;
  bool everyAddress = false;  // else the loopback address only
  AllowedClients clients;

  bool operator==(const RemoteSettings&) const = default;
};

// Which of the settings an organisation's policy sets: shown greyed, never
// changed or stored by the program.
struct RemoteFixed {
  bool on = false;
  bool port = false;
  bool everyAddress = false;
  bool clients = false;
};

// Applies settings the user chose; returns the server's state to show next.
using ApplyRemoteSettings = std::function<std::string(const RemoteSettings&)>;

class Dialogs {
 public:
  virtual ~Dialogs() = default;
  // Returns true when the user answered Yes (only a Question box has Yes).
  virtual bool Show(BoxKind kind, const std::string& caption, const std::string& text) = 0;
  // The "Sterowanie zdalne…" dialog: shows `current` (what `fixed` says
  // greyed) and the server's `state`; each time the user applies what the dialog shows (its apply
  // button, or OK, which then closes it), calls `apply` and shows the state
  // it returns. Cancel closes it without applying.
  virtual void EditRemoteSettings(const RemoteSettings& current, const RemoteFixed& fixed,
                                  const std::string& state, const ApplyRemoteSettings& apply) = 0;
  // Asks for a name: `prompt` above a line that holds `current` at first.
  // The text typed, or none when the user cancelled.
  virtual std::optional<std::string> AskName(const std::string& title, const std::string& prompt,
                                             const std::string& current) = 0;
};

}  // namespace selvix
