// A TCP server as the program sees it: one listening socket at a time and
// the connections it accepted, each known by a number that no other
// connection of the run is given, before or after. What happens on the
// sockets comes back to the program as calls of NetworkEvents, on the
// user-interface thread, one at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace selvix {

using ClientId = std::uint32_t;

// An IPv4 address, a.b.c.d as (a << 24) | (b << 16) | (c << 8) | d.
struct Ipv4Address {
  std::uint32_t bits = 0;

  bool operator==(const Ipv4Address&) const = default;
};

inline constexpr Ipv4Address kLoopbackAddress{0x7F000001u};  // 127.0.0.1

// What a connection tells the program.
class NetworkEvents {
 public:
  // A connection was accepted from `peer` (none when the system did not
  // give an IPv4 address); false closes it at once, before anything is
  // written to it or read from it.
  virtual bool Accepted(ClientId client, std::optional<Ipv4Address> peer) = 0;
  virtual void Received(ClientId client, std::string_view bytes) = 0;
  // A connection that could not take all of a write takes more now.
  virtual void Writable(ClientId client) = 0;
  // The peer closed the connection, or it broke; no event of it follows.
  virtual void Closed(ClientId client) = 0;

 protected:
  ~NetworkEvents() = default;
};

struct ListenResult {
  bool listening = false;
  std::string reason;  // the system's text when not listening
};

// Returned by Write for a connection that broke; the caller closes it.
inline constexpr std::size_t kWriteBroken = static_cast<std::size_t>(-1);

class Network {
 public:
  virtual ~Network() = default;
  // Closes whatever listened before, with all its connections, then listens
  // on the port, on the loopback address only or on every address; events go
  // to `events`.
  virtual ListenResult Listen(std::uint16_t port, bool everyAddress, NetworkEvents& events) = 0;
  // Closes the listening socket and every connection. Nothing happens while
  // nothing listens.
  virtual void StopListening() = 0;
  // Writes what the connection takes now, without waiting: the number of
  // bytes taken (fewer than given: Writable follows once it takes more), or
  // kWriteBroken.
  virtual std::size_t Write(ClientId client, std::string_view bytes) = 0;
  // Closes one connection, without a Closed event.
  virtual void Close(ClientId client) = 0;
};

}  // namespace selvix
