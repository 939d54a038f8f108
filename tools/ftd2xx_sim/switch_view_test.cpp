// Host tests of what the simulator's window shows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fault_plan.h"
#include "sim_device.h"
#include "switch_view.h"

namespace {

using sim::Lamp;
using sim::Panel;

// 2024-05-06 10:15:02.345 UTC in Unix milliseconds.
constexpr long long kMorning = 1714990502345LL;
constexpr long long kHourMs = 3600000;

sim::Snapshot Plugged(std::vector<sim::Written> writes = {}) {
  return sim::Snapshot{true, "selvix", sim::Link::kOpen, 0, {}, std::move(writes)};
}

std::vector<Lamp> Lamps(const sim::ChannelView& channel) {
  return std::vector<Lamp>(channel.lamps, channel.lamps + 4);
}

TEST(SwitchView, BeforeAnyByteBothChannelsAreUnknown) {
  const sim::WindowView view = sim::ViewOf(Plugged(), 0);
  EXPECT_EQ(view.channels[0].caption, "Kanał B");
  EXPECT_EQ(view.channels[1].caption, "Kanał A");
  for (const sim::ChannelView& channel : view.channels) {
    EXPECT_EQ(channel.panel, Panel::kUnknown);
    EXPECT_EQ(Lamps(channel), std::vector<Lamp>(4, Lamp::kOff));
    EXPECT_EQ(channel.status, "brak bajtu sterującego");
  }
  EXPECT_TRUE(view.history.empty());
}

TEST(SwitchView, TheLastByteLightsTheRoutedInputsAndDarkensADisconnectedChannel) {
  struct Case {
    std::uint8_t byte;
    Panel b_panel;
    std::vector<Lamp> b_lamps;
    const char* b_status;
    Panel a_panel;
    std::vector<Lamp> a_lamps;
    const char* a_status;
  };
  const Lamp o = Lamp::kOff, l = Lamp::kLit, d = Lamp::kDim;
  const Case cases[] = {
      {0xFF, Panel::kConnected, {l, o, o, o}, "wejście 1", Panel::kConnected, {l, o, o, o},
       "wejście 1"},
      {0xDC, Panel::kConnected, {o, l, o, o}, "wejście 2", Panel::kDisconnected, {o, o, d, o},
       "odłączony (wejście 3)"},
      {0xC9, Panel::kConnected, {o, o, o, l}, "wejście 4", Panel::kConnected, {o, o, o, l},
       "wejście 4"},
      {0xC0, Panel::kDisconnected, {o, o, o, d}, "odłączony (wejście 4)", Panel::kDisconnected,
       {o, o, o, d}, "odłączony (wejście 4)"},
  };
  for (const Case& c : cases) {
    // Only the last byte counts.
    const sim::WindowView view = sim::ViewOf(Plugged({{kMorning, 0xEB}, {kMorning, c.byte}}), 0);
    EXPECT_EQ(view.channels[0].panel, c.b_panel) << int{c.byte};
    EXPECT_EQ(Lamps(view.channels[0]), c.b_lamps) << int{c.byte};
    EXPECT_EQ(view.channels[0].status, c.b_status) << int{c.byte};
    EXPECT_EQ(view.channels[1].panel, c.a_panel) << int{c.byte};
    EXPECT_EQ(Lamps(view.channels[1]), c.a_lamps) << int{c.byte};
    EXPECT_EQ(view.channels[1].status, c.a_status) << int{c.byte};
  }
}

TEST(SwitchView, ABlankingGapShowsDarkWhileItLastsAndInTheHistoryAfter) {
  // Channel A moves from input 2 to input 3 with blanking, channel B stays at input 2.
  std::vector<sim::Written> writes = {{kMorning, 0xDB}, {kMorning + 40, 0xDC}};
  const sim::WindowView during = sim::ViewOf(Plugged(writes), 2 * kHourMs);
  EXPECT_EQ(during.channels[1].panel, Panel::kDisconnected);
  EXPECT_EQ(during.channels[0].panel, Panel::kConnected);

  writes.push_back({kMorning + 540, 0xDD});
  const sim::WindowView after = sim::ViewOf(Plugged(writes), 2 * kHourMs);
  EXPECT_EQ(after.channels[1].panel, Panel::kConnected);
  EXPECT_EQ(after.channels[1].status, "wejście 3");
  ASSERT_EQ(after.history.size(), 3u);
  const sim::HistoryRow& newest = after.history[0];
  EXPECT_EQ(newest.clock, "12:15:02.885");
  EXPECT_EQ(newest.delta, "+500 ms");
  EXPECT_EQ(newest.byte, "DD");
  EXPECT_EQ(newest.b, "B: wejście 2");
  EXPECT_EQ(newest.a, "A: wejście 3");
  EXPECT_EQ(after.history[1].byte, "DC");
  EXPECT_EQ(after.history[1].delta, "+40 ms");
  EXPECT_EQ(after.history[1].a, "A: odłączony (3)");
  EXPECT_EQ(after.history[2].byte, "DB");
  EXPECT_EQ(after.history[2].clock, "12:15:02.345");
  EXPECT_EQ(after.history[2].delta, "");
}

TEST(SwitchView, ClockWrapsAtMidnightAndLongGapsShowInSeconds) {
  const long long midnight = kMorning - (kMorning % (24 * kHourMs));
  const sim::WindowView view =
      sim::ViewOf(Plugged({{midnight - 1, 0xFF}, {midnight + 12500, 0xFF}}), -kHourMs);
  ASSERT_EQ(view.history.size(), 2u);
  EXPECT_EQ(view.history[1].clock, "22:59:59.999");
  EXPECT_EQ(view.history[0].clock, "23:00:12.500");
  EXPECT_EQ(view.history[0].delta, "+12 s");
}

TEST(SwitchView, TheHistoryKeepsTheLastBytes) {
  sim::WriteHistory history;
  for (int i = 0; i < 11; ++i) history.Add(kMorning + i, static_cast<std::uint8_t>(0xC0 + i));
  ASSERT_EQ(history.entries().size(), sim::WriteHistory::kCapacity);
  EXPECT_EQ(history.entries().front().byte, 0xC0 + 11 - sim::WriteHistory::kCapacity);
  EXPECT_EQ(history.entries().back().byte, 0xCA);
}

TEST(SwitchView, CableLinkAndFailuresAskedFor) {
  sim::Device device(true, "selvix", sim::FaultPlan());
  sim::WriteHistory history;
  sim::WindowView view = sim::ViewOf(sim::SnapshotOf(device, history), 0);
  EXPECT_EQ(view.cable, "Kabel USB: podłączony, urządzenie „selvix”");
  EXPECT_FALSE(view.cable_pulled);
  EXPECT_TRUE(view.can_pull);
  EXPECT_FALSE(view.can_plug);
  EXPECT_EQ(view.link, "Program: urządzenie nie jest otwarte");
  EXPECT_EQ(view.failures, "");

  ASSERT_EQ(device.Open("selvix", sim::kOpenByDescription, true, 5), sim::Status::kOk);
  EXPECT_EQ(sim::ViewOf(sim::SnapshotOf(device, history), 0).link, "Program: urządzenie otwarte");

  device.Pull();
  device.FailNext(std::nullopt);
  device.FailNext(sim::Call::Write);
  device.FailNext(sim::Call::Write);
  view = sim::ViewOf(sim::SnapshotOf(device, history), 0);
  EXPECT_EQ(view.cable, "Kabel USB: wyciągnięty");
  EXPECT_TRUE(view.cable_pulled);
  EXPECT_FALSE(view.can_pull);
  EXPECT_TRUE(view.can_plug);
  EXPECT_EQ(view.link, "Program: trzyma utracony uchwyt (FT_IO_ERROR aż do FT_Close)");
  EXPECT_EQ(view.failures, "Zaplanowane błędy: dowolne wywołanie ×1, FT_Write ×2");
}

}  // namespace
