// Changes carried out one at a time without ever blocking: the pause is a
// timer, a change that comes meanwhile waits its turn (a newer one of the
// same channels replacing it), a change naming both channels is one, a
// failed write shows a box only for the window's own controls and only once
// its change is done, and the end of a run leaves the switch unblanked.
#include <gtest/gtest.h>

#include "app/command_run.h"
#include "app/service_tool.h"
#include "fakes.h"
#include "panel/tray.h"
#include "switching/switching.h"

namespace selvix::testing {
namespace {

// A ready link, blanking on, A on 3 and B on 4, both connected.
struct EngineRig : Rig {
  explicit EngineRig(bool together = false) {
    OpenLink();
    Flag(program.switching, Option::Blanking) = 1;
    Flag(program.switching, Option::Together) = together;
    Show(*this, Channel::A, 3);
    Show(*this, Channel::B, 4);
    log.clear();
  }
  Switching& switching() { return program.switching; }
  void RouteFromElsewhere(Channel channel, std::int32_t n) {
    switching().Route(channel, n, Origin::Elsewhere);
  }
};

TEST(ChangeEngine, AChangeDuringAPauseWaitsAndFollowsInTheOrderChangesCame) {
  EngineRig rig;
  rig.program.InputClick(Channel::A, 2);
  rig.RouteFromElsewhere(Channel::B, 1);
  // Both show at once; only the first change's blanking has reached the switch.
  EXPECT_EQ(Look(rig.panel, Channel::A), "Kanał A, 2 lit");
  EXPECT_EQ(Look(rig.panel, Channel::B), "Kanał B, 1 lit");
  EXPECT_EQ(rig.log, (Log{WriteOf(12, 4), "pause 500"}));
  EXPECT_TRUE(rig.switching().Busy());

  rig.Elapse();
  EXPECT_EQ(rig.log, (Log{WriteOf(12, 4), "pause 500", WriteOf(2, 4), WriteOf(2, 11),
                          "pause 500"}));
  rig.Elapse();
  EXPECT_EQ(rig.log.back(), WriteOf(2, 1));
  EXPECT_FALSE(rig.switching().Busy());
}

// Changes made one after another give the bytes and pauses of each alone.
TEST(ChangeEngine, ChangesOneAfterAnotherAreEachTheirOwn) {
  EngineRig rig(true);
  rig.program.InputClick(Channel::B, 2);
  rig.Elapse();
  rig.program.RozAClick();
  rig.program.RozAClick();
  rig.Elapse();
  EXPECT_EQ(rig.log, (Log{WriteOf(12, 12), "pause 500", WriteOf(2, 2),   // B to 2, A follows
                          WriteOf(12, 2),                                 // A disconnected
                          WriteOf(12, 12), "pause 500", WriteOf(2, 2)}));  // A back
}

TEST(ChangeEngine, ANewerChangeOfTheSameChannelsReplacesTheWaitingOne) {
  struct Case {
    const char* name;
    void (*changes)(EngineRig&);  // made while A's change to 2 pauses
    Log after;                    // from the first change's final write on
    std::int32_t a, b;
  };
  const Case cases[] = {
      {"the same channel: only the newest",
       [](EngineRig& rig) {
         rig.RouteFromElsewhere(Channel::A, 3);
         rig.RouteFromElsewhere(Channel::A, 4);
       },
       {WriteOf(2, 4), WriteOf(14, 4), "pause 500", WriteOf(4, 4)}, 4, 4},
      {"another channel keeps its place",
       [](EngineRig& rig) {
         rig.RouteFromElsewhere(Channel::A, 3);
         rig.RouteFromElsewhere(Channel::B, 2);
         rig.RouteFromElsewhere(Channel::A, 1);
       },
       {WriteOf(2, 4), WriteOf(2, 12), "pause 500", WriteOf(2, 2), WriteOf(11, 2), "pause 500",
        WriteOf(1, 2)},
       1, 2},
      {"both channels replace each channel's",
       [](EngineRig& rig) {
         rig.RouteFromElsewhere(Channel::A, 3);
         rig.RouteFromElsewhere(Channel::B, 2);
         const ChannelOrder both[] = {{Channel::A, ChannelAction::Route, 1},
                                      {Channel::B, ChannelAction::Disconnect, 0}};
         rig.switching().Carry(both, Origin::Elsewhere);
       },
       {WriteOf(2, 4), WriteOf(11, 12), "pause 500", WriteOf(1, 12)}, 1, 12},
      {"one channel does not replace both",
       [](EngineRig& rig) {
         const ChannelOrder both[] = {{Channel::A, ChannelAction::Route, 1},
                                      {Channel::B, ChannelAction::Route, 1}};
         rig.switching().Carry(both, Origin::Elsewhere);
         rig.RouteFromElsewhere(Channel::B, 3);
       },
       {WriteOf(2, 4), WriteOf(11, 11), "pause 500", WriteOf(1, 1), WriteOf(1, 13), "pause 500",
        WriteOf(1, 3)},
       1, 3},
  };
  for (const Case& c : cases) {
    EngineRig rig;
    rig.program.InputClick(Channel::A, 2);
    c.changes(rig);
    rig.ElapseAll();
    const Log after(rig.log.begin() + 2, rig.log.end());
    EXPECT_EQ(after, c.after) << c.name;
    EXPECT_EQ(rig.switching().Code(Channel::A), c.a) << c.name;
    EXPECT_EQ(rig.switching().Code(Channel::B), c.b) << c.name;
  }
}

// However fast changes come, at most one per set of channels waits.
TEST(ChangeEngine, NothingPilesUpHoweverFastChangesCome) {
  EngineRig rig;
  rig.program.InputClick(Channel::A, 2);
  for (int i = 0; i < 1000; ++i) {
    rig.RouteFromElsewhere(i % 2 ? Channel::A : Channel::B, i % 4 + 1);
  }
  rig.ElapseAll();
  EXPECT_EQ(rig.Only("pause").size(), 3u);  // the first change and one per channel
  EXPECT_EQ(rig.log.back(), WriteOf(4, 3));
}

// A change naming both channels: each channel as named, together mode not
// applied; with blanking one first write in which every channel that ends
// connected is sent disconnected on its new input, one pause, one final
// write. A on 3 and B on 4 before.
TEST(ChangeEngine, AChangeNamingBothChannelsIsOne) {
  struct Case {
    const char* name;
    bool blanking;
    ChannelOrder a, b;
    Log log;
  };
  const ChannelOrder a2{Channel::A, ChannelAction::Route, 2};
  const ChannelOrder b1{Channel::B, ChannelAction::Route, 1};
  const ChannelOrder aOff{Channel::A, ChannelAction::Disconnect, 0};
  const ChannelOrder bOff{Channel::B, ChannelAction::Disconnect, 0};
  const Case cases[] = {
      {"without blanking: one write", false, a2, b1, {WriteOf(2, 1)}},
      {"both end connected", true, a2, b1, {WriteOf(12, 11), "pause 500", WriteOf(2, 1)}},
      {"one ends disconnected", true, a2, bOff, {WriteOf(12, 14), "pause 500", WriteOf(2, 14)}},
      {"both end disconnected: nothing to blank", true, aOff, bOff, {WriteOf(13, 14)}},
  };
  for (const bool together : {false, true}) {
    for (const Case& c : cases) {
      EngineRig rig(together);
      Flag(rig.program.switching, Option::Blanking) = c.blanking;
      const ChannelOrder orders[] = {c.b, c.a};  // in either order
      rig.switching().Carry(orders, Origin::Elsewhere);
      rig.ElapseAll();
      EXPECT_EQ(rig.log, c.log) << c.name << (together ? ", together" : "");
    }
  }
}

// A failed write: the window's own controls see the box once the change is
// done; every other way in sees none, and the link goes as a pulled cable
// goes, the window's looks following the change all the same.
TEST(ChangeEngine, AFailedWriteShowsABoxOnlyForTheWindowAndOnlyOnceTheChangeIsDone) {
  struct Case {
    const char* name;
    void (*change)(Rig&);
    bool box;
  };
  const Case cases[] = {
      {"click", [](Rig& rig) { rig.program.InputClick(Channel::A, 2); }, true},
      {"menu", [](Rig& rig) { rig.program.RozBClick(); }, true},
      {"hotkey", [](Rig& rig) { rig.program.HotkeyPressed(2); }, false},
      {"tray", [](Rig& rig) { rig.program.RunTrayCommand(kTrayInputA + 1); }, false},
      {"command handed over", [](Rig& rig) { rig.program.AnswerHandOff("A=2"); }, false},
      {"router client",
       [](Rig& rig) {
         rig.registry.At(RegistryRoot::CurrentUser, kSettingsKey)["Zdalne"] = Dword(1);
         rig.program.remote.Start();
         rig.program.remote.Clients().Accepted(1, kLoopbackAddress);
         rig.program.remote.Clients().Received(1, "VIDEO OUTPUT ROUTING:\n0 1\n\n");
       },
       false},
  };
  for (const Case& c : cases) {
    EngineRig rig;
    rig.driver.failFrom["FT_Write"] = 1;
    c.change(rig);
    rig.ElapseAll();
    EXPECT_EQ(rig.Only("box"),
              c.box ? Log{"box: Błąd w komunikacji ze sprzętem...FT_Write"} : Log{})
        << c.name;
    EXPECT_FALSE(rig.program.link.DeviceReady()) << c.name;
    EXPECT_EQ(rig.Only("FT_Write").size(), 1u) << c.name;  // nothing after the failure
  }
}

// The box of a click's failed write waits until the change is done, and
// changes that came meanwhile are under way before it opens.
TEST(ChangeEngine, TheBoxOfAClicksFailedWriteOpensOnceTheQueueIsUnderWay) {
  EngineRig rig;
  rig.driver.failFrom["FT_Write"] = 1;
  rig.program.InputClick(Channel::A, 2);
  rig.RouteFromElsewhere(Channel::B, 1);
  rig.Elapse();
  EXPECT_EQ(rig.log, (Log{WriteOf(12, 4) + " -> fail", "FT_Close", "pause 500", "pause 500",
                          "box: Błąd w komunikacji ze sprzętem...FT_Write"}));
  rig.Elapse();
  EXPECT_FALSE(rig.switching().Busy());
}

// A device change or a resume during a pause sends what the switch should
// have then, the blanked byte, and the change ends as it would have.
TEST(ChangeEngine, TheSwitchIsCheckedWithTheByteItShouldHaveNow) {
  for (const bool resume : {false, true}) {
    EngineRig rig;
    rig.program.InputClick(Channel::A, 2);
    if (resume) {
      rig.program.Resumed();
    } else {
      rig.program.DeviceChanged();
    }
    rig.ElapseAll();
    EXPECT_EQ(rig.Only("FT_Write"), (Log{WriteOf(12, 4), WriteOf(12, 4), WriteOf(2, 4)}))
        << (resume ? "resume" : "device change");
  }
}

// A run that ends while a change is under way (the close, the end of the
// session, the service command) makes its final writes at once: the switch
// is never left blanked, and no box opens.
TEST(ChangeEngine, TheEndOfARunFinishesTheChangesAtOnce) {
  struct Case {
    const char* name;
    void (*end)(Rig&);
  };
  const Case cases[] = {
      {"close", [](Rig& rig) { rig.program.koniec(); }},
      {"session end", [](Rig& rig) { rig.program.switching.Settle(); }},
      {"service command", [](Rig& rig) { rig.program.ProgramEEPRMa1Click(); }},
  };
  for (const Case& c : cases) {
    EngineRig rig;
    rig.program.InputClick(Channel::A, 2);
    rig.RouteFromElsewhere(Channel::B, 1);
    c.end(rig);
    EXPECT_EQ(rig.Only("FT_Write"), (Log{WriteOf(12, 4), WriteOf(2, 4), WriteOf(2, 1)})) << c.name;
    EXPECT_FALSE(rig.timer.running) << c.name;
    EXPECT_FALSE(rig.switching().Busy()) << c.name;
  }
}

}  // namespace
}  // namespace selvix::testing
