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
  // Listening on every address, the server announces itself on the network.
  bool announce = true;
  // The router's name as set; empty: the default (the computer's name).
  std::string name;

  bool operator==(const RemoteSettings&) const = default;
};

// Which of the settings an organisation's policy sets: shown greyed, never
// changed or stored by the program.
struct RemoteFixed {
  bool on = false;
  bool port = false;
  bool everyAddress = false;
  bool clients = false;
  bool announce = false;
  bool name = false;
};

// Applies settings the user chose; returns the server's state to show next.
using ApplyRemoteSettings = std::function<std::string(const RemoteSettings&)>;

// One slot the presets' dialog lists, as a choice of its own.
struct PresetSlotChoice {
  int slot = 0;       // 1-8
  std::string text;   // "&1 Wykład", "&2 (pusty)": its number the access key
  bool enabled = true;  // false: fixed by policy, shown greyed, never chosen
  std::string name;   // the preset's name, which the name's line takes when it is chosen
};

// The dialog of saving or removing a preset: its slots, one chosen at first,
// and for saving the line of the name.
struct PresetChoice {
  std::string title;
  std::vector<PresetSlotChoice> slots;
  int chosen = 0;         // the slot chosen at first, an enabled one
  bool withName = false;  // saving: the name's line, with the chosen slot's name at first
};

// The user confirmed a slot (and the name typed, empty when removing): empty
// when done, and the dialog closes; else why not, which the dialog shows,
// staying open.
using ConfirmPreset = std::function<std::string(int slot, const std::string& name)>;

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
  // The presets' dialog: the user chooses one of `choice`'s enabled slots
  // (and types its name), and each OK calls `confirm`; Cancel closes it
  // without. With another of the window's dialogs open, that one is brought
  // forward instead and `confirm` is never called.
  virtual void ChoosePreset(const PresetChoice& choice, const ConfirmPreset& confirm) = 0;
};

}  // namespace selvix
