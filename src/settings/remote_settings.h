// The router-control server's settings and the names of the inputs and
// channels, in values of the settings key. These values are read leniently:
// a missing value, one of another type or one out of range counts as the
// default, without any message; but the allowed clients' list, whose
// default lets anyone in, counts as 127.0.0.1 alone when it is of another
// type (settings/allowed_clients.h). The server's settings have two
// defaults: the machine's (the same key under HKEY_LOCAL_MACHINE, which an
// installer may write), then the program's.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "domain/vocabulary.h"
#include "ports/dialogs.h"
#include "settings/allowed_clients.h"

namespace selvix {

class Registry;
class System;

// A name is at most this many characters (Unicode code points).
inline constexpr std::size_t kMaxNameChars = 64;
// Inputs 1-4 and the fifth, which a disconnected channel shows.
inline constexpr int kNamedInputs = 5;

// `fixed`, when given, learns which of them a policy sets. The router's name
// is a policy's or the user's own, else empty (see DefaultRouterName); a
// policy that is no router's name fixes it empty.
RemoteSettings LoadRemoteSettings(Registry& registry, RemoteFixed* fixed = nullptr);
// Writes all six values; false when the key did not open or a write failed.
// A value a policy sets (`fixed`) is not the user's and is not written.
bool StoreRemoteSettings(Registry& registry, const RemoteSettings& settings,
                         const RemoteFixed& fixed = {});
// A port as the user types it: decimal digits only, 1-65535.
std::optional<std::uint16_t> ParsePort(std::string_view text);
// What keeps a list of allowed clients as typed from being stored, as the
// dialog says it: its entries not read, or its length; empty when nothing.
std::string ClientsProblem(const ParsedClients& parsed);

// A router's name: a valid name (IsValidName) without the dot and the
// backslash, which the network's names keep for themselves. Empty (the
// default) is one too.
bool IsRouterName(std::string_view name);
// The name of a router whose user has set none: the machine's default, else
// the computer's name, else the model's name.
std::string DefaultRouterName(Registry& registry, std::string_view computerName);

// Whether the server announces itself on the network.
enum class Announcing {
  No,               // not wanted: off, 127.0.0.1 only, or turned off
  Yes,              // under the router's name
  NotOnThisSystem,  // wanted, but this Windows has no responder the program can use
  Refused,          // wanted, and the system refused it
};

// What the router-control server is doing, as its dialog shows it.
struct ServerStatus {
  bool listening = false;
  std::string reason;  // why not, when it should listen and does not
};

// How the router shows itself: its name (never empty) and whether it may
// announce itself.
struct RouterPresence {
  std::string name;
  bool announce = true;

  bool operator==(const RouterPresence&) const = default;
};

// The router-control server as its settings see it.
class RemoteListener {
 public:
  // Closes every client, then listens as `settings` say (or stops), shown
  // as `presence` says; while it listens on that port and those addresses
  // already, it goes on and closes only the clients that the allowed list
  // leaves out.
  virtual ServerStatus ListenAs(const RemoteSettings& settings, const RouterPresence& presence) = 0;
  // A new name or announcement, the listener and its clients kept: the
  // clients and the network hear of it at once.
  virtual void PresentAs(const RouterPresence& presence) = 0;
  // Whether it announces itself now.
  virtual Announcing AnnouncingNow() const = 0;

 protected:
  ~RemoteListener() = default;
};

// The router-control server's settings in the window form, and its dialog:
// read at the start, changed by the user, each change in effect at once.
class RemoteControl {
 public:
  RemoteControl(Registry& registry, System& system, RemoteListener& listener)
      : registry_(registry), system_(system), listener_(listener) {}

  // Reads the settings and has the server listen as they say.
  void Start();
  const RemoteSettings& Settings() const { return settings_; }
  const ServerStatus& Status() const { return status_; }
  // The router's name and announcement as they count now.
  RouterPresence Presence() const;
  // New settings from the user: stored, and in effect at once (a change of
  // the listening closes the clients of the old listener, or, when only the
  // allowed clients changed, the clients the new list leaves out; a new name
  // or announcement alone keeps them; the same settings again change
  // nothing). A name the same as the default is stored as none. False when
  // they could not be stored; they hold for this run all the same.
  bool ChangeSettings(const RemoteSettings& settings);
  // The "Sterowanie zdalne…" dialog, each applied choice in effect at once.
  void EditSettings(Dialogs& dialogs);
  // The state as the dialog shows it.
  std::string StatusText() const;

 private:
  Registry& registry_;
  System& system_;
  RemoteListener& listener_;
  RemoteSettings settings_;
  std::string defaultName_;  // the router's name while the user sets none
  RemoteFixed fixed_;  // what an organisation's policy sets
  ServerStatus status_;
  bool started_ = false;
};

// Well-formed UTF-8 of at most kMaxNameChars characters, none of them a
// control character. The empty name (the default) is valid.
bool IsValidName(std::string_view name);

// Told after a name changed, wherever from (the window, a remote client).
class NamesObserver {
 public:
  virtual void NamesChanged() = 0;

 protected:
  ~NamesObserver() = default;
};

// The names of the five inputs and the two channels; an empty name stands
// for the default one.
class NameStore {
 public:
  explicit NameStore(Registry& registry) : registry_(registry) {}

  void Attach(NamesObserver& observer) { observers_.push_back(&observer); }

  // Reads every stored name; an invalid one counts as empty.
  void Load();

  // Input 1-5; the name shown, the default when none is set.
  std::string InputName(int input) const;
  // Input 1-5; the name as set, empty for the default.
  std::string OwnInputName(int input) const;
  std::string ChannelName(Channel channel) const;
  // Sets and stores a valid name (empty: back to the default). The name
  // holds for this run even when it could not be stored; false then.
  bool SetInputName(int input, const std::string& name);
  bool SetChannelName(Channel channel, const std::string& name);

 private:
  bool Store(const char* value, const std::string& name);

  void Notify();

  Registry& registry_;
  std::vector<NamesObserver*> observers_;
  std::array<std::string, kNamedInputs> inputs_;
  std::array<std::string, 2> channels_;
};

}  // namespace selvix
