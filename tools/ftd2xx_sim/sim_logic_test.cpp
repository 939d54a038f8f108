// Host tests of the simulator's pure parts: reading the control byte and the
// fault list.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fault_plan.h"
#include "switch_state.h"

namespace {

// Input-select bits per input, written out from the wiring table.
unsigned SelectBits(int input) {
  switch (input) {
    case 1: return 0b11;
    case 2: return 0b01;
    case 3: return 0b10;
    default: return 0b00;
  }
}

std::uint8_t Byte(int input_a, bool connected_a, int input_b, bool connected_b) {
  const unsigned a = (SelectBits(input_a) << 1) | (connected_a ? 1u : 0u);
  const unsigned b = (SelectBits(input_b) << 1) | (connected_b ? 1u : 0u);
  return static_cast<std::uint8_t>(0xC0u | (b << 3) | a);
}

TEST(SwitchState, EveryCombinationReadsBack) {
  for (int input_a = 1; input_a <= 4; ++input_a) {
    for (int input_b = 1; input_b <= 4; ++input_b) {
      for (int connect = 0; connect < 4; ++connect) {
        const bool connected_a = (connect & 1) != 0;
        const bool connected_b = (connect & 2) != 0;
        const sim::SwitchState state =
            sim::DecodeControlByte(Byte(input_a, connected_a, input_b, connected_b));
        EXPECT_EQ(state.a.input, input_a);
        EXPECT_EQ(state.a.connected, connected_a);
        EXPECT_EQ(state.b.input, input_b);
        EXPECT_EQ(state.b.connected, connected_b);
      }
    }
  }
}

TEST(SwitchState, LogTextOfKnownBytes) {
  EXPECT_EQ(sim::LogText(sim::DecodeControlByte(0xFF)),
            "A=input 1 connected B=input 1 connected");
  EXPECT_EQ(sim::LogText(sim::DecodeControlByte(0xEB)),
            "A=input 2 connected B=input 3 connected");
  EXPECT_EQ(sim::LogText(sim::DecodeControlByte(0xDC)),
            "A=input 3 disconnected B=input 2 connected");
  EXPECT_EQ(sim::LogText(sim::DecodeControlByte(0xC0)),
            "A=input 4 disconnected B=input 4 disconnected");
}

using sim::Call;

TEST(FaultPlan, NothingFailsWithoutEntries) {
  std::vector<std::string> errors;
  const sim::FaultPlan plan = sim::FaultPlan::Parse("", &errors);
  for (int i = 0; i < sim::kCallCount; ++i) {
    EXPECT_FALSE(plan.Fails(static_cast<Call>(i), 1));
    EXPECT_FALSE(plan.Fails(static_cast<Call>(i), 1000));
  }
  EXPECT_TRUE(errors.empty());
}

TEST(FaultPlan, CallFailsFromItsNthCallOn) {
  std::vector<std::string> errors;
  const sim::FaultPlan plan = sim::FaultPlan::Parse("FT_Write:2, FT_Close", &errors);
  EXPECT_FALSE(plan.Fails(Call::Write, 1));
  EXPECT_TRUE(plan.Fails(Call::Write, 2));
  EXPECT_TRUE(plan.Fails(Call::Write, 3));
  EXPECT_TRUE(plan.Fails(Call::Close, 1));
  EXPECT_FALSE(plan.Fails(Call::OpenEx, 5));
  EXPECT_FALSE(plan.Fails(Call::SetDivisor, 5));
  EXPECT_TRUE(errors.empty());
}

TEST(FaultPlan, EveryNameIsKnown) {
  for (int i = 0; i < sim::kCallCount; ++i) {
    const Call call = static_cast<Call>(i);
    const sim::FaultPlan plan = sim::FaultPlan::Parse(std::string(sim::CallName(call)) + ":3", nullptr);
    for (int j = 0; j < sim::kCallCount; ++j) {
      EXPECT_EQ(plan.Fails(static_cast<Call>(j), 3), i == j) << sim::CallName(call);
      EXPECT_FALSE(plan.Fails(static_cast<Call>(j), 2));
    }
  }
}

TEST(FaultPlan, BadEntriesAreReportedAndSkipped) {
  std::vector<std::string> errors;
  const sim::FaultPlan plan =
      sim::FaultPlan::Parse("FT_Wrte,FT_Close:0,FT_OpenEx:x,,FT_SetBitMode:4", &errors);
  EXPECT_EQ(errors.size(), 3u);
  EXPECT_FALSE(plan.Fails(Call::Write, 10));
  EXPECT_FALSE(plan.Fails(Call::Close, 10));
  EXPECT_FALSE(plan.Fails(Call::OpenEx, 10));
  EXPECT_TRUE(plan.Fails(Call::SetBitMode, 4));
}

TEST(FaultPlan, CallsAreFoundByTheirExactNames) {
  EXPECT_EQ(sim::CallNamed("FT_Close"), Call::Close);
  EXPECT_EQ(sim::CallNamed("FT_OpenEx"), Call::OpenEx);
  EXPECT_EQ(sim::CallNamed("ft_close"), std::nullopt);
  EXPECT_EQ(sim::CallNamed("FT_Close "), std::nullopt);
  EXPECT_EQ(sim::CallNamed(""), std::nullopt);
}

TEST(FaultPlan, EarliestOfRepeatedEntriesCounts) {
  const sim::FaultPlan plan = sim::FaultPlan::Parse("FT_Write:5,FT_Write:2", nullptr);
  EXPECT_FALSE(plan.Fails(Call::Write, 1));
  EXPECT_TRUE(plan.Fails(Call::Write, 2));
}

}  // namespace
