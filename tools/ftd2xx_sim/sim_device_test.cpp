// Host tests of the simulated controller: the cable pulled and plugged under
// a client's handles, and the failures asked for.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fault_plan.h"
#include "sim_device.h"

namespace {

using sim::Call;
using sim::Device;
using sim::Handle;
using sim::Link;
using sim::Status;

constexpr Call kHandleCalls[] = {Call::ResetDevice, Call::SetDivisor, Call::SetBitMode, Call::Write};

// A device with the client's side: hands out fresh handle values.
class DeviceTest : public ::testing::Test {
 protected:
  Status Open(const char* text = "selvix", unsigned long flags = sim::kOpenByDescription) {
    const Handle fresh = next_++;
    const Status status = device_.Open(text, flags, true, fresh);
    if (status == Status::kOk) opened_ = fresh;
    return status;
  }

  Device device_{true, "selvix", sim::FaultPlan()};
  Handle next_ = 0x100;
  Handle opened_ = 0;
};

TEST_F(DeviceTest, OpensOnlyByItsExactDescriptionAndOnlyOnce) {
  EXPECT_EQ(Open("selvi"), Status::kDeviceNotFound);
  EXPECT_EQ(Open("selvixx"), Status::kDeviceNotFound);
  EXPECT_EQ(Open("USB <-> Serial"), Status::kDeviceNotFound);
  EXPECT_EQ(Open("selvix", 1), Status::kDeviceNotFound);
  EXPECT_EQ(Open(nullptr), Status::kDeviceNotFound);
  EXPECT_EQ(device_.Open("selvix", sim::kOpenByDescription, false, 0x99), Status::kDeviceNotFound);
  EXPECT_EQ(device_.link(), Link::kClosed);

  ASSERT_EQ(Open(), Status::kOk);
  const Handle first = opened_;
  EXPECT_EQ(device_.link(), Link::kOpen);
  EXPECT_EQ(Open(), Status::kDeviceNotFound);
  for (Call call : kHandleCalls) {
    EXPECT_EQ(device_.Use(call, first), Status::kOk);
    EXPECT_EQ(device_.Use(call, first + 1), Status::kInvalidHandle);
    EXPECT_EQ(device_.Use(call, 0), Status::kInvalidHandle);
  }
  EXPECT_EQ(device_.Close(first), Status::kOk);
  EXPECT_EQ(device_.Close(first), Status::kInvalidHandle);
  EXPECT_EQ(device_.Use(Call::Write, first), Status::kInvalidHandle);
  ASSERT_EQ(Open(), Status::kOk);
  EXPECT_NE(opened_, first);
}

TEST_F(DeviceTest, APulledCableLosesTheOpenHandleUntilItIsClosed) {
  ASSERT_EQ(Open(), Status::kOk);
  const Handle held = opened_;
  ASSERT_TRUE(device_.Pull());
  EXPECT_FALSE(device_.plugged());
  EXPECT_EQ(device_.link(), Link::kLost);

  EXPECT_EQ(Open(), Status::kDeviceNotFound);
  for (Call call : kHandleCalls) EXPECT_EQ(device_.Use(call, held), Status::kIoError);
  EXPECT_EQ(device_.Close(held), Status::kOk);
  EXPECT_EQ(device_.link(), Link::kClosed);
  // Closed, it is no handle at all any more.
  EXPECT_EQ(device_.Use(Call::Write, held), Status::kInvalidHandle);
  EXPECT_EQ(device_.Close(held), Status::kInvalidHandle);
  EXPECT_EQ(Open(), Status::kDeviceNotFound);

  ASSERT_TRUE(device_.Plug(""));
  ASSERT_EQ(Open(), Status::kOk);
  EXPECT_NE(opened_, held);
  EXPECT_EQ(device_.Use(Call::Write, opened_), Status::kOk);
}

TEST_F(DeviceTest, ALostHandleStaysLostAfterThePlugAndANewOpenWorksBesideIt) {
  ASSERT_EQ(Open(), Status::kOk);
  const Handle lost = opened_;
  ASSERT_TRUE(device_.Pull());
  ASSERT_TRUE(device_.Plug(""));
  EXPECT_EQ(device_.Use(Call::Write, lost), Status::kIoError);
  ASSERT_EQ(Open(), Status::kOk);
  const Handle fresh = opened_;
  EXPECT_EQ(device_.link(), Link::kOpen);
  EXPECT_EQ(device_.Use(Call::Write, lost), Status::kIoError);
  EXPECT_EQ(device_.Use(Call::Write, fresh), Status::kOk);

  // A second pull loses the new handle too; each is closed on its own.
  ASSERT_TRUE(device_.Pull());
  EXPECT_EQ(device_.Use(Call::SetBitMode, fresh), Status::kIoError);
  EXPECT_EQ(device_.Close(lost), Status::kOk);
  EXPECT_EQ(device_.link(), Link::kLost);
  EXPECT_EQ(device_.Close(fresh), Status::kOk);
  EXPECT_EQ(device_.link(), Link::kClosed);
}

TEST_F(DeviceTest, PullAndPlugChangeOnlyWhatIsNotSoAlready) {
  EXPECT_FALSE(device_.Plug("other"));
  EXPECT_EQ(device_.description(), "selvix");
  EXPECT_TRUE(device_.Pull());
  EXPECT_FALSE(device_.Pull());
  // Plugged back as another device, it answers only to that one.
  EXPECT_TRUE(device_.Plug("USB <-> Serial"));
  EXPECT_EQ(device_.description(), "USB <-> Serial");
  EXPECT_EQ(Open("selvix"), Status::kDeviceNotFound);
  EXPECT_EQ(Open("USB <-> Serial"), Status::kOk);
  // Without a description it comes back as it was.
  EXPECT_TRUE(device_.Pull());
  EXPECT_TRUE(device_.Plug(""));
  EXPECT_EQ(device_.description(), "USB <-> Serial");
}

TEST_F(DeviceTest, StartedPulledItIsFoundOnlyOncePlugged) {
  Device pulled(false, "selvix", sim::FaultPlan());
  EXPECT_EQ(pulled.Open("selvix", sim::kOpenByDescription, true, 1), Status::kDeviceNotFound);
  EXPECT_TRUE(pulled.Plug(""));
  EXPECT_EQ(pulled.Open("selvix", sim::kOpenByDescription, true, 2), Status::kOk);
}

TEST_F(DeviceTest, AFailureAskedForFailsOneCallOfItsKind) {
  ASSERT_EQ(Open(), Status::kOk);
  device_.FailNext(Call::Write);
  EXPECT_EQ(device_.pending(Call::Write), 1);
  EXPECT_EQ(device_.Use(Call::ResetDevice, opened_), Status::kOk);
  EXPECT_EQ(device_.Use(Call::Write, opened_), Status::kIoError);
  EXPECT_EQ(device_.Use(Call::Write, opened_), Status::kOk);
  EXPECT_EQ(device_.pending(Call::Write), 0);

  // Of any kind: the very next call, whatever it is, even one with a bad handle.
  device_.FailNext(std::nullopt);
  device_.FailNext(std::nullopt);
  EXPECT_EQ(device_.pending_any(), 2);
  EXPECT_EQ(device_.Use(Call::SetDivisor, 0), Status::kIoError);
  EXPECT_EQ(device_.Close(opened_), Status::kIoError);
  EXPECT_EQ(device_.pending_any(), 0);
  // The failed close left the device open.
  EXPECT_EQ(device_.link(), Link::kOpen);
  EXPECT_EQ(Open(), Status::kDeviceNotFound);
  EXPECT_EQ(device_.Close(opened_), Status::kOk);

  // One asked for the call is used before one asked for any call.
  device_.FailNext(std::nullopt);
  device_.FailNext(Call::OpenEx);
  EXPECT_EQ(Open(), Status::kIoError);
  EXPECT_EQ(device_.pending_any(), 1);
  EXPECT_EQ(Open(), Status::kIoError);
  EXPECT_EQ(Open(), Status::kOk);
}

TEST_F(DeviceTest, TheFaultPlanDoesNotUseUpAFailureAskedFor) {
  Device device(true, "selvix", sim::FaultPlan::Parse("FT_Write:2", nullptr));
  ASSERT_EQ(device.Open("selvix", sim::kOpenByDescription, true, 7), Status::kOk);
  EXPECT_EQ(device.Use(Call::Write, 7), Status::kOk);
  device.FailNext(Call::Write);
  EXPECT_EQ(device.Use(Call::Write, 7), Status::kIoError);  // the plan's
  EXPECT_EQ(device.pending(Call::Write), 1);
}

TEST_F(DeviceTest, AFailedCloseOfALostHandleKeepsItLost) {
  ASSERT_EQ(Open(), Status::kOk);
  ASSERT_TRUE(device_.Pull());
  device_.FailNext(Call::Close);
  EXPECT_EQ(device_.Close(opened_), Status::kIoError);
  EXPECT_EQ(device_.Use(Call::Write, opened_), Status::kIoError);
  EXPECT_EQ(device_.Close(opened_), Status::kOk);
}

}  // namespace
