// The router server's listener and its clients: each client's input read
// through a bounded reader into blocks, its output queued as whole writes
// up to a bound. Breaking either drops that client and nothing else.
//
// A client to drop is marked and closed once the event under way is handled
// (a socket's event, or a write to every client from elsewhere), so that
// nothing walking the clients sees one go. When every place is taken, the
// client that has sent nothing for longest gives its place to a newcomer,
// once it has been silent for kIdleLimitMs. A client from an address the
// allowed list leaves out is refused as it connects: it is sent nothing,
// read from never, and takes no place.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "ports/clock.h"
#include "ports/dialogs.h"
#include "ports/network.h"
#include "remote/router_protocol.h"

namespace selvix::remote {

inline constexpr std::size_t kMaxClients = 16;
// Output waiting for a client that does not read; past it the client is
// dropped. Many times the whole state, so only a client that stopped
// reading reaches it.
inline constexpr std::size_t kMaxQueuedBytes = 64 * 1024;
// Silence after which a client's place may go to a newcomer: twice the
// keep-alive interval of the usual control systems.
inline constexpr std::uint64_t kIdleLimitMs = 30'000;

// What the clients' requests come to.
class RouterRequests {
 public:
  // A newcomer is let in: what it is sent first.
  virtual std::string Welcome() = 0;
  // A whole block from a client, in the order they came.
  virtual void Handle(ClientId client, const Block& block) = 0;

 protected:
  ~RouterRequests() = default;
};

class RouterClients final : public NetworkEvents {
 public:
  RouterClients(Network& network, const Clock& clock, RouterRequests& requests)
      : network_(network), clock_(clock), requests_(requests) {}
  RouterClients(const RouterClients&) = delete;
  RouterClients& operator=(const RouterClients&) = delete;

  // Closes every client, then listens (or, for `on` false, stops), letting
  // in the clients `allowed` allows. While it listens on that port and
  // those addresses already, it goes on listening and closes only the
  // clients `allowed` leaves out.
  ListenResult Listen(bool on, std::uint16_t port, bool everyAddress,
                      const AllowedClients& allowed);

  // Queues `text` as one write of its own to one client, or to every one.
  void Send(ClientId client, std::string_view text);
  void Broadcast(std::string_view text);

  std::size_t Count() const { return clients_.size(); }

  // NetworkEvents
  bool Accepted(ClientId client, std::optional<Ipv4Address> peer) override;
  void Received(ClientId client, std::string_view bytes) override;
  void Writable(ClientId client) override;
  void Closed(ClientId client) override;

 private:
  struct Client {
    Ipv4Address peer;
    BlockReader reader;
    // The writes waiting; the first may be partly written.
    std::deque<std::string> output;
    std::size_t queuedBytes = 0;
    std::uint64_t heard = 0;  // when it last sent anything, or connected
    bool dropped = false;     // closed once the event under way is handled
  };

  // The one client, unless it is gone or marked to drop.
  Client* Find(ClientId id);
  void Flush(ClientId id, Client& client);
  // Every place taken: the client silent for longest, if silent for
  // kIdleLimitMs, is closed. False when none may go.
  bool MakeRoom();
  // Closes the clients marked to drop, unless an event is under way.
  void Sweep();
  // From now on lets in only what `allowed` allows; closes the clients it
  // leaves out.
  void Admit(const AllowedClients& allowed);

  Network& network_;
  const Clock& clock_;
  RouterRequests& requests_;
  std::map<ClientId, Client> clients_;
  bool listening_ = false;
  std::uint16_t port_ = 0;
  bool everyAddress_ = false;
  AllowedClients allowed_;
  bool inEvent_ = false;  // a socket's event is being handled
};

}  // namespace selvix::remote
