#include "app/command_key.h"

#include "app/command_run.h"

namespace selvix {

namespace {

// Looks at every byte whatever the first difference, so that the time taken
// tells a sender nothing of how much of a guess was right.
bool SameKey(const unsigned char* given, const CommandKey& key) {
  unsigned char difference = 0;
  for (std::size_t i = 0; i < key.size(); ++i) {
    difference = static_cast<unsigned char>(difference | (given[i] ^ key[i]));
  }
  return difference == 0;
}

}  // namespace

std::string CommandMessage(const CommandKey& key, const std::string& text) {
  std::string message(key.begin(), key.end());
  message += text;
  return message;
}

std::optional<std::string> AcceptedCommand(const std::optional<CommandKey>& key,
                                           std::uintptr_t mark, const void* data,
                                           std::size_t size) {
  if (!key || mark != kCommandMark || !data) return std::nullopt;
  if (size < kCommandKeyBytes || size - kCommandKeyBytes > kLongestHandOffText) return std::nullopt;
  const auto* bytes = static_cast<const unsigned char*>(data);
  if (!SameKey(bytes, *key)) return std::nullopt;
  return std::string(reinterpret_cast<const char*>(bytes) + kCommandKeyBytes,
                     size - kCommandKeyBytes);
}

std::string CommandKeySecurity(const std::string& userSid) {
  return "D:P(A;;GR;;;" + userSid + ")S:(ML;;NWNR;;;ME)";
}

}  // namespace selvix
