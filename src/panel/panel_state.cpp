#include "panel/panel_state.h"

#include "domain/texts.h"
#include "panel/layout.h"

namespace selvix {

PanelState InitialPanelState() {
  PanelState state{};
  state.boxes[static_cast<std::size_t>(Channel::A)].caption = texts::kCaptionA;
  state.boxes[static_cast<std::size_t>(Channel::B)].caption = texts::kCaptionB;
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

void StatePanel::SetBoxCaption(Channel channel, const std::string& caption, CaptionColour colour) {
  PanelState::Box& box = state_.boxes[static_cast<std::size_t>(channel)];
  box.caption = caption;
  box.colour = colour;
  if (view_) view_->CaptionChanged(channel);
}

void StatePanel::SetChecked(CheckItem item, bool checked) {
  state_.checked[static_cast<std::size_t>(item)] = checked;
  if (view_) view_->CheckChanged(item);
}

void StatePanel::SetEnabled(CheckItem item, bool enabled) {
  state_.disabled[static_cast<std::size_t>(item)] = !enabled;
  if (view_) view_->CheckChanged(item);
}

void StatePanel::SetTopPictureVisible(Channel channel, int input, bool visible) {
  if (input < 1 || input > 4) return;
  state_.boxes[static_cast<std::size_t>(channel)].topVisible[static_cast<std::size_t>(input)] =
      visible;
  if (view_) view_->PictureChanged(channel, input);
}

void StatePanel::MoveTo(int left, int top) {
  state_.left = left;
  state_.top = top;
  if (view_) view_->MoveTo(left, top);
}

}  // namespace selvix
