// Who may hand a command to the running copy: a process that can read the
// copy's key. At its start the copy makes a fresh random key and keeps it in a
// named section of the Windows session (win32/hand_off.cpp) that its own user
// alone may read, and no process below medium integrity at all (a sandboxed
// browser's, even of the same user). A sender puts the key in front of the
// command's text; the copy runs a message only when it carries that key, so a
// process that can merely send it a message (every one can: a copy started
// elevated lets every integrity level send it WM_COPYDATA) switches nothing.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace selvix {

inline constexpr std::size_t kCommandKeyBytes = 32;
using CommandKey = std::array<unsigned char, kCommandKeyBytes>;

// WM_COPYDATA's dwData for a command handed over ("SVX1").
inline constexpr std::uint32_t kCommandMark = 0x53565831;

// What a sender hands over: the key, then the command's text.
std::string CommandMessage(const CommandKey& key, const std::string& text);

// The command's text of a message the copy runs: marked as a command, no
// longer than the key and kLongestHandOffText, and led by the copy's key
// (compared in constant time, before anything is read of the text). None for
// anything else, and for every message while the copy has no key (it could
// not make one that it alone owns): nothing is run, and the answer is 0, as
// for what is not ours.
std::optional<std::string> AcceptedCommand(const std::optional<CommandKey>& key,
                                           std::uintptr_t mark, const void* data,
                                           std::size_t size);

// The security of the key's section, as SDDL: reading for the copy's own
// user (`userSid`, whose medium-integrity programs an elevated copy's default
// security would shut out) and for no one else, and the mandatory label
// Medium with no read up and no write up, so that no process below medium
// integrity may open it. The copy writes the key through the handle it
// created the section with.
std::string CommandKeySecurity(const std::string& userSid);

}  // namespace selvix
