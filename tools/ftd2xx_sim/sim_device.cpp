#include "sim_device.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace sim {

Device::Device(bool plugged, std::string description, FaultPlan faults)
    : plugged_(plugged), description_(std::move(description)), faults_(faults) {}

// Counts the call and answers whether it is to fail by request. A failure
// asked for one call is used before one asked for any call; neither is used
// up by a call that the fault plan fails anyway.
bool Device::Injected(Call call) {
  const int index = static_cast<int>(call);
  ++calls_[index];
  if (faults_.Fails(call, calls_[index])) return true;
  if (pending_[index] > 0) {
    --pending_[index];
    return true;
  }
  if (pending_any_ > 0) {
    --pending_any_;
    return true;
  }
  return false;
}

bool Device::IsLost(Handle handle) const {
  return handle != 0 && std::find(lost_.begin(), lost_.end(), handle) != lost_.end();
}

Status Device::Open(const char* text, unsigned long flags, bool has_out, Handle fresh) {
  if (Injected(Call::OpenEx)) return Status::kIoError;
  // (A device that is open already cannot be opened a second time.)
  const bool answers = flags == kOpenByDescription && text != nullptr && has_out && plugged_ &&
                       open_ == 0 && fresh != 0 &&
                       std::strncmp(text, description_.c_str(), description_.size() + 1) == 0;
  if (!answers) return Status::kDeviceNotFound;
  open_ = fresh;
  return Status::kOk;
}

Status Device::Use(Call call, Handle handle) {
  if (Injected(call)) return Status::kIoError;
  if (handle != 0 && handle == open_) return Status::kOk;
  return IsLost(handle) ? Status::kIoError : Status::kInvalidHandle;
}

Status Device::Close(Handle handle) {
  if (Injected(Call::Close)) return Status::kIoError;
  if (handle != 0 && handle == open_) {
    open_ = 0;
    return Status::kOk;
  }
  if (IsLost(handle)) {
    lost_.erase(std::find(lost_.begin(), lost_.end(), handle));
    return Status::kOk;
  }
  return Status::kInvalidHandle;
}

bool Device::Pull() {
  if (!plugged_) return false;
  plugged_ = false;
  if (open_ != 0) lost_.push_back(open_);
  open_ = 0;
  return true;
}

bool Device::Plug(const std::string& description) {
  if (plugged_) return false;
  plugged_ = true;
  if (!description.empty()) description_ = description;
  return true;
}

void Device::FailNext(std::optional<Call> call) {
  if (call) {
    ++pending_[static_cast<int>(*call)];
  } else {
    ++pending_any_;
  }
}

Link Device::link() const {
  if (open_ != 0) return Link::kOpen;
  return lost_.empty() ? Link::kClosed : Link::kLost;
}

}  // namespace sim
