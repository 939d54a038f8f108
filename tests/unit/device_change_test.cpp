#include <gtest/gtest.h>

#include <functional>

#include "app/service_tool.h"
#include "fakes.h"

namespace selvix::testing {
namespace {

const Log kOpenAndConfigure = {"FT_OpenEx selvix 2", "FT_ResetDevice", "FT_SetDivisor 2048",
                               "FT_SetBitMode FF 1"};
const std::string kOpenFails = "FT_OpenEx selvix 2 -> fail";

Log Then(Log first, const Log& second) {
  first.insert(first.end(), second.begin(), second.end());
  return first;
}

// The link's states a device change can meet, each reached as a run reaches
// it. The channels stand on A 2, B 3 throughout.
struct LinkCase {
  const char* name;
  std::function<void(Rig&)> reach;
};

const LinkCase kStates[] = {
    {"missing at start-up",
     [](Rig& rig) {
       rig.driver.attached.clear();
       rig.program.link.OpenSwitchLink();
     }},
    {"not configured at start-up",
     [](Rig& rig) {
       rig.driver.failFrom["FT_SetDivisor"] = 1;
       rig.program.link.OpenSwitchLink();
       rig.driver.failFrom.clear();
     }},
    {"ready", [](Rig& rig) { rig.program.link.OpenSwitchLink(); }},
    {"dropped by a failed write",
     [](Rig& rig) {
       rig.program.link.OpenSwitchLink();
       rig.driver.failFrom["FT_Write"] = 1;
       rig.program.switching.SetChannelA(2);
       rig.driver.failFrom.clear();
     }},
    {"unprogrammed controller declined",
     [](Rig& rig) {
       rig.driver.attached = {"USB <-> Serial"};
       rig.program.link.OpenSwitchLink();
       rig.program.serviceTool.UnprogrammedControllerDialogue();
       // Programmed since: it answers to the switch's description.
       rig.driver.attached = {"selvix"};
     }},
    {"handed over to the service tool",
     [](Rig& rig) {
       rig.program.link.OpenSwitchLink();
       rig.program.serviceTool.HandOverFromMenu();
     }},
};

struct Event {
  const char* name;
  std::function<void(Rig&)> happen;
};

const Event kEvents[] = {
    {"switch there", [](Rig& rig) { rig.driver.Plug(); }},
    {"switch pulled out", [](Rig& rig) { rig.driver.Pull(); }},
    {"pulled out and plugged in again",
     [](Rig& rig) {
       rig.driver.Pull();
       rig.driver.Plug();
     }},
};

// Driver calls of one device change, by state (rows) and event (columns).
TEST(DeviceChange, FollowsTheSwitchFromEveryState) {
  const std::string again = WriteOf(2, 3);
  const Log reconnect = Then(kOpenAndConfigure, {WriteOf(2, 3)});
  const Log closeThenReconnect = Then({"FT_Close"}, reconnect);
  const Log expected[][3] = {
      {reconnect, {kOpenFails}, reconnect},
      {closeThenReconnect, {"FT_Close", kOpenFails}, closeThenReconnect},
      {{again}, {again + " -> fail", "FT_Close", kOpenFails},
       Then({again + " -> fail", "FT_Close"}, reconnect)},
      {reconnect, {kOpenFails}, reconnect},
      {reconnect, {kOpenFails}, reconnect},
      {{}, {}, {}},
  };
  for (std::size_t s = 0; s < std::size(kStates); ++s) {
    for (std::size_t e = 0; e < std::size(kEvents); ++e) {
      Rig rig;
      kStates[s].reach(rig);
      Stan(rig.program.switching, Channel::A) = 2;
      Stan(rig.program.switching, Channel::B) = 3;
      kEvents[e].happen(rig);
      rig.log.clear();

      const bool retry = rig.program.DeviceChanged();

      const std::string name = std::string(kStates[s].name) + ", " + kEvents[e].name;
      EXPECT_EQ(rig.log, expected[s][e]) << name;
      const bool ready = !expected[s][e].empty() && expected[s][e].back() == WriteOf(2, 3);
      EXPECT_EQ(rig.program.link.DeviceReady(), ready) << name;
      // A switch that did not answer is tried once more a little later; one
      // handed over to the service tool never is.
      EXPECT_EQ(retry, !ready && !rig.program.link.HandedOver()) << name;
    }
  }
}

// The switch pulled out between two clicks: one message for the loss, the
// pictures follow the clicks, and the switch gets the latest state back.
TEST(DeviceChange, ASwitchPulledOutAndBackGetsTheLatestState) {
  Rig rig;
  rig.OpenLink();
  rig.driver.Pull();
  rig.program.DeviceChanged();
  rig.program.InputClick(Channel::A, 3);
  rig.program.InputClick(Channel::B, 4);
  EXPECT_EQ(rig.log, (Log{WriteOf(1, 1) + " -> fail", "FT_Close", kOpenFails}));
  EXPECT_EQ(LitInputs(rig.panel, Channel::A), "3 lit");

  rig.log.clear();
  rig.driver.Plug();
  rig.program.DeviceChanged();
  EXPECT_EQ(rig.log, Then(kOpenAndConfigure, {WriteOf(3, 4)}));
}

// Without a device change between them, a pulled cable shows as the write
// that fails: its one message, then nothing until the switch is back.
TEST(DeviceChange, ALossFoundByAClickIsReportedOnce) {
  Rig rig;
  rig.OpenLink();
  rig.driver.Pull();
  rig.program.InputClick(Channel::A, 2);
  rig.program.InputClick(Channel::A, 3);
  EXPECT_EQ(rig.log, (Log{WriteOf(2, 1) + " -> fail", "FT_Close",
                          "box: Błąd w komunikacji ze sprzętem...FT_Write"}));
  rig.log.clear();
  rig.driver.Plug();
  rig.program.DeviceChanged();
  EXPECT_EQ(rig.log, Then(kOpenAndConfigure, {WriteOf(3, 1)}));
}

// The unprogrammed-controller question is the start-up's: a device change
// looks for the switch by its own description only, and says nothing.
TEST(DeviceChange, AnUnprogrammedControllerIsNotAskedAbout) {
  Rig rig;
  rig.driver.attached.clear();
  rig.program.link.OpenSwitchLink();
  rig.driver.attached = {"USB <-> Serial"};
  rig.log.clear();
  rig.program.DeviceChanged();
  EXPECT_EQ(rig.log, (Log{kOpenFails}));
}

// A reconnection that fails in its configuration stays silent, and the next
// device change closes that handle before opening again.
TEST(DeviceChange, AFailedReconnectionIsSilentAndTriedAgainAtTheNextChange) {
  Rig rig;
  rig.driver.attached.clear();
  rig.program.link.OpenSwitchLink();
  rig.driver.Plug();
  rig.driver.failFrom["FT_SetBitMode"] = 1;
  rig.log.clear();
  rig.program.DeviceChanged();
  EXPECT_EQ(rig.log, (Log{"FT_OpenEx selvix 2", "FT_ResetDevice", "FT_SetDivisor 2048",
                          "FT_SetBitMode FF 1 -> fail"}));
  rig.driver.failFrom.clear();
  rig.log.clear();
  rig.program.DeviceChanged();
  EXPECT_EQ(rig.log, Then(Then({"FT_Close"}, kOpenAndConfigure), {WriteOf(1, 1)}));
}

// A resume from sleep, from each state of the link: only a ready link writes,
// the current byte again; a switch whose power went in sleep fails that
// write, and the link drops without a message, as for a pulled cable.
TEST(Resume, WritesTheCurrentByteAgainAndDropsALostSwitchSilently) {
  const std::string again = WriteOf(2, 3);
  const Log expected[][3] = {
      {{}, {}, {}},
      {{}, {}, {}},
      {{again}, {again + " -> fail", "FT_Close"}, {again + " -> fail", "FT_Close"}},
      {{}, {}, {}},
      {{}, {}, {}},
      {{}, {}, {}},
  };
  for (std::size_t s = 0; s < std::size(kStates); ++s) {
    for (std::size_t e = 0; e < std::size(kEvents); ++e) {
      Rig rig;
      kStates[s].reach(rig);
      Stan(rig.program.switching, Channel::A) = 2;
      Stan(rig.program.switching, Channel::B) = 3;
      const bool wasReady = rig.program.link.DeviceReady();
      kEvents[e].happen(rig);
      rig.log.clear();

      rig.program.Resumed();

      const std::string name = std::string(kStates[s].name) + ", " + kEvents[e].name;
      EXPECT_EQ(rig.log, expected[s][e]) << name;
      EXPECT_EQ(rig.program.link.DeviceReady(), wasReady && e == 0) << name;
    }
  }
}

// The switch lost in sleep comes back at the next device change with the
// state the clicks made meanwhile.
TEST(Resume, ASwitchLostInSleepIsOpenedAgainAtTheNextDeviceChange) {
  Rig rig;
  rig.OpenLink();
  rig.driver.Pull();
  rig.driver.Plug();  // its power back, the old handle dead, Windows silent
  rig.program.Resumed();
  rig.program.InputClick(Channel::B, 4);
  EXPECT_EQ(rig.log, (Log{WriteOf(1, 1) + " -> fail", "FT_Close"}));
  rig.log.clear();
  rig.program.DeviceChanged();
  EXPECT_EQ(rig.log, Then(kOpenAndConfigure, {WriteOf(1, 4)}));
}

}  // namespace
}  // namespace selvix::testing
