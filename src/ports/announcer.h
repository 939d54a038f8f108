// Announcing a service on the local network by DNS-SD (multicast DNS), as
// the system's own responder does it. One announcement at a time: a new one
// replaces the one before.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace selvix {

// What is announced: the instance's whole name (`<name>.<service>.local`),
// its port, and its TXT record's pairs in their order.
struct ServiceRecord {
  std::string instance;
  std::uint16_t port = 0;
  std::vector<std::pair<std::string, std::string>> text;

  bool operator==(const ServiceRecord&) const = default;
};

class Announcer {
 public:
  virtual ~Announcer() = default;
  // Whether this system can announce a service at all (nothing is loaded
  // before the first question).
  virtual bool CanAnnounce() = 0;
  // Announces `record`, withdrawing what was announced before; false when
  // the system refused it at once.
  virtual bool Announce(const ServiceRecord& record) = 0;
  // Withdraws what is announced, if anything.
  virtual void Withdraw() = 0;
};

}  // namespace selvix
