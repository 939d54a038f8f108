#include "panel/panel_state.h"

#include <gtest/gtest.h>

#include "app/startup.h"
#include "fakes.h"

namespace selvix::testing {
namespace {

// A window as the panel sees it: logs what it is told to redraw, and stands
// where it was last moved (or dragged, by setting left and top).
class FakeView : public PanelView {
 public:
  explicit FakeView(Log& log) : log_(log) {}
  int left = 0;
  int top = 0;

  void ChannelChanged(Channel channel) override {
    log_.push_back("redraw channel " + ChannelName(channel));
  }
  void CheckChanged(CheckItem item) override {
    log_.push_back(std::string("redraw check ") + ItemName(item));
  }
  int Left() const override { return left; }
  int Top() const override { return top; }
  void MoveTo(int l, int t) override {
    left = l;
    top = t;
    log_.push_back("move " + std::to_string(l) + " " + std::to_string(t));
  }

 private:
  Log& log_;
};

// What a state shows, in the words of the fakes' Look and Checks.
std::string Shown(const PanelState& state) {
  return Look(state, Channel::B) + " | " + Look(state, Channel::A) + " | " + Checks(state) +
         " | " + std::to_string(state.left) + "," + std::to_string(state.top);
}

TEST(StatePanel, StartsPlainAtTheDesignedPosition) {
  StatePanel panel;
  EXPECT_EQ(Shown(panel.State()), "Kanał B, none lit | Kanał A, none lit |  | 483,388");
}

TEST(StatePanel, AutoStartSetsTheWholePanelStateWithoutAnyWindow) {
  Rig rig;
  StatePanel panel;
  TestProgram program{Platform{rig.registry, rig.dialogs, rig.driver, rig.system, panel,
                           rig.application, rig.network, rig.clock, rig.timer,
                        rig.announcer}};
  RunValues(rig)["selvix"] = Sz("\"C:\\selvix.exe\" auto");
  rig.registry.At(RegistryRoot::CurrentUser, kSettingsKey) = {
      {"Wygaszenie", Dword(0)}, {"Razem", Dword(0)},          {"StanA", Dword(13)},
      {"StanB", Dword(2)},      {"Pozycja_gora", Dword(-40)}, {"Pozycja_lewo", Dword(9000)}};

  program.StartUp(Mode::Auto);

  EXPECT_EQ(Shown(panel.State()),
            "Kanał B, 2 lit | Kanał A - Rozłączony ! (red), none lit | StartzWinAuto RozA | "
            "9000,-40");
  EXPECT_EQ(rig.Only("FT_Write"), (Log{WriteOf(13, 1), WriteOf(13, 2)}));
}

TEST(StatePanel, PassesEachChangeToTheAttachedViewAfterStoringIt) {
  Log log;
  FakeView view(log);
  StatePanel panel;
  panel.Attach(&view);

  panel.ShowChannel(Channel::B, ChannelLook{true, 0});
  panel.ShowChannel(Channel::A, ChannelLook{false, 3});
  panel.ShowChannel(Channel::A, ChannelLook{false, 3});  // as it is: nothing to redraw
  panel.SetChecked(CheckItem::wyg, true);

  // A channel's disconnect mark goes with its look.
  EXPECT_EQ(log, (Log{"redraw channel B", "redraw check RozB", "redraw channel A",
                      "redraw check wyg"}));
  EXPECT_EQ(Shown(panel.State()),
            "Kanał B - Rozłączony ! (red), none lit | Kanał A, 3 lit | RozB wyg | 483,388");
  EXPECT_TRUE(panel.IsChecked(CheckItem::RozB));
  EXPECT_FALSE(panel.IsChecked(CheckItem::RozA));
}

TEST(StatePanel, WhileAViewIsAttachedItsPlaceIsThePosition) {
  Log log;
  FakeView view(log);
  StatePanel panel;
  panel.SetTop(193);
  panel.SetLeft(328);
  EXPECT_EQ(log, Log{});

  view.left = 328;
  view.top = 193;
  panel.Attach(&view);
  view.left = 50;  // the user drags the window
  view.top = 60;
  EXPECT_EQ(panel.Left(), 50);
  EXPECT_EQ(panel.Top(), 60);
  panel.SetLeft(70);
  EXPECT_EQ(log, (Log{"move 70 60"}));

  panel.Attach(nullptr);  // the window goes; its last place stays
  view.left = 0;
  EXPECT_EQ(panel.Left(), 70);
  EXPECT_EQ(panel.Top(), 60);
}

}  // namespace
}  // namespace selvix::testing
