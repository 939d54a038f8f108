/*
 * Turns the text of a fault list into one threshold for each driver call and answers from these
 * whether a given call fails. Parse splits the text at commas, finds each name's index in kNames
 * and keeps the lowest call number in that slot. Fails only compares; it counts nothing, so the
 * caller has to number the calls.
 */
#include "fault_plan.h"

#include <cstddef>

namespace sim {

namespace {

// In the order of the Call enumerators, because CallName and CallNamed cast between index and
// enumerator.
const char* const kNames[kCallCount] = {"FT_OpenEx",     "FT_ResetDevice", "FT_SetDivisor",
                                        "FT_SetBitMode", "FT_Write",       "FT_Close"};

std::string Trim(const std::string& text) {
  const std::size_t begin = text.find_first_not_of(" \t");
  if (begin == std::string::npos) return std::string();
  const std::size_t end = text.find_last_not_of(" \t");
  return text.substr(begin, end - begin + 1);
}

// A decimal count of at least 1, or 0 when `text` is not one.
unsigned long ParseCount(const std::string& text) {
  // Nine digits, at most 999999999, fit a 32-bit unsigned long, so the sum below cannot overflow.
  if (text.empty() || text.size() > 9) return 0;
  unsigned long value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return 0;
    value = value * 10 + static_cast<unsigned long>(c - '0');
  }
  return value;
}

}  // namespace

const char* CallName(Call call) { return kNames[static_cast<int>(call)]; }

std::optional<Call> CallNamed(const std::string& name) {
  for (int i = 0; i < kCallCount; ++i) {
    if (name == kNames[i]) return static_cast<Call>(i);
  }
  return std::nullopt;
}

FaultPlan FaultPlan::Parse(const std::string& text, std::vector<std::string>* errors) {
  FaultPlan plan;
  std::size_t start = 0;
  // An empty last entry is still visited at start == size; the step past the comma then ends the
  // loop.
  while (start <= text.size()) {
    std::size_t comma = text.find(',', start);
    if (comma == std::string::npos) comma = text.size();
    const std::string entry = Trim(text.substr(start, comma - start));
    start = comma + 1;
    if (entry.empty()) continue;

    std::string name = entry;
    unsigned long from = 1;
    const std::size_t colon = entry.find(':');
    if (colon != std::string::npos) {
      name = Trim(entry.substr(0, colon));
      from = ParseCount(Trim(entry.substr(colon + 1)));
      if (from == 0) {
        if (errors) errors->push_back("bad call number in \"" + entry + "\"");
        continue;
      }
    }
    const std::optional<Call> call = CallNamed(name);
    if (!call) {
      if (errors) errors->push_back("unknown call in \"" + entry + "\"");
      continue;
    }
    // For a call named twice the earlier failure wins: "FT_Write:5,FT_Write:2" leaves 2.
    unsigned long& slot = plan.first_failing_[static_cast<int>(*call)];
    if (slot == 0 || from < slot) slot = from;
  }
  return plan;
}

bool FaultPlan::Fails(Call call, unsigned long nth) const {
  const unsigned long from = first_failing_[static_cast<int>(call)];
  // With a threshold of 2 the first call passes, and the second and all later ones fail.
  return from != 0 && nth >= from;
}

}  // namespace sim
