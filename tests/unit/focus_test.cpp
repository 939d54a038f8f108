#include "panel/focus.h"

#include <gtest/gtest.h>

#include "fakes.h"

namespace selvix::testing {
namespace {

// The inputs of a channel that read as checked, e.g. "3"; "" for none.
std::string CheckedInputs(const StatePanel& panel, Channel channel) {
  std::string checked;
  for (int input = 1; input <= 4; ++input) {
    if (InputChecked(panel.State(), channel, input)) checked += std::to_string(input);
  }
  return checked;
}

// --- Tab ---

TEST(TabStop, LandsOnTheLitInputOrOnInput1WhenNoneIsLit) {
  const std::pair<std::int32_t, int> cases[] = {
      // the channel's code as shown at start-up, the input Tab lands on
      {1, 1}, {2, 2}, {3, 3}, {4, 4}, {13, 1}, {14, 1}, {7, 1}};
  for (Channel channel : {Channel::A, Channel::B}) {
    for (const auto& [code, landing] : cases) {
      Rig rig;
      Show(rig, channel, code);
      Show(rig, Other(channel), 3);
      const std::string name = ChannelName(channel) + " " + std::to_string(code);
      EXPECT_EQ(TabStop(rig.panel.State(), channel), (PanelInput{channel, landing})) << name;
      // Tab and Shift+Tab from the other channel come here.
      EXPECT_EQ(NextTabStop(rig.panel.State(), Other(channel)), (PanelInput{channel, landing}))
          << name;
      EXPECT_EQ(NextTabStop(rig.panel.State(), channel), (PanelInput{Other(channel), 3})) << name;
    }
  }
}

TEST(TabStop, TheFirstIsInTheLeftBoxChannelBAndFollowsItsSelection) {
  Rig rig;
  EXPECT_EQ(FirstTabStop(rig.panel.State()), (PanelInput{Channel::B, 1}));
  Show(rig, Channel::A, 2);
  Show(rig, Channel::B, 4);
  EXPECT_EQ(FirstTabStop(rig.panel.State()), (PanelInput{Channel::B, 4}));
  rig.program.InputClick(Channel::B, 3);
  EXPECT_EQ(FirstTabStop(rig.panel.State()), (PanelInput{Channel::B, 3}));
}

// --- Arrows ---

// The inputs stand 4 2 / 3 1 in each box.
TEST(ArrowTarget, MovesToTheNeighbourOnThatSideAndPastTheEdgeToTheNextRowOrColumn) {
  struct Case {
    Arrow arrow;
    int from[4];  // inputs 1, 2, 3, 4 move to
  };
  const Case cases[] = {
      {Arrow::Right, {4, 3, 1, 2}},  // 4 -> 2 -> 3 -> 1 -> 4: row by row
      {Arrow::Left, {3, 4, 2, 1}},   // the same backwards
      {Arrow::Down, {4, 1, 2, 3}},   // 4 -> 3 -> 2 -> 1 -> 4: column by column
      {Arrow::Up, {2, 3, 4, 1}},     // the same backwards
  };
  for (const Case& c : cases) {
    for (int input = 1; input <= 4; ++input) {
      EXPECT_EQ(ArrowTarget(input, c.arrow), c.from[input - 1])
          << "arrow " << static_cast<int>(c.arrow) << " from " << input;
    }
  }
}

TEST(ArrowTarget, EachArrowAloneVisitsAllFourInputsAndReturns) {
  for (Arrow arrow : {Arrow::Left, Arrow::Right, Arrow::Up, Arrow::Down}) {
    std::string visited;
    int input = 1;
    for (int step = 0; step < 4; ++step) {
      input = ArrowTarget(input, arrow);
      visited += std::to_string(input);
    }
    std::string sorted = visited;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, "1234") << "arrow " << static_cast<int>(arrow) << ": " << visited;
    EXPECT_EQ(input, 1);
  }
}

TEST(ArrowTarget, LeavesANumberThatIsNoInputAlone) {
  EXPECT_EQ(ArrowTarget(0, Arrow::Right), 0);
  EXPECT_EQ(ArrowTarget(5, Arrow::Down), 5);
}

// --- Selecting: a click, Space or Enter ---

// What each picture carries: every unlit one and channel A's lit ones run
// the handler; channel B's lit ones do not.
TEST(SelectionRunsHandler, FollowsThePictureTheInputShows) {
  Rig rig;
  Show(rig, Channel::A, 2);
  Show(rig, Channel::B, 3);
  for (int input = 1; input <= 4; ++input) {
    EXPECT_TRUE(SelectionRunsHandler(rig.panel.State(), Channel::A, input)) << "A" << input;
    EXPECT_EQ(SelectionRunsHandler(rig.panel.State(), Channel::B, input), input != 3)
        << "B" << input;
  }
  // Once B's input 1 is lit, selecting it does nothing, and input 3 runs again.
  rig.program.InputClick(Channel::B, 1);
  EXPECT_FALSE(SelectionRunsHandler(rig.panel.State(), Channel::B, 1));
  EXPECT_TRUE(SelectionRunsHandler(rig.panel.State(), Channel::B, 3));
  // A disconnected channel shows every input unlit: each runs its handler,
  // which leaves the channel as it is.
  Mark(rig.program, CheckItem::RozB, true);
  for (int input = 1; input <= 4; ++input) {
    EXPECT_TRUE(SelectionRunsHandler(rig.panel.State(), Channel::B, input)) << "B" << input;
  }
}

// Selecting as the window does: the handler only where the shown picture
// carries it.
void Select(Rig& rig, Channel channel, int input) {
  if (SelectionRunsHandler(rig.panel.State(), channel, input)) {
    rig.program.InputClick(channel, input);
  }
}

TEST(SelectionRunsHandler, SelectingTheSelectedInputSendsAgainOnAAndNothingOnB) {
  Rig rig;
  rig.OpenLink();
  Flag(rig.program.switching, Option::Blanking) = 1;
  Show(rig, Channel::A, 2);
  Show(rig, Channel::B, 4);
  Select(rig, Channel::B, 4);
  EXPECT_EQ(rig.log, Log{});
  Select(rig, Channel::A, 2);
  rig.Elapse();
  EXPECT_EQ(rig.log, (Log{WriteOf(12, 4), "pause 500", WriteOf(2, 4)}));
}

// --- What a screen reader reads ---

TEST(InputChecked, OnlyTheLitInputOfAConnectedChannel) {
  Rig rig;
  EXPECT_EQ(CheckedInputs(rig.panel, Channel::A), "");  // nothing shown yet
  Show(rig, Channel::A, 3);
  Show(rig, Channel::B, 12);
  EXPECT_EQ(CheckedInputs(rig.panel, Channel::A), "3");
  EXPECT_EQ(CheckedInputs(rig.panel, Channel::B), "");

  // Together mode moves disconnected B to A's input: still none checked on B.
  Flag(rig.program.switching, Option::Together) = 1;
  rig.program.InputClick(Channel::A, 1);
  EXPECT_EQ(CheckedInputs(rig.panel, Channel::A), "1");
  EXPECT_EQ(CheckedInputs(rig.panel, Channel::B), "");

  // Reconnecting B lights and checks its input.
  rig.program.DisconnectToggle(Channel::B);
  EXPECT_EQ(CheckedInputs(rig.panel, Channel::B), "1");
  rig.program.DisconnectToggle(Channel::A);
  EXPECT_EQ(CheckedInputs(rig.panel, Channel::A), "");
}

TEST(InputChecked, ALitInputOnAChannelLookingDisconnectedReadsUnchecked) {
  // Not a look the channels' state makes: the disconnected look decides.
  StatePanel panel;
  panel.ShowChannel(Channel::B, ChannelLook{false, 2});
  EXPECT_EQ(CheckedInputs(panel, Channel::B), "2");
  panel.ShowChannel(Channel::B, ChannelLook{true, 2});
  EXPECT_EQ(CheckedInputs(panel, Channel::B), "");
  EXPECT_TRUE(ShowsLit(panel.State(), Channel::B, 2));
}

TEST(InputName, NamesTheChannelAndTheInput) {
  const char* const names[2][4] = {
      {"Kanał A, wejście 1", "Kanał A, wejście 2", "Kanał A, wejście 3", "Kanał A, wejście 4"},
      {"Kanał B, wejście 1", "Kanał B, wejście 2", "Kanał B, wejście 3", "Kanał B, wejście 4"}};
  for (Channel channel : {Channel::A, Channel::B}) {
    for (int input = 1; input <= 4; ++input) {
      EXPECT_EQ(InputName(channel, input), names[static_cast<int>(channel)][input - 1]);
    }
    EXPECT_EQ(InputName(channel, 0), "");
    EXPECT_EQ(InputName(channel, 5), "");
  }
}

}  // namespace
}  // namespace selvix::testing
