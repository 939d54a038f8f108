#include "remote/router_announcement.h"

#include "remote/router_protocol.h"

namespace selvix::remote {

std::string_view Utf8Prefix(std::string_view text, std::size_t bytes) {
  if (text.size() <= bytes) return text;
  std::size_t end = bytes;
  // Back to the lead byte of the character that would be cut.
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return text.substr(0, end);
}

ServiceRecord RouterRecord(std::string_view name, std::uint16_t port, std::string_view uniqueId) {
  ServiceRecord record;
  record.instance = std::string(Utf8Prefix(name, kMaxLabelBytes)) + "." + kDnsSdService + "." +
                    kDnsSdDomain;
  record.port = port;
  constexpr std::string_view kNameKey = "name";
  record.text = {
      {"class", "Videohub"},
      {std::string(kNameKey), std::string(Utf8Prefix(name, kMaxTxtPairBytes - kNameKey.size() - 1))},
      {"protocol version", std::string(kProtocolVersion)},
      {"unique id", std::string(uniqueId)},
  };
  return record;
}

void RouterAnnouncement::Update(const std::optional<ServiceRecord>& record) {
  if (!record) {
    Withdraw();
    return;
  }
  if (record == announced_) return;
  Withdraw();
  if (!announcer_.CanAnnounce()) {
    state_ = Announcing::NotOnThisSystem;
  } else if (announcer_.Announce(*record)) {
    announced_ = record;
    state_ = Announcing::Yes;
  } else {
    state_ = Announcing::Refused;
  }
}

void RouterAnnouncement::Withdraw() {
  if (announced_) announcer_.Withdraw();
  announced_.reset();
  state_ = Announcing::No;
}

void RouterAnnouncement::Refused() {
  if (!announced_) return;
  announced_.reset();
  state_ = Announcing::Refused;
}

}  // namespace selvix::remote
