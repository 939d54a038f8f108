#include "settings/allowed_clients.h"

#include <cstdint>
#include <optional>

namespace selvix {

namespace {

bool IsSeparator(char c) { return c == ' ' || c == ',' || c == ';'; }

// A decimal number of at most `digits` digits, without a leading zero
// unless it is 0, and at most `largest`.
std::optional<std::uint32_t> Number(std::string_view text, std::size_t digits,
                                    std::uint32_t largest) {
  if (text.empty() || text.size() > digits || (text.size() > 1 && text[0] == '0')) {
    return std::nullopt;
  }
  std::uint32_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<std::uint32_t>(c - '0');
  }
  if (value > largest) return std::nullopt;
  return value;
}

std::optional<Ipv4Address> Address(std::string_view text) {
  std::uint32_t bits = 0;
  for (int part = 0; part < 4; ++part) {
    const std::size_t dot = text.find('.');
    const bool last = part == 3;
    if (last != (dot == std::string_view::npos)) return std::nullopt;
    const std::optional<std::uint32_t> octet = Number(text.substr(0, dot), 3, 255);
    if (!octet) return std::nullopt;
    bits = (bits << 8) | *octet;
    if (!last) text.remove_prefix(dot + 1);
  }
  return Ipv4Address{bits};
}

// The bits a prefix of `length` fixes.
std::uint32_t Mask(int length) {
  if (length <= 0) return 0;
  return length >= 32 ? ~std::uint32_t{0} : ~std::uint32_t{0} << (32 - length);
}

std::optional<Ipv4Prefix> Prefix(std::string_view entry) {
  const std::size_t slash = entry.find('/');
  const std::optional<Ipv4Address> address = Address(entry.substr(0, slash));
  if (!address) return std::nullopt;
  if (slash == std::string_view::npos) return Ipv4Prefix{*address, 32};
  const std::optional<std::uint32_t> length = Number(entry.substr(slash + 1), 2, 32);
  if (!length) return std::nullopt;
  const int bits = static_cast<int>(*length);
  if ((address->bits & ~Mask(bits)) != 0) return std::nullopt;
  return Ipv4Prefix{*address, bits};
}

std::string AddressText(Ipv4Address address) {
  std::string text;
  for (int shift = 24; shift >= 0; shift -= 8) {
    if (!text.empty()) text += '.';
    text += std::to_string((address.bits >> shift) & 0xFF);
  }
  return text;
}

}  // namespace

ParsedClients ParseAllowedClients(std::string_view text) {
  ParsedClients parsed;
  if (text.size() > kMaxAllowedClientsText) {
    parsed.clients = kOnlyThisComputer;
    parsed.tooLong = true;
    return parsed;
  }
  bool listed = false;
  std::size_t at = 0;
  while (at < text.size()) {
    if (IsSeparator(text[at])) {
      ++at;
      continue;
    }
    std::size_t end = at;
    while (end < text.size() && !IsSeparator(text[end])) ++end;
    const std::string_view entry = text.substr(at, end - at);
    listed = true;
    if (const std::optional<Ipv4Prefix> prefix = Prefix(entry)) {
      parsed.clients.prefixes.push_back(*prefix);
    } else {
      parsed.bad.emplace_back(entry);
    }
    at = end;
  }
  parsed.clients.anyone = !listed;
  return parsed;
}

std::string FormatAllowedClients(const AllowedClients& clients) {
  if (clients.anyone) return {};
  if (clients.prefixes.empty()) return AddressText(kLoopbackAddress);
  std::string text;
  for (const Ipv4Prefix& prefix : clients.prefixes) {
    if (!text.empty()) text += ' ';
    text += AddressText(prefix.address);
    if (prefix.length != 32) text += "/" + std::to_string(prefix.length);
  }
  return text;
}

bool Allows(const AllowedClients& clients, Ipv4Address peer) {
  if (clients.anyone || peer == kLoopbackAddress) return true;
  for (const Ipv4Prefix& prefix : clients.prefixes) {
    const std::uint32_t mask = Mask(prefix.length);
    if ((peer.bits & mask) == prefix.address.bits) return true;
  }
  return false;
}

}  // namespace selvix
