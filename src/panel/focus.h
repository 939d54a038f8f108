// The eight inputs as the keyboard and a screen reader meet them: where Tab
// and the arrow keys move the focus, whether selecting an input runs its
// handler, and how an input is named and whether it reads as checked. Plain
// rules over the panel's state; the window applies them.
//
// Each channel is one tab stop. Tab and Shift+Tab go to the other channel
// (with two stops both keys alternate), landing on its lit input, or on
// input 1 when none is lit; the window's first focus is the left box's
// channel, B. The arrow keys move the focus among the channel's four inputs
// and never select: the inputs stand
//
//     4  2
//     3  1
//
// and an arrow goes to the neighbour on that side; past the edge Left and
// Right go on row by row (reading order 4, 2, 3, 1, round again) and Up and
// Down column by column (4, 3, 2, 1, round again), so each arrow key alone
// reaches all four inputs. Space and Enter select the focused input exactly
// as a click on it does.
#pragma once

#include <string>

#include "domain/vocabulary.h"
#include "panel/panel_state.h"

namespace selvix {

// One input (1-4) of one channel.
struct PanelInput {
  Channel channel;
  int input;

  bool operator==(const PanelInput& other) const {
    return channel == other.channel && input == other.input;
  }
};

enum class Arrow { Left, Right, Up, Down };

// Whether the input shows its lit picture: its top-layer picture is hidden.
bool ShowsLit(const PanelState& state, Channel channel, int input);

// Where the focus lands in a channel: its lit input, or input 1 when none is.
PanelInput TabStop(const PanelState& state, Channel channel);
// The window's first tab stop, in the channel of the left box.
PanelInput FirstTabStop(const PanelState& state);
// Where Tab or Shift+Tab goes from a channel: the other channel's tab stop.
PanelInput NextTabStop(const PanelState& state, Channel from);

// The input an arrow key moves the focus to from `input` in its channel.
int ArrowTarget(int input, Arrow arrow);

// Whether selecting the input (a click on it, Space, Enter) runs its
// handler: the picture it shows must carry one. Every unlit picture and
// channel A's lit pictures do; channel B's lit pictures do not.
bool SelectionRunsHandler(const PanelState& state, Channel channel, int input);

// Whether the input reads as checked: it shows lit and its channel is not
// disconnected (a disconnected channel has none checked).
bool InputChecked(const PanelState& state, Channel channel, int input);

// The input's accessible name, "Kanał A, wejście 1".
std::string InputName(Channel channel, int input);

}  // namespace selvix
