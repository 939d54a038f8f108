#include "remote/router_clients.h"

#include <algorithm>
#include <vector>

#include "settings/allowed_clients.h"

namespace selvix::remote {

ListenResult RouterClients::Listen(bool on, std::uint16_t port, bool everyAddress,
                                   const AllowedClients& allowed) {
  if (on && listening_ && port == port_ && everyAddress == everyAddress_) {
    Admit(allowed);
    return {true, {}};
  }
  clients_.clear();
  allowed_ = allowed;
  if (!on) {
    if (listening_) network_.StopListening();
    listening_ = false;
    return {};
  }
  const ListenResult result = network_.Listen(port, everyAddress, *this);
  listening_ = result.listening;
  port_ = port;
  everyAddress_ = everyAddress;
  return result;
}

void RouterClients::Admit(const AllowedClients& allowed) {
  allowed_ = allowed;
  for (auto& [id, client] : clients_) {
    if (!Allows(allowed_, client.peer)) client.dropped = true;
  }
  Sweep();
}

RouterClients::Client* RouterClients::Find(ClientId id) {
  const auto found = clients_.find(id);
  return found == clients_.end() || found->second.dropped ? nullptr : &found->second;
}

bool RouterClients::Accepted(ClientId id, std::optional<Ipv4Address> peer) {
  // One from elsewhere is refused before it costs anyone a place.
  if (!peer || !Allows(allowed_, *peer)) return false;
  if (clients_.size() >= kMaxClients && !MakeRoom()) return false;
  inEvent_ = true;
  // What the others hear first comes before the newcomer is among them.
  const std::string welcome = requests_.Welcome();
  Client& client = clients_[id];
  client.peer = *peer;
  client.heard = clock_.Now();
  Send(id, welcome);
  inEvent_ = false;
  Sweep();
  return true;
}

bool RouterClients::MakeRoom() {
  const auto quietest = std::min_element(
      clients_.begin(), clients_.end(),
      [](const auto& one, const auto& other) { return one.second.heard < other.second.heard; });
  if (clock_.Now() - quietest->second.heard < kIdleLimitMs) return false;
  quietest->second.dropped = true;
  Sweep();
  return true;
}

void RouterClients::Received(ClientId id, std::string_view bytes) {
  Client* client = Find(id);
  if (!client) return;
  client->heard = clock_.Now();
  std::vector<Block> blocks;
  inEvent_ = true;
  if (!client->reader.Feed(bytes, blocks)) {
    client->dropped = true;
  } else {
    // A block may drop this client (a write to it failed); it stays in
    // place, marked, until the last block is done.
    for (const Block& block : blocks) {
      if (client->dropped) break;
      requests_.Handle(id, block);
    }
  }
  inEvent_ = false;
  Sweep();
}

void RouterClients::Writable(ClientId id) {
  if (Client* client = Find(id)) Flush(id, *client);
  Sweep();
}

void RouterClients::Closed(ClientId id) { clients_.erase(id); }

void RouterClients::Send(ClientId id, std::string_view text) {
  Client* client = Find(id);
  if (!client || text.empty()) return;
  if (client->queuedBytes + text.size() > kMaxQueuedBytes) {
    client->dropped = true;
  } else {
    client->output.emplace_back(text);
    client->queuedBytes += text.size();
    Flush(id, *client);
  }
  Sweep();
}

void RouterClients::Broadcast(std::string_view text) {
  const bool outer = inEvent_;
  inEvent_ = true;
  for (const auto& [client, state] : clients_) Send(client, text);
  inEvent_ = outer;
  Sweep();
}

void RouterClients::Flush(ClientId id, Client& client) {
  while (!client.output.empty()) {
    std::string& next = client.output.front();
    const std::size_t taken = network_.Write(id, next);
    if (taken == kWriteBroken) {
      client.dropped = true;
      return;
    }
    client.queuedBytes -= taken;
    if (taken < next.size()) {
      next.erase(0, taken);
      return;  // the rest once the connection takes more
    }
    client.output.pop_front();
  }
}

void RouterClients::Sweep() {
  if (inEvent_) return;
  for (auto at = clients_.begin(); at != clients_.end();) {
    if (!at->second.dropped) {
      ++at;
      continue;
    }
    network_.Close(at->first);
    at = clients_.erase(at);
  }
}

}  // namespace selvix::remote
