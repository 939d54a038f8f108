#include "panel/focus.h"

#include <algorithm>
#include <array>
#include <tuple>

#include "domain/texts.h"
#include "panel/layout.h"

namespace selvix {

namespace {

std::size_t Index(int input) { return static_cast<std::size_t>(input); }

bool IsInput(int input) { return input >= 1 && input <= 4; }

// The four inputs in the order of their places in a box: row by row (top,
// then left) or column by column (left, then top).
std::array<int, 4> InputsInOrder(bool byColumns) {
  std::array<int, 4> order{1, 2, 3, 4};
  std::sort(order.begin(), order.end(), [byColumns](int a, int b) {
    const layout::Place& first = layout::kInputPlaces[a];
    const layout::Place& second = layout::kInputPlaces[b];
    return byColumns ? std::tie(first.left, first.top) < std::tie(second.left, second.top)
                     : std::tie(first.top, first.left) < std::tie(second.top, second.left);
  });
  return order;
}

const layout::Picture* PictureOf(Channel channel, int input, layout::Layer layer) {
  for (const layout::Picture& picture : layout::kPictures) {
    if (picture.channel == channel && picture.input == input && picture.layer == layer) {
      return &picture;
    }
  }
  return nullptr;
}

}  // namespace

bool ShowsLit(const PanelState& state, Channel channel, int input) {
  return IsInput(input) && state.Look(channel).lit == input;
}

PanelInput TabStop(const PanelState& state, Channel channel) {
  for (int input = 1; input <= 4; ++input) {
    if (ShowsLit(state, channel, input)) return {channel, input};
  }
  return {channel, 1};
}

PanelInput FirstTabStop(const PanelState& state) {
  return TabStop(state, layout::kGroupBoxes[0].channel);
}

PanelInput NextTabStop(const PanelState& state, Channel from) {
  return TabStop(state, Other(from));
}

int ArrowTarget(int input, Arrow arrow) {
  const bool vertical = arrow == Arrow::Up || arrow == Arrow::Down;
  const bool forward = arrow == Arrow::Right || arrow == Arrow::Down;
  const std::array<int, 4> order = InputsInOrder(vertical);
  const auto at = std::find(order.begin(), order.end(), input);
  if (at == order.end()) return input;
  const auto index = static_cast<std::size_t>(at - order.begin());
  return order[(index + (forward ? 1 : order.size() - 1)) % order.size()];
}

bool SelectionRunsHandler(const PanelState& state, Channel channel, int input) {
  const layout::Picture* shown = PictureOf(
      channel, input, ShowsLit(state, channel, input) ? layout::Layer::Lit : layout::Layer::Unlit);
  return shown != nullptr && shown->clickable;
}

bool InputChecked(const PanelState& state, Channel channel, int input) {
  return ShowsLit(state, channel, input) && !state.Look(channel).disconnected;
}

std::string InputName(Channel channel, int input) {
  if (!IsInput(input)) return std::string();
  return texts::kInputNames[static_cast<std::size_t>(channel)][Index(input)];
}

}  // namespace selvix
