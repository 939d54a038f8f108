#include "panel/panel_looks.h"

#include "app/program.h"
#include "domain/texts.h"

namespace selvix {

void ShowConnectedCaption(Program& program, Channel channel) {
  program.panel.SetChecked(DisconnectItem(channel), false);
  program.panel.SetBoxCaption(channel, channel == Channel::A ? texts::kCaptionA : texts::kCaptionB,
                              CaptionColour::WindowText);
}

void ShowDisconnectedCaption(Program& program, Channel channel) {
  program.panel.SetChecked(DisconnectItem(channel), true);
  program.panel.SetBoxCaption(
      channel, channel == Channel::A ? texts::kCaptionADisconnected : texts::kCaptionBDisconnected,
      CaptionColour::Red);
}

void LightInput(Program& program, Channel channel, int n) {
  for (int input = 1; input <= 4; ++input) {
    program.panel.SetTopPictureVisible(channel, input, input != n);
  }
}

void ShowChannelConnected(Program& program, Channel channel, int n) {
  ShowConnectedCaption(program, channel);
  LightInput(program, channel, n);
}

void ShowChannelDisconnected(Program& program, Channel channel) {
  ShowDisconnectedCaption(program, channel);
  LightInput(program, channel, 0);
}

}  // namespace selvix
