// The router on the network: the DNS-SD record that lets control systems
// find it by name (as they browse for `_blackmagic._tcp` with the TXT
// `class=Videohub`), and when it is announced, replaced and withdrawn.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "ports/announcer.h"
#include "settings/remote_settings.h"

namespace selvix::remote {

inline constexpr char kDnsSdService[] = "_blackmagic._tcp";
inline constexpr char kDnsSdDomain[] = "local";
// A DNS label, and so an instance's own name, holds at most this many bytes;
// one TXT pair, its key and "=" included, at most kMaxTxtPairBytes.
inline constexpr std::size_t kMaxLabelBytes = 63;
inline constexpr std::size_t kMaxTxtPairBytes = 255;

// The longest start of the UTF-8 `text` of at most `bytes` bytes that ends
// between two characters.
std::string_view Utf8Prefix(std::string_view text, std::size_t bytes);

// The record of a router named `name` (a router's name, IsRouterName),
// listening on `port`, with the unique ID of its dump.
ServiceRecord RouterRecord(std::string_view name, std::uint16_t port, std::string_view uniqueId);

// What the network is told, one record at a time: a new record withdraws
// the one before; the end of the object withdraws what is announced.
class RouterAnnouncement {
 public:
  explicit RouterAnnouncement(Announcer& announcer) : announcer_(announcer) {}
  ~RouterAnnouncement() { Withdraw(); }
  RouterAnnouncement(const RouterAnnouncement&) = delete;
  RouterAnnouncement& operator=(const RouterAnnouncement&) = delete;

  // `record` announced in place of what was (none: withdrawn); the record
  // announced already changes nothing.
  void Update(const std::optional<ServiceRecord>& record);
  void Withdraw();
  // The system gave up, after all, the announcement it had taken: nothing
  // is announced until the next record.
  void Refused();
  Announcing State() const { return state_; }

 private:
  Announcer& announcer_;
  std::optional<ServiceRecord> announced_;
  Announcing state_ = Announcing::No;
};

}  // namespace selvix::remote
