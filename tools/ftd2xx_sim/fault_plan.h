// Fault injection for the simulator: which driver calls fail, and from which
// of their calls on. Read from SELVIX_SIM_FAIL, e.g. "FT_Write:2,FT_Close".
// Plain C++, no <windows.h>.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace sim {

// The six calls, in the order the simulator indexes them.
enum class Call { OpenEx, ResetDevice, SetDivisor, SetBitMode, Write, Close };
constexpr int kCallCount = 6;

const char* CallName(Call call);  // "FT_OpenEx", ...

// The call of that exact name ("FT_Write"), if there is one.
std::optional<Call> CallNamed(const std::string& name);

class FaultPlan {
 public:
  // Parses a comma-separated list of CALLNAME or CALLNAME:N (N >= 1, default
  // 1); spaces around entries are ignored, empty entries skipped. Entries
  // that cannot be understood are left out and described in `errors`.
  static FaultPlan Parse(const std::string& text, std::vector<std::string>* errors);

  // Whether the `nth` call (counting from 1) of `call` is to fail.
  bool Fails(Call call, unsigned long nth) const;

 private:
  unsigned long first_failing_[kCallCount] = {};  // 0 = never
};

}  // namespace sim
