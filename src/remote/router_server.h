// The router-control server: selvix as a 5x2 router that control surfaces
// and automation drive over the plain-text router protocol. Output 0 is
// channel A, output 1 channel B; inputs 0-3 are inputs 1-4, and input 4
// stands for a disconnected channel. A routing request is one change of the
// channels it names; every change, from wherever it comes, reaches every
// client as the lines that changed. The connections are the business of
// RouterClients (router_clients.h); this is what the clients are answered
// and told.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "domain/texts.h"
#include "domain/vocabulary.h"
#include "ports/clock.h"
#include "ports/announcer.h"
#include "ports/network.h"
#include "remote/router_announcement.h"
#include "remote/router_clients.h"
#include "remote/router_protocol.h"
#include "settings/remote_settings.h"
#include "switching/switching.h"

namespace selvix {

class SwitchLink;
class System;

namespace remote {

inline constexpr int kOutputs = 2;
inline constexpr int kInputs = 5;
inline constexpr int kDisconnectedInput = 4;

// The router's unique ID: twelve hexadecimal digits made from the machine's
// identity, the same at every start on one machine.
std::string UniqueIdOf(std::string_view machineIdentity);

class RouterServer final : public SwitchingObserver, public RouterRequests, public RemoteListener {
 public:
  RouterServer(Network& network, Announcer& announcer, const Clock& clock, System& system,
               Switching& switching, const SwitchLink& link, NameStore& names)
      : system_(system), switching_(switching), link_(link), names_(names),
        announcement_(announcer), clients_(network, clock, *this) {}
  ~RouterServer();
  RouterServer(const RouterServer&) = delete;
  RouterServer& operator=(const RouterServer&) = delete;

  // The window form's start: reads the names and watches the channels.
  void Start();

  // The link may have come or gone (a device change was handled): a change
  // of the device's presence goes to every client.
  void LinkChecked();
  // An input (1-5) renamed in the window: stored, and sent to every client.
  void RenameInput(int input, const std::string& name);
  // The session ends: the announcement is withdrawn while the program may
  // still be ended at any moment.
  void EndAnnouncement() { announcement_.Withdraw(); }
  // The system gave up the announcement it had taken.
  void AnnouncementRefused() { announcement_.Refused(); }

  // The connections, which the network's events reach.
  RouterClients& Clients() { return clients_; }

  // SwitchingObserver
  void ChannelsChanged() override;
  void LinkDropped() override;
  // RouterRequests
  std::string Welcome() override;
  void Handle(ClientId client, const Block& block) override;
  // RemoteListener
  ServerStatus ListenAs(const RemoteSettings& settings, const RouterPresence& presence) override;
  void PresentAs(const RouterPresence& presence) override;
  Announcing AnnouncingNow() const override { return announcement_.State(); }

 private:
  void HandleRouting(ClientId client, const std::vector<std::string>& lines);
  void HandleLabels(ClientId client, const Block& block, int count);
  // Sends the routing lines that changed since they were last sent, and the
  // lines of `requested` outputs whether or not they changed.
  void PublishRouting(std::array<bool, kOutputs> requested = {});
  void PublishPresence();
  // The record the network is to know, as the settings and the listener
  // are now: only a server listening on every address announces itself.
  void Reannounce();

  int RoutedInput(Channel channel) const;
  std::string Label(std::string_view header, int index) const;
  std::string WholeBlock(std::string_view header) const;
  // Every block after the preamble, up to END PRELUDE.
  std::string State() const;

  System& system_;
  Switching& switching_;
  const SwitchLink& link_;
  NameStore& names_;

  bool started_ = false;
  std::string uniqueId_;
  RemoteSettings listening_;  // as last asked, with `listeningNow` its outcome
  bool listeningNow_ = false;
  RouterPresence presence_{texts::kRouterModelName, false};
  RouterAnnouncement announcement_;
  RouterClients clients_;
  // What the clients were last told.
  std::array<int, kOutputs> sentRouting_{};
  bool sentPresent_ = false;
  // A routing request is being carried out: what it changes is published
  // once it is done, with the lines it asked for.
  bool handling_ = false;
};

}  // namespace remote
}  // namespace selvix
