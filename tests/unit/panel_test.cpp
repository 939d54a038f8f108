#include "panel/panel_looks.h"

#include <gtest/gtest.h>

#include "fakes.h"
#include "link/control_byte.h"
#include "switching/switching.h"

namespace selvix::testing {
namespace {

// --- The two channel looks ---

// The look follows the channel's state: the disconnected look lights
// nothing; the connected one lights the code's input, if it is one.
TEST(ChannelLooks, FollowTheCodeAndTheDisconnectedLook) {
  const std::pair<int, const char*> cases[] = {
      {1, "1 lit"}, {2, "2 lit"}, {3, "3 lit"}, {4, "4 lit"},
      {0, "none lit"}, {5, "none lit"}, {7, "none lit"}, {10, "none lit"}, {-1, "none lit"}};
  for (Channel channel : {Channel::A, Channel::B}) {
    for (const auto& [n, lit] : cases) {
      for (bool disconnected : {false, true}) {
        Rig rig;
        Show(rig, Other(channel), 2);
        const std::string otherBefore = Look(rig.panel, Other(channel));
        Stan(rig.program.switching, channel) = n;
        Mark(rig.program, DisconnectItem(channel), disconnected);

        const std::string name =
            ChannelName(channel) + " " + std::to_string(n) + (disconnected ? " disconnected" : "");
        EXPECT_EQ(Look(rig.panel, channel),
                  "Kanał " + ChannelName(channel) +
                      (disconnected ? " - Rozłączony ! (red), none lit" : std::string(", ") + lit))
            << name;
        EXPECT_EQ(Checks(rig.panel), disconnected ? ItemName(DisconnectItem(channel)) : "")
            << name;
        EXPECT_EQ(Look(rig.panel, Other(channel)), otherBefore) << name;
        EXPECT_EQ(rig.log, Log{}) << name;
      }
    }
  }
}

// --- Input selection ---

// A disconnected channel (its code 10 or more) ignores clicks on its buttons,
// in any mode, and the other channel is left alone.
TEST(InputClick, ADisconnectedChannelChangesNothingAndSendsNothing) {
  for (Channel channel : {Channel::A, Channel::B}) {
    for (std::int32_t code : {10, 11, 13, 14}) {
      for (bool together : {false, true}) {
        for (int n = 1; n <= 4; ++n) {
          Rig rig;
          rig.OpenLink();
          Flag(rig.program.switching, Option::Together) = together;
          Flag(rig.program.switching, Option::Blanking) = 1;
          Stan(rig.program.switching, channel) = code;
          Mark(rig.program, DisconnectItem(channel), true);
          Show(rig, Other(channel), 2);
          const std::string ownBefore = Look(rig.panel, channel);
          const std::string otherBefore = Look(rig.panel, Other(channel));

          rig.program.InputClick(channel, n);

          const std::string name = ChannelName(channel) + " code " + std::to_string(code) +
                                   (together ? " together" : "") + " input " + std::to_string(n);
          EXPECT_EQ(rig.log, Log{}) << name;
          EXPECT_EQ(rig.program.switching.Code(channel), code) << name;
          EXPECT_EQ(rig.program.switching.Code(Other(channel)), 2) << name;
          EXPECT_EQ(Look(rig.panel, channel), ownBefore) << name;
          EXPECT_EQ(Look(rig.panel, Other(channel)), otherBefore) << name;
          EXPECT_EQ(Checks(rig.panel), channel == Channel::A ? "RozA" : "RozB") << name;
        }
      }
    }
  }
}

// Together mode off: the clicked input is lit and sent; the other channel's
// pictures and code stay as they were, whatever it shows.
TEST(InputClick, TogetherOffNeverTouchesTheOtherChannel) {
  for (Channel channel : {Channel::A, Channel::B}) {
    for (std::int32_t other : {3, 13}) {
      for (int n = 1; n <= 4; ++n) {
        Rig rig;
        rig.OpenLink();
        Show(rig, channel, 1);
        Show(rig, Other(channel), other);
        const std::string otherBefore = Look(rig.panel, Other(channel));

        rig.program.InputClick(channel, n);

        const std::string name =
            ChannelName(channel) + " other " + std::to_string(other) + " input " + std::to_string(n);
        EXPECT_EQ(LitInputs(rig.panel, channel), std::to_string(n) + " lit") << name;
        EXPECT_EQ(CaptionOf(channel, rig.panel.State().Look(channel)), "Kanał " + ChannelName(channel))
            << name;
        EXPECT_EQ(Look(rig.panel, Other(channel)), otherBefore) << name;
        EXPECT_EQ(rig.program.switching.Code(channel), n) << name;
        EXPECT_EQ(rig.program.switching.Code(Other(channel)), other) << name;
        EXPECT_EQ(rig.log, (Log{channel == Channel::A ? WriteOf(n, other) : WriteOf(other, n)}))
            << name;
      }
    }
  }
}

// Together mode: the other channel's pictures follow the clicked input when it
// is connected and show nothing lit when it is disconnected.
TEST(InputClick, TogetherModeThePicturesOfTheOtherChannelFollow) {
  struct Case {
    Channel channel;
    int n;
    std::int32_t a, b;  // codes before
    const char* litA;
    const char* litB;
    std::int32_t finalA, finalB;
  };
  const Case cases[] = {
      // A on 1, B disconnected on 4; click A's input 3.
      {Channel::A, 3, 1, 14, "3 lit", "none lit", 3, 13},
      // A disconnected, B connected; click B's input 2.
      {Channel::B, 2, 11, 4, "none lit", "2 lit", 12, 2},
      // Both connected on different inputs: the other's old input goes out.
      {Channel::A, 2, 1, 3, "2 lit", "2 lit", 2, 2},
      {Channel::B, 4, 1, 3, "4 lit", "4 lit", 4, 4},
      // Both connected on the clicked input already.
      {Channel::B, 3, 3, 3, "3 lit", "3 lit", 3, 3},
  };
  for (const Case& c : cases) {
    Rig rig;
    rig.OpenLink();
    Flag(rig.program.switching, Option::Together) = 1;
    Show(rig, Channel::A, c.a);
    Show(rig, Channel::B, c.b);
    const std::string checksBefore = Checks(rig.panel);

    rig.program.InputClick(c.channel, c.n);

    const std::string name = ChannelName(c.channel) + std::to_string(c.n) + " from " +
                             std::to_string(c.a) + "/" + std::to_string(c.b);
    EXPECT_EQ(LitInputs(rig.panel, Channel::A), c.litA) << name;
    EXPECT_EQ(LitInputs(rig.panel, Channel::B), c.litB) << name;
    EXPECT_EQ(rig.program.switching.Code(Channel::A), c.finalA) << name;
    EXPECT_EQ(rig.program.switching.Code(Channel::B), c.finalB) << name;
    EXPECT_EQ(rig.log, (Log{WriteOf(c.finalA, c.finalB)})) << name;
    // Captions and check marks are not the handler's business.
    EXPECT_EQ(Checks(rig.panel), checksBefore) << name;
  }
}

// A route from outside the window (remote, command line, hotkey, tray)
// shows as a click would, and connects a disconnected channel with its look.
TEST(Route, TheWindowShowsTheRouteAsAClickWould) {
  struct Case {
    const char* name;
    bool together;
    std::int32_t a, b;  // codes before; route A to input 2
    const char* captionA;
    const char* litA;
    const char* litB;
  };
  const Case cases[] = {
      {"connected", false, 3, 4, "Kanał A", "2 lit", "4 lit"},
      {"disconnected", false, 13, 4, "Kanał A", "2 lit", "4 lit"},
      {"together", true, 13, 4, "Kanał A", "2 lit", "2 lit"},
      {"together, other disconnected", true, 3, 14, "Kanał A", "2 lit", "none lit"},
  };
  for (const Case& c : cases) {
    Rig rig;
    rig.OpenLink();
    Flag(rig.program.switching, Option::Together) = c.together;
    Show(rig, Channel::A, c.a);
    Show(rig, Channel::B, c.b);

    rig.program.switching.Route(Channel::A, 2, Origin::Elsewhere);

    EXPECT_EQ(CaptionOf(Channel::A, rig.panel.State().Look(Channel::A)), c.captionA) << c.name;
    EXPECT_EQ(ColourOf(rig.panel.State().Look(Channel::A)), CaptionColour::WindowText) << c.name;
    EXPECT_FALSE(rig.panel.IsChecked(CheckItem::RozA)) << c.name;
    EXPECT_EQ(LitInputs(rig.panel, Channel::A), c.litA) << c.name;
    EXPECT_EQ(LitInputs(rig.panel, Channel::B), c.litB) << c.name;
    EXPECT_EQ(rig.program.switching.Code(Channel::A), 2) << c.name;
  }
}

// Disconnecting or reconnecting from outside is the menu's toggle, done only
// when the channel is not so already.
TEST(Carry, OneDisconnectOrReconnectTogglesOnlyAChannelNotAlreadySo) {
  struct Case {
    std::int32_t before;
    bool connected;
    std::int32_t after;
    Log log;
  };
  const Case cases[] = {
      {3, false, 13, {WriteOf(13, 1)}},
      {13, false, 13, {}},
      {13, true, 3, {WriteOf(3, 1)}},
      {3, true, 3, {}},
  };
  for (const Case& c : cases) {
    Rig rig;
    rig.OpenLink();
    Show(rig, Channel::A, c.before);

    const ChannelOrder order{Channel::A,
                             c.connected ? ChannelAction::Reconnect : ChannelAction::Disconnect, 0};
    rig.program.switching.Carry({&order, 1}, Origin::Elsewhere);

    const std::string name = std::to_string(c.before) + (c.connected ? " connect" : " disconnect");
    EXPECT_EQ(rig.log, c.log) << name;
    EXPECT_EQ(rig.program.switching.Code(Channel::A), c.after) << name;
    EXPECT_EQ(rig.panel.IsChecked(CheckItem::RozA), c.after > 10) << name;
  }
}

// The pictures are set first, then the selection is sent; no caption or
// check mark is touched.
TEST(InputClick, PicturesAreSetBeforeTheSelectionIsSent) {
  TracingRig rig;
  rig.OpenTracedLink();
  Flag(rig.traced.switching, Option::Together) = 1;
  Flag(rig.traced.switching, Option::Blanking) = 1;
  Stan(rig.traced.switching, Channel::A) = 1;
  Stan(rig.traced.switching, Channel::B) = 4;
  rig.traced.InputClick(Channel::B, 3);
  rig.Elapse();
  EXPECT_EQ(rig.log, (Log{"look A: Kanał A, 3 lit", "look B: Kanał B, 3 lit", WriteOf(13, 13),
                          "pause 500", WriteOf(3, 3)}));
}

TEST(InputClick, ClickingTheLitButtonOfASelectedInputSendsItAgainWithItsBlank) {
  Rig rig;
  rig.OpenLink();
  Flag(rig.program.switching, Option::Blanking) = 1;
  Show(rig, Channel::A, 2);
  Show(rig, Channel::B, 4);
  rig.program.InputClick(Channel::A, 2);
  EXPECT_EQ(LitInputs(rig.panel, Channel::A), "2 lit");  // at once, while the pause runs
  rig.Elapse();
  EXPECT_EQ(rig.log, (Log{WriteOf(12, 4), "pause 500", WriteOf(2, 4)}));
  EXPECT_EQ(LitInputs(rig.panel, Channel::A), "2 lit");
}

TEST(InputClick, WithTheLinkDownPicturesAndCodesStillChange) {
  Rig rig;
  rig.driver.attached.clear();
  rig.OpenLink();
  Flag(rig.program.switching, Option::Together) = 1;
  Show(rig, Channel::A, 1);
  Show(rig, Channel::B, 1);
  rig.program.InputClick(Channel::B, 4);
  EXPECT_EQ(rig.log, Log{});
  EXPECT_EQ(LitInputs(rig.panel, Channel::A), "4 lit");
  EXPECT_EQ(LitInputs(rig.panel, Channel::B), "4 lit");
  EXPECT_EQ(rig.program.switching.Code(Channel::A), 4);
  EXPECT_EQ(rig.program.switching.Code(Channel::B), 4);
}

}  // namespace
}  // namespace selvix::testing
