// The switch panel as plain state: what the start-up and the handlers set,
// kept whether or not a window shows it. The window is built from this state
// when the start-up decides to show it, and draws from it from then on; a run
// that never shows the window never builds one.
#pragma once

#include <array>

#include "ports/panel.h"

namespace selvix {

struct PanelState {
  std::array<ChannelLook, 2> looks;              // by channel
  std::array<bool, kCheckItemCount> checked{};   // by CheckItem; not the channels' own
  std::array<bool, kCheckItemCount> disabled{};  // by CheckItem: greyed
  int left;
  int top;

  const ChannelLook& Look(Channel channel) const {
    return looks[static_cast<std::size_t>(channel)];
  }
  // A channel's disconnect item is checked with its disconnected look.
  bool IsChecked(CheckItem item) const;
  bool IsEnabled(CheckItem item) const { return !disabled[static_cast<std::size_t>(item)]; }
};

// The panel's state at creation: both channels connected with nothing lit,
// nothing checked, the designed position.
PanelState InitialPanelState();

class StatePanel : public Panel {
 public:
  StatePanel() : state_(InitialPanelState()) {}

  const PanelState& State() const { return state_; }
  // From now on every change is passed on to `view`, and the position is the
  // view's. Null detaches the view, keeping its last position.
  void Attach(PanelView* view);

  void ShowChannel(Channel channel, const ChannelLook& look) override;
  void SetChecked(CheckItem item, bool checked) override;
  void SetEnabled(CheckItem item, bool enabled) override;
  bool IsChecked(CheckItem item) const { return state_.IsChecked(item); }
  int Left() const override { return view_ ? view_->Left() : state_.left; }
  int Top() const override { return view_ ? view_->Top() : state_.top; }
  void SetLeft(int left) override { MoveTo(left, Top()); }
  void SetTop(int top) override { MoveTo(Left(), top); }

 private:
  void MoveTo(int left, int top);

  PanelState state_;
  PanelView* view_ = nullptr;
};

}  // namespace selvix
