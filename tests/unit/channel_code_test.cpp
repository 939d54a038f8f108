#include "domain/channel_code.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>

namespace selvix {
namespace {

// One row per code: what every rule that reads a code asks of it. Code 10 is
// the one that is neither connected nor disconnected.
TEST(ChannelCode, EachCodeAnswersEveryQuestionOnce) {
  struct Case {
    std::int32_t code;
    bool connected;
    bool disconnected;
    std::int32_t input;
    bool known;
  };
  const Case cases[] = {
      {INT32_MIN, true, false, INT32_MIN, false},
      {-11, true, false, -11, false},
      {0, true, false, 0, false},
      {1, true, false, 1, true},
      {2, true, false, 2, true},
      {3, true, false, 3, true},
      {4, true, false, 4, true},
      {5, true, false, 5, false},
      {9, true, false, 9, false},
      {10, false, false, 10, false},
      {11, false, true, 1, true},
      {12, false, true, 2, true},
      {13, false, true, 3, true},
      {14, false, true, 4, true},
      {15, false, true, 5, false},
      {20, false, true, 10, false},
      {INT32_MAX, false, true, INT32_MAX - 10, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Connected(c.code), c.connected) << c.code;
    EXPECT_EQ(Disconnected(c.code), c.disconnected) << c.code;
    EXPECT_EQ(InputOf(c.code), c.input) << c.code;
    EXPECT_EQ(IsKnownCode(c.code), c.known) << c.code;
  }
}

TEST(ChannelCode, ADisconnectedInputKeepsItsNumber) {
  for (std::int32_t n = 1; n <= 4; ++n) {
    const std::int32_t code = DisconnectedCodeOf(n);
    EXPECT_EQ(code, n + 10);
    EXPECT_TRUE(Disconnected(code)) << n;
    EXPECT_EQ(InputOf(code), n);
  }
  // Input 0 (none) disconnected is code 10, which counts as neither.
  EXPECT_FALSE(Disconnected(DisconnectedCodeOf(0)));
  EXPECT_FALSE(Connected(DisconnectedCodeOf(0)));
}

TEST(ChannelCode, OnlyOneToFourAreInputs) {
  for (std::int32_t n : {INT32_MIN, -1, 0, 5, 10, 11, INT32_MAX}) EXPECT_FALSE(IsInput(n)) << n;
  for (std::int32_t n = 1; n <= 4; ++n) EXPECT_TRUE(IsInput(n)) << n;
}

}  // namespace
}  // namespace selvix
