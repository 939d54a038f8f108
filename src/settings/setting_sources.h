// Where a setting counts from. An organisation may set the program up for
// every user of a machine: a value under the machine's settings key
// (HKLM\Software\TAVERON\selvix, the program's own registry view) is the
// default for a user who has no value of their own, and a value under the
// policies key (HKLM\Software\Policies\TAVERON\selvix, as Group Policy writes
// it, in the 64-bit view of 64-bit Windows) wins over the user's and cannot
// be changed in the program. The
// program reads both and never writes either. A default of another type, or
// out of range, counts as none; a policy that is set always restricts: of
// another type or out of range, it counts as its strictest value.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "ports/registry.h"

namespace selvix {

class SettingSources {
 public:
  explicit SettingSources(Registry& registry) : registry_(registry) {}

  std::optional<RegistryValue> Policy(const std::string& name) const;
  std::optional<RegistryValue> User(const std::string& name) const;
  std::optional<RegistryValue> Machine(const std::string& name) const;

  // Where a value counts from.
  enum class Source { Policy, User, Machine };
  std::optional<RegistryValue> From(Source source, const std::string& name) const;
  // The value of `name` as it counts, whatever it holds: a policy's when one
  // is set, else the user's when they have one, else the machine's default
  // (none when none has it), with where it comes from.
  struct Found {
    std::optional<RegistryValue> value;
    Source source = Source::Machine;
  };
  Found CountedValue(const std::string& name) const;

  // A REG_DWORD of four bytes that `valid` accepts; none otherwise.
  using Check = std::function<bool(std::int32_t)>;
  std::optional<std::int32_t> MachineDword(const std::string& name, const Check& valid) const;
  std::optional<std::int32_t> UserDword(const std::string& name, const Check& valid) const;
  // None when no policy `name` is set; else its REG_DWORD of four bytes that
  // `valid` accepts, and `strictest` for anything else there.
  std::optional<std::int32_t> PolicyDword(const std::string& name, const Check& valid,
                                          std::int32_t strictest) const;

  // The value of a setting as it counts: a policy's (as PolicyDword reads
  // it), else the user's, else the machine's default; `byPolicy` set when a
  // policy's.
  struct Counted {
    std::optional<std::int32_t> value;
    bool byPolicy = false;
  };
  Counted CountedDword(const std::string& name, const Check& valid, std::int32_t strictest) const;

 private:
  std::optional<RegistryValue> Read(const char* key, RegistryView view,
                                    const std::string& name) const;

  Registry& registry_;
};

// A switch's value: 0 or 1 (a REG_DWORD read as on for anything but 0 by
// the program's own values; a policy or a default says exactly).
inline bool IsZeroOrOne(std::int32_t value) { return value == 0 || value == 1; }

}  // namespace selvix
