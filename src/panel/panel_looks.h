// The two channel looks and the per-channel names of the panel.
#pragma once

#include "ports/panel.h"

namespace selvix {

struct Program;

inline CheckItem DisconnectItem(Channel channel) {
  return channel == Channel::A ? CheckItem::RozA : CheckItem::RozB;
}

// Plain caption, disconnect item unchecked, input n lit (none for n outside 1-4).
void ShowChannelConnected(Program& program, Channel channel, int n);
// Red caption, disconnect item checked, no input lit.
void ShowChannelDisconnected(Program& program, Channel channel);

// The two halves of each look, as the disconnect toggles apply them.
void ShowConnectedCaption(Program& program, Channel channel);
void ShowDisconnectedCaption(Program& program, Channel channel);
// Shows every top-layer picture of the channel except input n's (if 1-4).
void LightInput(Program& program, Channel channel, int n);

}  // namespace selvix
