#include "switching/switching.h"

#include <gtest/gtest.h>

#include "fakes.h"
#include "link/control_byte.h"

namespace selvix::testing {
namespace {

using Pair = std::pair<std::int32_t, std::int32_t>;  // (selecting channel, other channel)

// The rule table for a selection of input n = 2 by the selecting channel,
// which stands on input 3 (code 3 or 13); the other channel on 4 (4 or 14).
struct RuleCase {
  bool together;
  bool blanking;
  bool ownDisconnected;
  bool otherDisconnected;
  std::optional<Pair> first;  // the blanking write, followed by the pause
  Pair final;
};

const RuleCase kRules[] = {
    {false, false, false, false, {}, {2, 4}},
    {false, false, false, true, {}, {2, 14}},
    {false, false, true, false, {}, {12, 4}},
    {false, true, false, false, Pair{12, 4}, {2, 4}},
    {false, true, false, true, Pair{12, 14}, {2, 14}},
    {false, true, true, false, {}, {12, 4}},
    {true, false, false, false, {}, {2, 2}},
    {true, false, false, true, {}, {2, 12}},
    {true, false, true, false, {}, {12, 2}},
    {true, false, true, true, {}, {12, 12}},
    {true, true, false, false, Pair{12, 12}, {2, 2}},
    {true, true, false, true, Pair{12, 12}, {2, 12}},
    {true, true, true, false, {}, {12, 2}},
    {true, true, true, true, {}, {12, 12}},
};

class SwitchingRules : public ::testing::TestWithParam<Channel> {};

TEST_P(SwitchingRules, FollowTheTableForEitherChannel) {
  const Channel own = GetParam();
  const Channel other = Other(own);
  // A pair in (selecting, other) order, written as the switch sees it: A first.
  auto write = [&](const Pair& p) {
    return own == Channel::A ? WriteOf(p.first, p.second) : WriteOf(p.second, p.first);
  };
  for (const RuleCase& c : kRules) {
    Rig rig;
    rig.OpenLink();
    Flag(rig.program.switching, Option::Together) = c.together;
    Flag(rig.program.switching, Option::Blanking) = c.blanking;
    Stan(rig.program.switching, own) = c.ownDisconnected ? 13 : 3;
    Stan(rig.program.switching, other) = c.otherDisconnected ? 14 : 4;

    rig.program.switching.SetChannel(own, 2);
    rig.ElapseAll();

    Log expected;
    if (c.first) expected = {write(*c.first), "pause 500"};
    expected.push_back(write(c.final));
    const std::string name = std::string("together ") + (c.together ? "on" : "off") +
                             ", blanking " + (c.blanking ? "on" : "off") + ", own " +
                             (c.ownDisconnected ? "disconnected" : "connected") + ", other " +
                             (c.otherDisconnected ? "disconnected" : "connected");
    EXPECT_EQ(rig.log, expected) << name;
    EXPECT_EQ(rig.program.switching.Code(own), c.final.first) << name;
    EXPECT_EQ(rig.program.switching.Code(other), c.final.second) << name;
  }
}

INSTANTIATE_TEST_SUITE_P(BothChannels, SwitchingRules, ::testing::Values(Channel::A, Channel::B),
                         [](const auto& info) { return info.param == Channel::A ? "A" : "B"; });

TEST(SetChannel, OptionsCountOnlyWhenExactlyOne) {
  Rig rig;
  rig.OpenLink();
  Flag(rig.program.switching, Option::Blanking) = 2;
  Flag(rig.program.switching, Option::Together) = 2;
  rig.program.switching.SetChannelA(3);
  EXPECT_EQ(rig.log, (Log{WriteOf(3, 1)}));
}

TEST(SetChannel, SelectingTheSelectedInputWithBlankingStillBlanks) {
  Rig rig;
  rig.OpenLink();
  Flag(rig.program.switching, Option::Blanking) = 1;
  Stan(rig.program.switching, Channel::A) = 2;
  Stan(rig.program.switching, Channel::B) = 4;
  rig.program.switching.SetChannelA(2);
  rig.Elapse();
  EXPECT_EQ(rig.log, (Log{WriteOf(12, 4), "pause 500", WriteOf(2, 4)}));
}

TEST(SetChannel, WithTheLinkDownCodesChangeAndThePauseStillHappens) {
  Rig rig;
  Flag(rig.program.switching, Option::Blanking) = 1;
  Flag(rig.program.switching, Option::Together) = 1;
  rig.program.switching.SetChannelB(3);
  rig.Elapse();
  EXPECT_EQ(rig.log, (Log{"pause 500"}));
  EXPECT_EQ(rig.program.switching.Code(Channel::A), 3);
  EXPECT_EQ(rig.program.switching.Code(Channel::B), 3);
}

TEST(SetChannel, AWriteFailingInTheBlankingStepStillPausesAndSendsNothingMore) {
  Rig rig;
  rig.OpenLink();
  rig.driver.failFrom["FT_Write"] = 1;
  Flag(rig.program.switching, Option::Blanking) = 1;
  rig.program.switching.SetChannelA(3);
  rig.Elapse();
  // The box opens once the change is done.
  EXPECT_EQ(rig.log, (Log{WriteOf(13, 1) + " -> fail", "FT_Close", "pause 500",
                          "box: Błąd w komunikacji ze sprzętem...FT_Write"}));
  EXPECT_EQ(rig.program.switching.Code(Channel::A), 3);
}

// The bounds differ on purpose: 10 is neither kept disconnected (> 10) nor
// connected for blanking (< 10).
TEST(SetChannel, CodeTenIsNeitherKeptDisconnectedNorBlanked) {
  Rig rig;
  rig.OpenLink();
  Flag(rig.program.switching, Option::Blanking) = 1;
  Stan(rig.program.switching, Channel::A) = 10;
  rig.program.switching.SetChannelA(10);
  EXPECT_EQ(rig.program.switching.Code(Channel::A), 10);
  EXPECT_EQ(rig.Only("pause"), Log{});
}

// Everything that switches from outside the window routes an input and
// connects the channel, with the options applied as a click applies them.
TEST(Route, ConnectsTheChannelOnTheInputWithTheOptionsApplied) {
  struct Case {
    const char* name;
    bool together;
    bool blanking;
    std::int32_t a, b;  // before
    Log log;            // Route(A, 2)
    std::int32_t finalA, finalB;
  };
  const Case cases[] = {
      {"connected", false, false, 3, 4, {WriteOf(2, 4)}, 2, 4},
      {"disconnected", false, false, 13, 4, {WriteOf(2, 4)}, 2, 4},
      {"disconnected, blanking", false, true, 13, 14,
       {WriteOf(12, 14), "pause 500", WriteOf(2, 14)}, 2, 14},
      {"together, other disconnected", true, false, 13, 14, {WriteOf(2, 12)}, 2, 12},
      {"together and blanking", true, true, 3, 4, {WriteOf(12, 12), "pause 500", WriteOf(2, 2)},
       2, 2},
  };
  for (const Case& c : cases) {
    Rig rig;
    rig.OpenLink();
    Flag(rig.program.switching, Option::Together) = c.together;
    Flag(rig.program.switching, Option::Blanking) = c.blanking;
    Stan(rig.program.switching, Channel::A) = c.a;
    Stan(rig.program.switching, Channel::B) = c.b;

    rig.program.switching.Route(Channel::A, 2, Origin::Elsewhere);
    rig.ElapseAll();

    EXPECT_EQ(rig.log, c.log) << c.name;
    EXPECT_EQ(rig.program.switching.Code(Channel::A), c.finalA) << c.name;
    EXPECT_EQ(rig.program.switching.Code(Channel::B), c.finalB) << c.name;
  }
}

TEST(Route, AnInputOutsideOneToFourChangesNothing) {
  for (const std::int32_t n : {0, 5, -1, 12}) {
    Rig rig;
    rig.OpenLink();
    rig.program.switching.Route(Channel::B, n, Origin::Elsewhere);
    EXPECT_EQ(rig.log, Log{}) << n;
    EXPECT_EQ(rig.program.switching.Code(Channel::B), 1) << n;
  }
}

// Observers hear of every change at once, as it is decided, before the
// switch is set; a toggle that turns the look alone is a change too.
TEST(SwitchingObservers, AreToldOnceOfEachChangeBeforeItIsSent) {
  struct Counter : SwitchingObserver {
    Rig* rig = nullptr;
    Log seen;
    void ChannelsChanged() override {
      const Switching& switching = rig->program.switching;
      seen.push_back(std::to_string(switching.Code(Channel::A)) + "," +
                     std::to_string(switching.Code(Channel::B)) +
                     (switching.ShownDisconnected(Channel::B) ? " B shown off" : "") +
                     " after " + (rig->log.empty() ? "nothing" : rig->log.back()));
    }
  };
  Rig rig;
  rig.OpenLink();
  Counter counter;
  counter.rig = &rig;
  Switching& switching = rig.program.switching;
  switching.Attach(counter);

  switching.Load(Channel::A, 13);
  switching.SetChannel(Channel::B, 2);
  switching.ToggleDisconnect(Channel::A);
  switching.ToggleDisconnect(Channel::B);
  Stan(switching, Channel::B) = 10;
  switching.ToggleDisconnect(Channel::B);  // the look alone
  switching.Route(Channel::B, 4, Origin::Elsewhere);
  switching.Detach(counter);
  switching.Route(Channel::A, 1, Origin::Elsewhere);

  EXPECT_EQ(counter.seen, (Log{"13,1 after nothing", "13,2 after " + WriteOf(13, 1),
                               "3,2 after " + WriteOf(13, 2), "3,12 B shown off after " + WriteOf(3, 2),
                               "3,10 after " + WriteOf(3, 12), "3,4 after " + WriteOf(3, 12)}));
}

}  // namespace
}  // namespace selvix::testing
