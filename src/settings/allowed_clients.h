// The router-control server's list of allowed clients in its text form, as
// it is stored, set by policy and typed in its dialog: IPv4 addresses
// (10.1.2.3) and prefixes (192.168.10.0/24), separated by spaces, commas or
// semicolons; an empty list lets anyone in. The text is untrusted, so it is
// read strictly: dotted quads of decimal numbers 0-255 without leading
// zeros (no octal, hexadecimal or short forms such as 10.1), a prefix
// length 0-32 without leading zeros, and a prefix whose address has no bits
// set past its length (192.168.10.5/24 is not read, whether it meant the
// host or its network). IPv6 is not read: the server listens on IPv4 only.
//
// An entry that is not read never lets anyone in: it is left out, and a
// list whose entries are all left out lets in 127.0.0.1 alone, as does a
// text longer than kMaxAllowedClientsText.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "ports/dialogs.h"
#include "ports/network.h"

namespace selvix {

// The longest text read, in bytes (the entries' characters are ASCII).
inline constexpr std::size_t kMaxAllowedClientsText = 1024;

// 127.0.0.1 alone.
inline const AllowedClients kOnlyThisComputer{false, {}};

struct ParsedClients {
  AllowedClients clients;         // what the text allows, its bad entries left out
  std::vector<std::string> bad;   // the entries not read, in order
  bool tooLong = false;           // longer than kMaxAllowedClientsText: nothing read
};
ParsedClients ParseAllowedClients(std::string_view text);

// The list as it is stored and shown: its entries separated by one space,
// a prefix of 32 as the bare address; empty for anyone, and "127.0.0.1"
// for 127.0.0.1 alone (so that it never reads back as anyone).
std::string FormatAllowedClients(const AllowedClients& clients);

// Whether a client from `peer` may connect: 127.0.0.1 always may.
bool Allows(const AllowedClients& clients, Ipv4Address peer);

}  // namespace selvix
