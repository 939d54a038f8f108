// The simulated USB controller as the six driver calls meet it: whether its
// cable is plugged in, the description it answers to, the handle a client
// holds, the handles a pull left behind, and the failures asked for.
// Plain C++, no <windows.h>.
//
// A pull makes the open handle lost, as a real driver does with a removed
// device: every call on it fails with FT_IO_ERROR until the client closes it,
// and that close succeeds (it releases the client's side of a device that is
// gone). Once the cable is back, a new open works whether or not lost handles
// are still held; a lost handle never comes back to life.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "fault_plan.h"

namespace sim {

// A handle value the driver hands out; 0 is none.
using Handle = std::uintptr_t;

// The driver statuses the simulator answers with (the D2XX values).
enum class Status : unsigned long { kOk = 0, kInvalidHandle = 1, kDeviceNotFound = 2, kIoError = 4 };

// FT_OpenEx's flag for opening by the product description.
constexpr unsigned long kOpenByDescription = 2;

// What the client holds of the device.
enum class Link {
  kClosed,  // no handle
  kOpen,    // a handle to the attached device
  kLost,    // only handles the cable's pull left behind
};

class Device {
 public:
  Device(bool plugged, std::string description, FaultPlan faults);

  // FT_OpenEx: opens the device when it is plugged in, answers to `text` by
  // description (`flags`) and is not open already; `has_out` tells whether
  // the call got somewhere to put the handle. Adopts `fresh` (a value never
  // handed out before) as the open handle when it answers kOk.
  Status Open(const char* text, unsigned long flags, bool has_out, Handle fresh);

  // FT_ResetDevice, FT_SetDivisor, FT_SetBitMode, FT_Write: the status
  // before the call's own work.
  Status Use(Call call, Handle handle);

  // FT_Close.
  Status Close(Handle handle);

  // The cable. False when it was so already (nothing changed). A plug with a
  // description makes the device answer to that one from then on.
  bool Pull();
  bool Plug(const std::string& description);

  // Makes the next call fail with FT_IO_ERROR: the next of `call`, or the
  // next call of any kind. Each request fails one call.
  void FailNext(std::optional<Call> call);

  bool plugged() const { return plugged_; }
  const std::string& description() const { return description_; }
  Link link() const;
  // Failures asked for and not yet used: of any call, of one call.
  int pending_any() const { return pending_any_; }
  int pending(Call call) const { return pending_[static_cast<int>(call)]; }

 private:
  bool Injected(Call call);
  bool IsLost(Handle handle) const;

  bool plugged_;
  std::string description_;
  FaultPlan faults_;
  unsigned long calls_[kCallCount] = {};
  int pending_any_ = 0;
  int pending_[kCallCount] = {};
  Handle open_ = 0;
  std::vector<Handle> lost_;
};

}  // namespace sim
