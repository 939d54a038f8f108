#include "panel/panel_state.h"

#include "panel/layout.h"
#include "panel/panel_looks.h"

namespace selvix {

bool PanelState::IsChecked(CheckItem item) const {
  for (const Channel channel : {Channel::A, Channel::B}) {
    if (item == DisconnectItem(channel)) return Look(channel).disconnected;
  }
  return checked[static_cast<std::size_t>(item)];
}

PanelState InitialPanelState() {
  PanelState state{};
  state.left = layout::kInitialLeft;
  state.top = layout::kInitialTop;
  return state;
}

void StatePanel::Attach(PanelView* view) {
  if (view_ && !view) {
    state_.left = view_->Left();
    state_.top = view_->Top();
  }
  view_ = view;
}

void StatePanel::ShowChannel(Channel channel, const ChannelLook& look) {
  ChannelLook& shown = state_.looks[static_cast<std::size_t>(channel)];
  if (shown == look) return;
  const bool markTurned = shown.disconnected != look.disconnected;
  shown = look;
  if (!view_) return;
  view_->ChannelChanged(channel);
  if (markTurned) view_->CheckChanged(DisconnectItem(channel));
}

void StatePanel::SetChecked(CheckItem item, bool checked) {
  state_.checked[static_cast<std::size_t>(item)] = checked;
  if (view_) view_->CheckChanged(item);
}

void StatePanel::SetEnabled(CheckItem item, bool enabled) {
  state_.disabled[static_cast<std::size_t>(item)] = !enabled;
  if (view_) view_->CheckChanged(item);
}

void StatePanel::MoveTo(int left, int top) {
  state_.left = left;
  state_.top = top;
  if (view_) view_->MoveTo(left, top);
}

}  // namespace selvix
