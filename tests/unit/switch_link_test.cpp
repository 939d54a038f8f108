#include "link/switch_link.h"

#include <gtest/gtest.h>

#include "fakes.h"
#include "link/control_byte.h"

namespace selvix::testing {
namespace {

const char* const kNotConnected =
    "box: Przełącznik video nie jest podłączony do\nkomputera lub nie działa poprawnie.\n\n"
    "Program uruchomi się, lecz funkcje\nzwiązane z komunikacją przez USB\nzostaną wyłączone !!!";

TEST(OpenSwitchLink, OpensByDescriptionAndConfiguresBitBang) {
  Rig rig;
  EXPECT_EQ(rig.program.link.OpenSwitchLink(), OpenOutcome::Ready);
  EXPECT_TRUE(rig.program.link.DeviceReady());
  EXPECT_EQ(rig.log, (Log{"FT_OpenEx selvix 2", "FT_ResetDevice", "FT_SetDivisor 2048",
                          "FT_SetBitMode FF 1"}));
}

TEST(OpenSwitchLink, NoDeviceShowsTheNotConnectedMessage) {
  Rig rig;
  rig.driver.attached.clear();
  EXPECT_EQ(rig.program.link.OpenSwitchLink(), OpenOutcome::Down);
  EXPECT_FALSE(rig.program.link.DeviceReady());
  EXPECT_EQ(rig.log, (Log{"FT_OpenEx selvix 2 -> fail", "FT_OpenEx USB <-> Serial 2 -> fail",
                          kNotConnected}));
}

TEST(OpenSwitchLink, OnlyTheGenericDescriptionAnsweringIsAnUnprogrammedController) {
  Rig rig;
  rig.driver.attached = {"USB <-> Serial"};
  EXPECT_EQ(rig.program.link.OpenSwitchLink(), OpenOutcome::Unprogrammed);
  EXPECT_FALSE(rig.program.link.DeviceReady());
  EXPECT_EQ(rig.log, (Log{"FT_OpenEx selvix 2 -> fail", "FT_OpenEx USB <-> Serial 2"}));
}

// A failing configuration step stops the sequence, shows its own message and
// leaves the handle open: no FT_Close.
TEST(OpenSwitchLink, EachConfigurationStepFailing) {
  struct Case {
    const char* call;
    Log log;
  };
  const Case cases[] = {
      {"FT_ResetDevice",
       {"FT_OpenEx selvix 2", "FT_ResetDevice -> fail",
        "box: Błąd w komunikacji ze sprzętem...FT_ResetDevice"}},
      {"FT_SetDivisor",
       {"FT_OpenEx selvix 2", "FT_ResetDevice", "FT_SetDivisor 2048 -> fail",
        "box: Błąd w komunikacji ze sprzętem...FT_SetDivisor"}},
      {"FT_SetBitMode",
       {"FT_OpenEx selvix 2", "FT_ResetDevice", "FT_SetDivisor 2048", "FT_SetBitMode FF 1 -> fail",
        "box: Błąd w komunikacji ze sprzętem...FT_SetBitMode"}},
  };
  for (const Case& c : cases) {
    Rig rig;
    rig.driver.failFrom[c.call] = 1;
    EXPECT_EQ(rig.program.link.OpenSwitchLink(), OpenOutcome::Down) << c.call;
    EXPECT_FALSE(rig.program.link.DeviceReady()) << c.call;
    rig.program.link.SendState(1, 1);
    EXPECT_EQ(rig.log, c.log) << c.call;
  }
}

// Learning whether the switch is there opens it by its description and
// closes it again: no configuration, no byte, no message; the link stays
// closed. Only a closed link asks.
TEST(SwitchAnswers, OpensAndClosesAndNothingElse) {
  struct Case {
    const char* name;
    std::set<std::string> attached;
    bool openedBefore;
    bool answers;
    Log log;
  };
  const Case cases[] = {
      {"there", {"selvix"}, false, true, {"FT_OpenEx selvix 2", "FT_Close"}},
      {"missing", {}, false, false, {"FT_OpenEx selvix 2 -> fail"}},
      {"only an unprogrammed controller", {"USB <-> Serial"}, false, false,
       {"FT_OpenEx selvix 2 -> fail"}},
      {"the link open already", {"selvix"}, true, false, {}},
  };
  for (const Case& c : cases) {
    Rig rig;
    rig.driver.attached = c.attached;
    if (c.openedBefore) rig.OpenLink();
    EXPECT_EQ(rig.program.link.Answers(), c.answers) << c.name;
    EXPECT_EQ(rig.log, c.log) << c.name;
    EXPECT_EQ(rig.program.link.DeviceReady(), c.openedBefore) << c.name;
    EXPECT_EQ(rig.program.link.HandleOpen(), c.openedBefore) << c.name;
  }
}

TEST(WriteControlByte, NothingIsSentBeforeTheLinkIsReady) {
  Rig rig;
  rig.program.link.WriteControlByte(0xFF);
  EXPECT_TRUE(rig.log.empty());
}

TEST(WriteControlByte, AFailedWriteClosesTheLinkOnceAndLaterWritesAreSilent) {
  Rig rig;
  rig.OpenLink();
  rig.driver.failFrom["FT_Write"] = 2;
  rig.program.link.WriteControlByte(0xFF);
  rig.program.link.WriteControlByte(0xEB);
  rig.program.link.WriteControlByte(0xDD);
  EXPECT_FALSE(rig.program.link.DeviceReady());
  EXPECT_EQ(rig.log, (Log{"FT_Write FF", "FT_Write EB -> fail", "FT_Close",
                          "box: Błąd w komunikacji ze sprzętem...FT_Write"}));
}

TEST(WriteControlByte, AFailedCloseAfterAFailedWriteIsNotReported) {
  Rig rig;
  rig.OpenLink();
  rig.driver.failFrom["FT_Write"] = 1;
  rig.driver.failFrom["FT_Close"] = 1;
  rig.program.link.WriteControlByte(0xFF);
  EXPECT_EQ(rig.log, (Log{"FT_Write FF -> fail", "FT_Close -> fail",
                          "box: Błąd w komunikacji ze sprzętem...FT_Write"}));
}

}  // namespace
}  // namespace selvix::testing
