// The router-control server: selvix as a 5x2 router that control surfaces
// and automation drive over the plain-text router protocol. Output 0 is
// channel A, output 1 channel B; inputs 0-3 are inputs 1-4, and input 4
// stands for a disconnected channel. A routing request is one change of the
// channels it names; every change, from wherever it comes, reaches every
// client as the lines that changed.
//
// Each client costs only itself: its input is read through a bounded
// reader, its output queued up to a bound, and breaking either drops its
// connection and nothing else. A client to drop is marked and closed once
// the event under way is handled, so that nothing walking the clients sees
// one go. When every place is taken, the client that has sent nothing for
// longest gives its place to a newcomer, once it has been silent for
// kIdleLimitMs.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "domain/vocabulary.h"
#include "ports/clock.h"
#include "ports/network.h"
#include "remote/router_protocol.h"
#include "settings/remote_settings.h"
#include "switching/switching.h"

namespace selvix {

class Registry;
class SwitchLink;

namespace remote {

inline constexpr std::size_t kMaxClients = 16;
// Output waiting for a client that does not read; past it the client is
// dropped. Many times the whole state, so only a client that stopped
// reading reaches it.
inline constexpr std::size_t kMaxQueuedBytes = 64 * 1024;
// Silence after which a client's place may go to a newcomer: twice the
// keep-alive interval of the usual control systems.
inline constexpr std::uint64_t kIdleLimitMs = 30'000;
inline constexpr int kOutputs = 2;
inline constexpr int kInputs = 5;
inline constexpr int kDisconnectedInput = 4;

// What the server is doing, as its dialog shows it.
struct ServerStatus {
  bool listening = false;
  std::string reason;  // why not, when it should listen and does not
};

// The router's unique ID: twelve hexadecimal digits made from the machine's
// identity, the same at every start on one machine.
std::string UniqueIdOf(std::string_view machineIdentity);

class RouterServer final : public SwitchingObserver, public NetworkEvents {
 public:
  RouterServer(Network& network, const Clock& clock, Registry& registry, Switching& switching,
               const SwitchLink& link, NameStore& names)
      : network_(network), clock_(clock), registry_(registry), switching_(switching), link_(link),
        names_(names) {}
  ~RouterServer();
  RouterServer(const RouterServer&) = delete;
  RouterServer& operator=(const RouterServer&) = delete;

  // The window form's start: reads the settings and the names, watches the
  // channels, and listens when the server is on.
  void Start();
  const RemoteSettings& Settings() const { return settings_; }
  const ServerStatus& Status() const { return status_; }
  // New settings from the user: stored, and in effect at once (the clients
  // of the old listener are closed; the same settings again change
  // nothing). False when they could not be stored; they hold for this run
  // all the same.
  bool ChangeSettings(const RemoteSettings& settings);

  // The "Sterowanie zdalne…" dialog, each applied choice in effect at once.
  void EditSettings(Dialogs& dialogs);
  // The state as the dialog shows it.
  std::string StatusText() const;

  // The link may have come or gone (a device change was handled): a change
  // of the device's presence goes to every client.
  void LinkChecked();
  // An input (1-5) renamed in the window: stored, and sent to every client.
  void RenameInput(int input, const std::string& name);

  std::size_t ClientCount() const { return clients_.size(); }

  // SwitchingObserver
  void ChannelsChanged() override;
  void LinkDropped() override;
  // NetworkEvents
  bool Accepted(ClientId client) override;
  void Received(ClientId client, std::string_view bytes) override;
  void Writable(ClientId client) override;
  void Closed(ClientId client) override;

 private:
  struct Client {
    BlockReader reader;
    // The writes waiting, each a whole answer or update; the first may be
    // partly written.
    std::deque<std::string> output;
    std::size_t queuedBytes = 0;
    std::uint64_t heard = 0;  // when it last sent anything, or connected
    bool dropped = false;     // closed once the event under way is handled
  };

  void Listen();
  void Handle(ClientId client, const Block& block);
  void HandleRouting(ClientId client, const std::vector<std::string>& lines);
  void HandleLabels(ClientId client, const Block& block, int count);
  // Sends the routing lines that changed since they were last sent, and the
  // lines of `requested` outputs whether or not they changed.
  void PublishRouting(std::array<bool, kOutputs> requested = {});
  void PublishPresence();

  int RoutedInput(Channel channel) const;
  std::string Label(std::string_view header, int index) const;
  std::string WholeBlock(std::string_view header) const;
  // Every block after the preamble, up to END PRELUDE.
  std::string State() const;

  // Queues `text` as one write of its own.
  void Send(ClientId client, std::string_view text);
  void Broadcast(std::string_view text);
  void Flush(ClientId id, Client& client);
  // Every place taken: the client silent for longest, if silent for
  // kIdleLimitMs, is closed. False when none may go.
  bool MakeRoom();
  // Closes the clients marked to drop.
  void Sweep();

  Network& network_;
  const Clock& clock_;
  Registry& registry_;
  Switching& switching_;
  const SwitchLink& link_;
  NameStore& names_;

  RemoteSettings settings_;
  RemoteFixed fixed_;  // what an organisation's policy sets
  ServerStatus status_;
  bool started_ = false;
  std::string uniqueId_;
  std::map<ClientId, Client> clients_;
  // What the clients were last told.
  std::array<int, kOutputs> sentRouting_{};
  bool sentPresent_ = false;
  // A routing request is being carried out: what it changes is published
  // once it is done, with the lines it asked for.
  bool handling_ = false;
};

}  // namespace remote
}  // namespace selvix
