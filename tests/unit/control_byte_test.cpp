#include "link/control_byte.h"

#include <gtest/gtest.h>

#include "fakes.h"

namespace selvix::testing {
namespace {

struct ByteCase {
  std::int32_t a;
  std::int32_t b;
  unsigned byte;
};

// Every code of the table on each channel, the other channel at a fixed code.
TEST(ControlByte, EachCodeSetsItsOwnField) {
  const std::pair<std::int32_t, unsigned> fields[] = {
      {1, 07}, {2, 03}, {3, 05}, {4, 01}, {11, 06}, {12, 02}, {13, 04}, {14, 00}};
  for (const auto& [code, field] : fields) {
    EXPECT_EQ(ControlByte(code, 14), 0xC0 + field) << "channel A code " << code;
    EXPECT_EQ(ControlByte(14, code), 0xC0 + (field << 3)) << "channel B code " << code;
  }
}

TEST(ControlByte, CodesOutsideTheTableAreSentAsInputOneConnected) {
  for (std::int32_t code : {0, 5, 6, 7, 8, 9, 10, 15, 21, -1, -11, INT32_MIN, INT32_MAX}) {
    EXPECT_EQ(ControlByte(code, 14), 0xC7) << code;
    EXPECT_EQ(ControlByte(14, code), 0xF8) << code;
  }
}

TEST(ControlByte, Pairs) {
  const ByteCase cases[] = {
      {1, 1, 0xFF},  {2, 3, 0xEB},  {3, 2, 0xDD}, {4, 4, 0xC9}, {11, 1, 0xFE}, {1, 14, 0xC7},
      {14, 1, 0xF8}, {12, 13, 0xE2}, {14, 14, 0xC0}, {7, 12, 0xD7}, {0, 0, 0xFF}, {13, 2, 0xDC},
  };
  for (const ByteCase& c : cases) {
    EXPECT_EQ(ControlByte(c.a, c.b), c.byte) << c.a << ", " << c.b;
  }
}

TEST(SendState, WritesTheByteOfEveryCallEvenWhenRepeated) {
  Rig rig;
  rig.OpenLink();
  rig.program.link.SendState(2, 3);
  rig.program.link.SendState(2, 3);
  EXPECT_EQ(rig.log, (Log{"FT_Write EB", "FT_Write EB"}));
}

TEST(SendState, ReportsUnknownCodesChannelAFirstThenSendsOneByte) {
  Rig rig;
  rig.OpenLink();
  rig.program.link.SendState(0, 0);
  rig.program.link.SendState(7, 12);
  EXPECT_EQ(rig.log, (Log{
                         "box: Nieznany kod stanu kanału A !!!\n         Zalączam wejscie `1`",
                         "box: Nieznany kod stanu kanału B !!!\n         Zalączam wejscie `1`",
                         "FT_Write FF",
                         "box: Nieznany kod stanu kanału A !!!\n         Zalączam wejscie `1`",
                         "FT_Write D7",
                     }));
}

TEST(SendState, ReportsUnknownCodesAlsoWhileTheLinkIsDown) {
  Rig rig;
  rig.program.link.SendState(1, 10);
  EXPECT_EQ(rig.log,
            (Log{"box: Nieznany kod stanu kanału B !!!\n         Zalączam wejscie `1`"}));
}

}  // namespace
}  // namespace selvix::testing
