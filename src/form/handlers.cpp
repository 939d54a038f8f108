#include "form/handlers.h"

#include "app/program.h"
#include "app/service_tool.h"
#include "settings/autostart.h"
#include "settings/settings_store.h"
#include "switching/switching.h"
#include "panel/layout.h"
#include "panel/panel_looks.h"

namespace selvix {

void InputClick(Program& program, Channel channel, int n) {
  if (program.Code(channel) >= 10) {
    program.panel.SetTopPictureVisible(channel, n, true);
    return;
  }
  LightInput(program, channel, n);
  if (program.TogetherOn == 1) {
    const Channel other = Other(channel);
    LightInput(program, other, program.Code(other) >= 10 ? 0 : n);
  }
  SetChannel(program, channel, n);
}

void DisconnectToggle(Program& program, Channel channel) {
  std::int32_t& code = program.Code(channel);
  if (program.panel.IsChecked(DisconnectItem(channel))) {
    ShowConnectedCaption(program, channel);
    if (code <= 10) return;
    code -= 10;
    SetChannel(program, channel, code);
    if (code >= 1 && code <= 4) program.panel.SetTopPictureVisible(channel, code, false);
  } else {
    ShowDisconnectedCaption(program, channel);
    if (code >= 10) return;
    code += 10;
    SetChannel(program, channel, code - 10);
    LightInput(program, channel, 0);
  }
}

void wygClick(Program& program) { ToggleOption(program, kBlankingOption); }
void razemClick(Program& program) { ToggleOption(program, kTogetherOption); }
void StartzWinClick(Program& program) { ToggleAutostart(program, kPlainAutostart); }
void StartzWinAutoClick(Program& program) { ToggleAutostart(program, kAutomaticAutostart); }
void ProgramEEPRMa1Click(Program& program) { HandOverFromMenu(program); }
void koniec(Program& program) { SaveSettings(program); }

const MenuHandler kMenuHandlers[7] = {
    {layout::kStartzWin, StartzWinClick}, {layout::kStartzWinAuto, StartzWinAutoClick},
    {layout::kRozA, RozAClick},           {layout::kRozB, RozBClick},
    {layout::kWyg, wygClick},             {layout::kRazem, razemClick},
    {layout::kProgramEEPRMa1, ProgramEEPRMa1Click},
};

}  // namespace selvix
